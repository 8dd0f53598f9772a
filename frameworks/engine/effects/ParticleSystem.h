#pragma once

#include "core/Colors.h"
#include "core/Node.h"
#include "core/TextureProtocol.h"
#include "core/Value.h"
#include "core/math/Vec2.h"

#include <string>

namespace tesmo
{

class ParticleBatchNode;
class Texture2D;

// One live particle. Both emitter modes keep their fields in every record.
struct sParticle
{
    Vec2 pos;
    Vec2 startPos;
    Color4F color;
    Color4F deltaColor;
    float size = 0.0f;
    float deltaSize = 0.0f;
    float rotation = 0.0f;
    float deltaRotation = 0.0f;
    float timeToLive = 0.0f;
    unsigned int atlasIndex = 0;
    // Gravity mode.
    Vec2 dir;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;
    // Radius mode.
    float angle = 0.0f;
    float degreesPerSecond = 0.0f;
    float radius = 0.0f;
    float deltaRadius = 0.0f;
};

// The emitter: a fixed array of particles, born at a steady rate while active, moved every
// frame in gravity or radius mode, and handed to updateQuadWithParticle, which subclasses turn
// into quads. Random values come from rand(), drawn in a fixed order so that a seeded run
// repeats.
class ParticleSystem : public Node, public TextureProtocol
{
public:
    enum class Mode
    {
        GRAVITY,
        RADIUS,
    };
    enum class PositionType
    {
        FREE,
        RELATIVE,
        GROUPED,
    };
    static constexpr int DURATION_INFINITY = -1;
    static constexpr int START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr int START_RADIUS_EQUAL_TO_END_RADIUS = -1;
    // 16-bit indices address this many quads, so no system holds more particles.
    static constexpr int kMaxParticles = 16384;

    // Null for a list that is missing, unreadable or empty; the log names each such list once.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);

    // A count outside 0 .. kMaxParticles, clamped with a log line naming the caller.
    static int clampParticleCount(int count, const char* caller);

    bool init() override;
    virtual bool initWithTotalParticles(int numberOfParticles);
    // False for a list that is missing, unreadable or empty, and for what initWithDictionary refuses.
    bool initWithFile(const std::string& plistFile);
    // As initWithFile for the list plistFile names, already read into dictionary, so that one
    // reading of a list can serve many systems.
    bool initWithListDictionary(ValueMap& dictionary, const std::string& plistFile);
    bool initWithDictionary(ValueMap& dictionary);
    // Texture names in the dictionary are taken relative to dirname.
    bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);

    bool addParticle();
    void initParticle(sParticle* particle);
    void stopSystem();
    void resetSystem();
    bool isFull() const;

    virtual void updateQuadWithParticle(sParticle* particle, const Vec2& newPosition);
    virtual void postStep();
    virtual void updateWithNoTime();

    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // Gravity mode.
    virtual const Vec2& getGravity() const { return _modeA.gravity; }
    virtual void setGravity(const Vec2& gravity) { _modeA.gravity = gravity; }
    virtual float getSpeed() const { return _modeA.speed; }
    virtual void setSpeed(float speed) { _modeA.speed = speed; }
    virtual float getSpeedVar() const { return _modeA.speedVar; }
    virtual void setSpeedVar(float speed) { _modeA.speedVar = speed; }
    virtual float getTangentialAccel() const { return _modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { _modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { _modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return _modeA.radialAccel; }
    virtual void setRadialAccel(float t) { _modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { _modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { _modeA.rotationIsDir = t; }
    // Radius mode.
    virtual float getStartRadius() const { return _modeB.startRadius; }
    virtual void setStartRadius(float startRadius) { _modeB.startRadius = startRadius; }
    virtual float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float startRadiusVar) { _modeB.startRadiusVar = startRadiusVar; }
    virtual float getEndRadius() const { return _modeB.endRadius; }
    virtual void setEndRadius(float endRadius) { _modeB.endRadius = endRadius; }
    virtual float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float endRadiusVar) { _modeB.endRadiusVar = endRadiusVar; }
    virtual float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { _modeB.rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { _modeB.rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(ParticleBatchNode* batchNode);
    virtual int getTotalParticles() const { return _totalParticles; }
    // Stores at most the allocated count; a batched system keeps its count (its range in the
    // atlas is fixed while it is there).
    virtual void setTotalParticles(int totalParticles);

    // --- TextureProtocol ---
    Texture2D* getTexture() const override { return _texture; }
    // A null texture changes nothing.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // --- Node ---
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    using Node::setScale;
    void setScale(float scale) override;
    void setRotation(float rotation) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // Plain accessors.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& position) { _sourcePosition = position; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& posVar) { _posVar = posVar; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float startSize) { _startSize = startSize; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float sizeVar) { _startSizeVar = sizeVar; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float endSize) { _endSize = endSize; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float sizeVar) { _endSizeVar = sizeVar; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float pinVar) { _startSpinVar = pinVar; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float endSpin) { _endSpin = endSpin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float endSpinVar) { _endSpinVar = endSpinVar; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    int getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int index) { _atlasIndex = index; }
    unsigned int getParticleCount() const { return static_cast<unsigned int>(_particleCount); }
    float getYCoordFlipped() const { return _yCoordFlipped; }
    const std::string& getPlistFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    float getElapsed() const { return _elapsed; }
    float getEmitCounter() const { return _emitCounter; }
    int getAllocatedParticles() const { return _allocatedParticles; }
    // The live particles, positions 0 to getParticleCount() - 1.
    const sParticle* getParticles() const { return _particles; }

    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

protected:
    ParticleSystem();
    ~ParticleSystem() override;

    virtual void updateBlendFunc();
    // Gives record i the atlas index i, for every allocated record.
    void numberParticlesForAtlas();
    // The mode the update and the birth of a particle act on: an unknown position type groups.
    PositionType effectivePositionType() const;
    Vec2 currentReferencePoint() const;
    // Kills the particle at the index by moving the last live one over it; true when the
    // system removed itself (the update must end).
    bool retireParticle(int index);
    // Reads the emitter's settings from the dictionary; false when the mode is unknown.
    bool readEmitterSettings(ValueMap& dictionary);
    // The texture of the list: the image file, else the embedded image. False when the embedded
    // image is broken.
    bool readTexture(ValueMap& dictionary, const std::string& dirname);

    struct GravityMode
    {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    };
    struct RadiusMode
    {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    };

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;
    GravityMode _modeA;
    RadiusMode _modeB;
    sParticle* _particles = nullptr;
    std::string _configName;
    float _emitCounter = 0.0f;
    int _particleIdx = 0;
    ParticleBatchNode* _batchNode = nullptr;
    int _atlasIndex = 0;
    bool _transformSystemDirty = false;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    float _yCoordFlipped = 1.0f;
    PositionType _positionType = PositionType::FREE;
};

} // namespace tesmo
