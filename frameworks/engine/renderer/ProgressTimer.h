#pragma once

#include "core/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

namespace tesmo
{

class Sprite;

// Shows part of a sprite's image by a percentage: a pie sweeping around a midpoint (radial)
// or a rectangle growing from a midpoint (bar). It reads the sprite's quad and draws its own
// vertex list. Any setter that changes the shape marks the list stale; the next percentage change
// or draw rebuilds it, so a timer always draws what all its current settings give.
class ProgressTimer : public Node
{
public:
    enum class Type
    {
        RADIAL = 0,
        BAR = 1,
    };

    static ProgressTimer* create(Sprite* sprite);

    bool initWithSprite(Sprite* sprite);

    Type getType() const { return _type; }
    void setType(Type type);
    float getPercentage() const { return _percentage; }
    // Clamped to 0..100; an unchanged value does nothing.
    void setPercentage(float percentage);
    Sprite* getSprite() const { return _sprite; }
    // Without a sprite the content size is zero and nothing is drawn.
    void setSprite(Sprite* sprite);
    bool isReverseDirection() const { return _reverseDirection; }
    void setReverseDirection(bool reverse);
    void setReverseProgress(bool reverse);
    // Each coordinate clamped to 0..1.
    void setMidpoint(const Vec2& midpoint);
    Vec2 getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& barChangeRate);
    Vec2 getBarChangeRate() const { return _barChangeRate; }

    void setAnchorPoint(const Vec2& anchorPoint) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The node keeps its own colour and opacity and also hands them to the sprite.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override;

    int getVertexCount() const { return _vertexDataCount; }
    const V2F_C4B_T2F* getVertexData() const { return _vertexData; }

protected:
    ProgressTimer() = default;
    ~ProgressTimer() override;

    void updateColor() override;
    void updateProgress();
    void updateRadial();
    void updateBar();
    void onDraw(const Mat4& transform, uint32_t flags);

    Tex2F textureCoordFromAlphaPoint(Vec2 alpha) const;
    Vec2 vertexFromAlphaPoint(const Vec2& alpha) const;
    Vec2 boundaryTexCoord(int index) const;
    void discardVertexData();
    void markShapeStale();
    bool allocateVertexData(int count);
    void setVertexFromAlphaPoint(int index, const Vec2& alpha);

    Type _type = Type::RADIAL;
    Vec2 _midpoint;
    Vec2 _barChangeRate;
    float _percentage = 0.0f;
    Sprite* _sprite = nullptr;
    int _vertexDataCount = 0;
    V2F_C4B_T2F* _vertexData = nullptr;
    CustomCommand _customCommand;
    bool _reverseDirection = false;
    // Set by the setters that change the shape: a radial update rewrites only the hit vertex
    // while the corner count stays, so the whole list has to be rebuilt.
    bool _shapeStale = false;
};

} // namespace tesmo
