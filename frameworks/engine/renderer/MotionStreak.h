#pragma once

#include "core/BlendFunc.h"
#include "core/Node.h"
#include "core/TextureProtocol.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <string>

namespace tesmo
{

class Texture2D;

// A fading ribbon behind a moving point. Setting its position records the trail's head and does
// not move the node, which stays at its parent's origin. Every frame the points age, expired ones
// go, the head joins when it has moved far enough, and a strip of constant width is rebuilt with
// each point's alpha following its remaining life.
class MotionStreak : public Node, public TextureProtocol
{
public:
    // Null when the fade is not positive and finite, the trail would need more points than one
    // streak may hold, or its arrays cannot be allocated.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& path);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path);
    bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    void tintWithColor(const Color3B& colors);
    void reset();

    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fastMode) { _fastMode = fastMode; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // The trail's head, not the node's position.
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    const Vec2& getPosition() const override { return _positionR; }
    void getPosition(float* x, float* y) const override;
    void setPositionX(float x) override;
    float getPositionX() const override { return _positionR.x; }
    void setPositionY(float y) override;
    float getPositionY() const override { return _positionR.y; }

    // The strip's alpha follows the points' life alone.
    void setOpacity(uint8_t /*opacity*/) override {}
    uint8_t getOpacity() const override { return 0; }
    void setOpacityModifyRGB(bool /*value*/) override {}
    bool isOpacityModifyRGB() const override { return false; }

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    unsigned int getMaxPoints() const { return _maxPoints; }
    unsigned int getPointCount() const { return _nuPoints; }
    float getMinSegmentSquared() const { return _minSeg; }
    const Vec2* getPointVertexes() const { return _pointVertexes; }
    const GLubyte* getColorPointer() const { return _colorPointer; }

    // Past this many points (fade × 60) a streak is refused.
    static constexpr unsigned int kMaxPointCapacity = 1u << 16;

protected:
    MotionStreak() = default;
    ~MotionStreak() override;

    void onDraw(const Mat4& transform, uint32_t flags);
    void freeArrays();
    void appendHead();

    bool _fastMode = false;
    bool _startingPositionInitialized = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vec2 _positionR;
    float _stroke = 0.0f;
    float _fadeDelta = 0.0f;
    float _minSeg = 0.0f;
    unsigned int _maxPoints = 0;
    unsigned int _nuPoints = 0;
    unsigned int _previousNuPoints = 0;
    Vec2* _pointVertexes = nullptr;
    float* _pointState = nullptr;
    Vec2* _vertices = nullptr;
    GLubyte* _colorPointer = nullptr;
    Tex2F* _texCoords = nullptr;
    CustomCommand _customCommand;
};

} // namespace tesmo
