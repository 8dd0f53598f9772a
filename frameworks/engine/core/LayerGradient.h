#pragma once

#include "core/LayerColor.h"

namespace tesmo
{

// A colour layer whose corners blend from a start colour to an end colour along
// a direction vector. The start colour is the node's own colour. With
// compressed interpolation every direction reaches both full colours at the
// farthest corners; without it only diagonal directions do.
class LayerGradient : public LayerColor
{
public:
    // Opaque black to opaque black.
    static LayerGradient* create();
    // Along (0, -1): the start colour at the top, the end colour at the bottom.
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    // A zero vector leaves every corner at the plain layer colour.
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

    std::string getDescription() const override;

protected:
    // Autoreleases an initialised object; deletes one whose initialisation failed.
    static LayerGradient* finishCreate(LayerGradient* layer, bool initialised);

    LayerGradient() = default;
    ~LayerGradient() override = default;

    void updateColor() override;

    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

} // namespace tesmo
