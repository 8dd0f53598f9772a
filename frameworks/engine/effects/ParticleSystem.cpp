/*
 * Simulates a particle emitter on the CPU, configured by setters or by a property list.
 * Initialisation allocates a fixed array whose first _particleCount records are live; births
 * append to that range, and deaths fill the gap with the last live record. Each update first emits
 * from accumulated time, then ages and moves the live records and passes them to
 * updateQuadWithParticle. List loading must allocate first, because initWithTotalParticles also
 * resets the blend function and mode that the list then sets. A system in a batch node also keeps
 * a distinct atlas index in each record.
 */
#include "effects/ParticleSystem.h"

#include "core/Director.h"
#include "core/Log.h"
#include "effects/ParticleBatchNode.h"
#include "effects/ParticleNumbers.h"
#include "effects/ParticleTextureLoader.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tesmo
{

namespace
{

const FileReader kParticleListReader("ParticleSystem");

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr float kRadiansToNegativeDegrees = -57.29578f;

// A value in [-1, 1] from rand(), in single precision.
float randomMinus1To1()
{
    // Conversion to float rounds the largest 31-bit values up to 2147483648, so unit can be
    // exactly 1 and the upper bound is reachable.
    const float unit = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
    return 2.0f * unit - 1.0f;
}

// Takes one rand() draw even when the variance is 0, so changing a variance does not shift the
// later draws. For example, 130 with variance 30 gives 100 to 160.
float varied(float value, float variance)
{
    return value + variance * randomMinus1To1();
}

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Draws red, green, blue, alpha in that order, and clamps after the variance is added: 0.9 with
// variance 0.2 can reach 1.1, which is stored as 1.
Color4F variedColor(const Color4F& color, const Color4F& variance)
{
    Color4F result;
    result.r = clamp01(varied(color.r, variance.r));
    result.g = clamp01(varied(color.g, variance.g));
    result.b = clamp01(varied(color.b, variance.b));
    result.a = clamp01(varied(color.a, variance.a));
    return result;
}

// A life of 0 dies in its first update before any delta is used; a zero delta keeps the record
// free of infinities.
float perSecond(float change, float timeToLive)
{
    // Alpha going from 1 to 0.5 over 4.5 seconds gives about -0.111 per second.
    return timeToLive > 0.0f ? change / timeToLive : 0.0f;
}

} // namespace

// On failure the half-built system is released and null returned. On success the creation
// reference goes to the autorelease pool, so a caller that keeps the system must retain it or add
// it to a parent.
ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    auto* system = new ParticleSystem();
    if (!system->initWithFile(plistFile))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleSystem();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

// Values in range pass through silently; -5 becomes 0 and 20000 becomes 16384, each with a log
// line.
int ParticleSystem::clampParticleCount(int count, const char* caller)
{
    if (count >= 0 && count <= kMaxParticles)
        return count;
    const int clamped = std::clamp(count, 0, kMaxParticles);
    log("%s: %d particles is outside 0 .. %d; using %d", caller, count, kMaxParticles, clamped);
    return clamped;
}

ParticleSystem::ParticleSystem() = default;

// Gives back the calloc block and the one texture reference taken in setTexture. The batch node is
// not released, because setBatchNode stores the pointer without retaining it.
ParticleSystem::~ParticleSystem()
{
    std::free(_particles);
    if (_texture != nullptr)
        _texture->release();
}

bool ParticleSystem::init()
{
    return initWithTotalParticles(150);
}

// May be called again on a live system: the old array is freed and all its particles are dropped.
// A count of 0 succeeds with a null array.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles)
{
    const int count = clampParticleCount(numberOfParticles, "ParticleSystem::initWithTotalParticles");
    _totalParticles = count;
    // Pointer and counts are cleared before the allocation, so a failure leaves an empty system
    // that can still be destroyed or initialised again.
    std::free(_particles);
    _particles = nullptr;
    _allocatedParticles = 0;
    _particleCount = 0;
    if (count > 0)
    {
        _particles = static_cast<sParticle*>(std::calloc(static_cast<size_t>(count), sizeof(sParticle)));
        if (_particles == nullptr)
        {
            _totalParticles = 0;
            log("ParticleSystem: no memory for %d particles", count);
            return false;
        }
    }
    _allocatedParticles = count;
    // The new records are all zero bytes, so a system already in a batch needs its atlas indices
    // numbered afresh.
    if (_batchNode != nullptr)
        numberParticlesForAtlas();
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

void ParticleSystem::numberParticlesForAtlas()
{
    // Covers unborn records too: initParticle leaves atlasIndex alone, so a newborn uses the
    // number already in its slot.
    for (int i = 0; i < _allocatedParticles; ++i)
        _particles[i].atlasIndex = static_cast<unsigned int>(i);
}

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    // A list already refused is turned away here, before any reading.
    if (MissingFileLog::refusedAsItIs(plistFile, kParticleListReader))
        return false;
    FileUtils* files = FileUtils::getInstance();
    ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plistFile));
    return initWithListDictionary(dictionary, plistFile);
}

bool ParticleSystem::initWithListDictionary(ValueMap& dictionary, const std::string& plistFile)
{
    // The path is stored before the emptiness check, so getPlistFile reports it even after a
    // failed load.
    _plistFile = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (dictionary.empty())
    {
        if (!MissingFileLog::reportIfMissing(plistFile, kParticleListReader.name()))
            MissingFileLog::reportRefused(plistFile, kParticleListReader, "it is unreadable or empty");
        return false;
    }
    // Keeps the slash: "fx/rain.plist" gives "fx/", and a name without a slash gives an empty
    // directory.
    const size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary)
{
    return initWithDictionary(dictionary, "");
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary, const std::string& dirname)
{
    if (!initWithTotalParticles(dictionary["maxParticles"].asInt()))
        return false;
    if (!readEmitterSettings(dictionary))
        return false;
    _life = particlenumbers::finiteOrZero(dictionary["particleLifespan"].asFloat());
    _lifeVar = particlenumbers::finiteOrZero(dictionary["particleLifespanVariance"].asFloat());
    // Births are paced to fill the array in one average lifetime: 200 particles living 4 seconds
    // give 50 per second.
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    // A batched system stops here and keeps its current texture and y flip.
    if (_batchNode != nullptr)
        return true;
    _opacityModifyRGB = false;
    if (!readTexture(dictionary, dirname))
        return false;
    // Uses find because a missing key means 1, which must be told apart from a stored 0.
    const auto flipped = dictionary.find("yCoordFlipped");
    _yCoordFlipped = flipped != dictionary.end() ? static_cast<float>(flipped->second.asInt()) : 1.0f;
    return true;
}

bool ParticleSystem::readEmitterSettings(ValueMap& dictionary)
{
    auto number = [&dictionary](const char* key) {
        return particlenumbers::finiteOrZero(dictionary[key].asFloat());
    };
    auto colour = [&number](const char* red, const char* green, const char* blue, const char* alpha) {
        return Color4F(number(red), number(green), number(blue), number(alpha));
    };
    _configName = dictionary["configName"].asString();
    // A non-empty configName changes how some values are read: the blend source goes through a
    // float and saturatingUnsigned, and both radii and the rotation speed are read as integers.
    const bool named = !_configName.empty();
    _angle = number("angle");
    _angleVar = number("angleVariance");
    _duration = number("duration");
    _blendFunc.src = named ? particlenumbers::saturatingUnsigned(number("blendFuncSource"))
                           : static_cast<uint32_t>(dictionary["blendFuncSource"].asInt());
    _blendFunc.dst = static_cast<uint32_t>(dictionary["blendFuncDestination"].asInt());
    _startColor = colour("startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha");
    _startColorVar = colour("startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
                            "startColorVarianceAlpha");
    _endColor = colour("finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha");
    _endColorVar = colour("finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue",
                          "finishColorVarianceAlpha");
    _startSize = number("startParticleSize");
    _startSizeVar = number("startParticleSizeVariance");
    _endSize = number("finishParticleSize");
    _endSizeVar = number("finishParticleSizeVariance");
    const float x = number("sourcePositionx");
    const float y = number("sourcePositiony");
    // The list's source position moves the node itself; _sourcePosition, the birth offset inside
    // the node, is not touched.
    setPosition(Vec2(x, y));
    _posVar.x = number("sourcePositionVariancex");
    _posVar.y = number("sourcePositionVariancey");
    _startSpin = number("rotationStart");
    _startSpinVar = number("rotationStartVariance");
    _endSpin = number("rotationEnd");
    _endSpinVar = number("rotationEndVariance");
    // Only the chosen mode's block is filled and the other keeps its earlier values. An unknown
    // mode fails after the common settings have already been stored.
    const int mode = dictionary["emitterType"].asInt();
    if (mode == 0)
    {
        _emitterMode = Mode::GRAVITY;
        _modeA.gravity.x = number("gravityx");
        _modeA.gravity.y = number("gravityy");
        _modeA.speed = number("speed");
        _modeA.speedVar = number("speedVariance");
        _modeA.radialAccel = number("radialAcceleration");
        _modeA.radialAccelVar = number("radialAccelVariance");
        _modeA.tangentialAccel = number("tangentialAcceleration");
        _modeA.tangentialAccelVar = number("tangentialAccelVariance");
        _modeA.rotationIsDir = dictionary["rotationIsDir"].asBool();
        return true;
    }
    if (mode == 1)
    {
        _emitterMode = Mode::RADIUS;
        // Named configurations store these as whole numbers.
        auto wholeIfNamed = [&](const char* key) {
            return named ? static_cast<float>(dictionary[key].asInt()) : number(key);
        };
        // Particles start at maxRadius and end at minRadius, so they move inwards when the first
        // is larger.
        _modeB.startRadius = wholeIfNamed("maxRadius");
        _modeB.startRadiusVar = number("maxRadiusVariance");
        _modeB.endRadius = wholeIfNamed("minRadius");
        const auto endVariance = dictionary.find("minRadiusVariance");
        _modeB.endRadiusVar =
            endVariance != dictionary.end() ? particlenumbers::finiteOrZero(endVariance->second.asFloat()) : 0.0f;
        _modeB.rotatePerSecond = wholeIfNamed("rotatePerSecond");
        _modeB.rotatePerSecondVar = number("rotatePerSecondVariance");
        return true;
    }
    log("ParticleSystem: emitter type %d is neither gravity (0) nor radius (1)", mode);
    return false;
}

bool ParticleSystem::readTexture(ValueMap& dictionary, const std::string& dirname)
{
    const std::string named = dictionary["textureFileName"].asString();
    const std::string textureName = ParticleTextureLoader::nameBesideList(named, dirname);
    if (Texture2D* texture = ParticleTextureLoader::loadImageFile(named, textureName))
        setTexture(texture);
    // Tests the member rather than the load result, so a texture set earlier also counts and the
    // embedded image is skipped. Having no image at all is still a success.
    if (_texture != nullptr)
        return true;
    const auto embedded = dictionary.find("textureImageData");
    if (embedded == dictionary.end())
        return true;
    const std::string data = embedded->second.asString();
    if (data.empty())
        return true;
    Texture2D* texture = ParticleTextureLoader::loadEmbeddedImage(data);
    if (texture == nullptr)
        return false;
    setTexture(texture);
    return true;
}

// ---- Particles ----

bool ParticleSystem::addParticle()
{
    // The first test respects the requested total, the second the end of the array. The new
    // particle goes in the first slot past the live ones and is counted once filled in.
    if (isFull() || _particleCount >= _allocatedParticles)
        return false;
    initParticle(&_particles[_particleCount]);
    ++_particleCount;
    return true;
}

bool ParticleSystem::isFull() const
{
    // A shrunk total can sit below the live count until the next step.
    return _particleCount >= _totalParticles;
}

ParticleSystem::PositionType ParticleSystem::effectivePositionType() const
{
    switch (_positionType)
    {
    case PositionType::FREE:
    case PositionType::RELATIVE:
        return _positionType;
    default:
        return PositionType::GROUPED;
    }
}

// Must use the same formula per position type as startPos in initParticle, since update subtracts
// one from the other. Grouped particles need no reference, hence zero.
Vec2 ParticleSystem::currentReferencePoint() const
{
    switch (effectivePositionType())
    {
    case PositionType::FREE:
        return convertToWorldSpace(Vec2::ZERO);
    case PositionType::RELATIVE:
        return _position;
    default:
        return Vec2::ZERO;
    }
}

// Rewrites a possibly recycled record for a new life. The order of the draws is part of the
// behaviour: moving a line changes what a seeded run produces.
void ParticleSystem::initParticle(sParticle* particle)
{
    particle->timeToLive = std::max(0.0f, varied(_life, _lifeVar));
    particle->pos.x = varied(_sourcePosition.x, _posVar.x);
    particle->pos.y = varied(_sourcePosition.y, _posVar.y);

    const Color4F start = variedColor(_startColor, _startColorVar);
    const Color4F end = variedColor(_endColor, _endColorVar);
    const float life = particle->timeToLive;
    particle->color = start;
    particle->deltaColor = Color4F(perSecond(end.r - start.r, life), perSecond(end.g - start.g, life),
                                   perSecond(end.b - start.b, life), perSecond(end.a - start.a, life));

    const float startSize = std::max(0.0f, varied(_startSize, _startSizeVar));
    particle->size = startSize;
    // This sentinel keeps the size constant and skips the end-size draw, so it also shifts the
    // random values that follow.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE)
    {
        particle->deltaSize = 0.0f;
    }
    else
    {
        const float endSize = std::max(0.0f, varied(_endSize, _endSizeVar));
        particle->deltaSize = perSecond(endSize - startSize, life);
    }

    const float startSpin = varied(_startSpin, _startSpinVar);
    const float endSpin = varied(_endSpin, _endSpinVar);
    particle->rotation = startSpin;
    particle->deltaRotation = perSecond(endSpin - startSpin, life);

    const PositionType positionType = effectivePositionType();
    if (positionType == PositionType::FREE)
        particle->startPos = convertToWorldSpace(Vec2::ZERO);
    else if (positionType == PositionType::RELATIVE)
        particle->startPos = _position;

    const float angle = varied(_angle, _angleVar) * kDegreesToRadians;
    if (_emitterMode == Mode::GRAVITY)
    {
        const float speed = varied(_modeA.speed, _modeA.speedVar);
        // 90 degrees points up and -90 down, before any y flip.
        particle->dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        particle->radialAccel = varied(_modeA.radialAccel, _modeA.radialAccelVar);
        particle->tangentialAccel = varied(_modeA.tangentialAccel, _modeA.tangentialAccelVar);
        // Replaces only the starting rotation; deltaRotation from the spins still applies later. A
        // direction of (0, 1) has angle pi/2, which becomes -90 degrees.
        if (_modeA.rotationIsDir)
            particle->rotation = std::atan2(particle->dir.y, particle->dir.x) * kRadiansToNegativeDegrees;
    }
    else
    {
        particle->radius = varied(_modeB.startRadius, _modeB.startRadiusVar);
        // Drawn before the sentinel test, so both branches use the same number of random values.
        const float endDraw = randomMinus1To1();
        if (_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS)
            particle->deltaRadius = 0.0f;
        else
            particle->deltaRadius = perSecond(_modeB.endRadius + _modeB.endRadiusVar * endDraw - particle->radius, life);
        particle->angle = angle;
        // Despite its name the field holds radians per second, matching particle->angle, which
        // update passes straight to cos and sin.
        particle->degreesPerSecond = varied(_modeB.rotatePerSecond, _modeB.rotatePerSecondVar) * kDegreesToRadians;
    }
}

// Ends births only; live particles play out their remaining time. Clearing the counter drops any
// unspent emission time.
void ParticleSystem::stopSystem()
{
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

// Live particles are only marked as expired; the next update retires them, and they count towards
// the total until then.
void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    for (int i = 0; i < _particleCount; ++i)
        _particles[i].timeToLive = 0.0f;
}

// Recomputes every live particle's quad position without ageing or moving it, and retires those
// already expired.
void ParticleSystem::updateWithNoTime()
{
    update(0.0f);
}

void ParticleSystem::updateQuadWithParticle(sParticle* /*particle*/, const Vec2& /*newPosition*/) {}

void ParticleSystem::postStep() {}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

// With 5 live particles, retiring index 1 copies record 4 over it and leaves 4 live. The order of
// particles is not kept, and the caller must look at the same index again.
bool ParticleSystem::retireParticle(int index)
{
    // Read before the copy below overwrites it.
    const unsigned int freedQuad = _particles[index].atlasIndex;
    const int last = _particleCount - 1;
    if (index != last)
        _particles[index] = _particles[last];
    if (_batchNode != nullptr)
    {
        _batchNode->disableParticle(_atlasIndex + static_cast<int>(freedQuad));
        // The moved particle keeps its own quad, so the freed number goes to the vacated slot. If
        // records 1 and 4 held quads 1 and 4, they now hold 4 and 1, and no quad is shared.
        _particles[last].atlasIndex = freedQuad;
    }
    --_particleCount;
    if (_particleCount > 0 || !_isAutoRemoveOnFinish)
        return false;
    unscheduleUpdate();
    // The parent may hold the last reference: the system lives on until the frame's pool drains.
    retain();
    autorelease();
    if (_parent != nullptr)
        _parent->removeChild(this, true);
    return true;
}

void ParticleSystem::update(float dt)
{
    // The rate test also guards the division below. With a rate of 0, _elapsed stands still, so
    // the duration never runs out.
    if (_isActive && _emissionRate != 0.0f)
    {
        const float rate = 1.0f / _emissionRate;
        // Time is not added while the system is full, so a long full spell causes no burst
        // afterwards.
        if (_particleCount < _totalParticles)
        {
            _emitCounter += dt;
            // At 50 per second the interval is 0.02: a step of 0.05 gives two births and carries
            // 0.01 over to the next update.
            while (_particleCount < _totalParticles && _emitCounter > rate)
            {
                if (!addParticle())
                    break;
                _emitCounter -= rate;
            }
        }
        _elapsed += dt;
        if (_duration != DURATION_INFINITY && _duration < _elapsed)
            stopSystem();
    }

    _particleIdx = 0;
    const PositionType positionType = effectivePositionType();
    // Taken once, since the node does not move during the pass.
    const Vec2 currentPosition = currentReferencePoint();
    while (_particleIdx < _particleCount)
    {
        sParticle& p = _particles[_particleIdx];
        p.timeToLive -= dt;
        // Written as a negated comparison so that a NaN life also counts as expired.
        if (!(p.timeToLive > 0.0f))
        {
            if (retireParticle(_particleIdx))
                return;
            // The index stays put because the slot now holds the former last particle, which has
            // not been stepped yet.
            continue;
        }
        if (_emitterMode == Mode::GRAVITY)
        {
            Vec2 radial = Vec2::ZERO;
            // A particle exactly at the origin has no outward direction, so it gets neither radial
            // nor tangential acceleration.
            if (p.pos.x != 0.0f || p.pos.y != 0.0f)
                radial = p.pos.getNormalized();
            Vec2 tangential = radial;
            radial = radial * p.radialAccel;
            // Turns the outward unit vector a quarter turn counterclockwise: (1, 0) becomes (0,
            // 1).
            tangential = Vec2(-tangential.y, tangential.x) * p.tangentialAccel;
            // Velocity is updated before position, so this step's acceleration already affects
            // this step's movement.
            p.dir = p.dir + (radial + tangential + _modeA.gravity) * dt;
            p.pos = p.pos + p.dir * dt * _yCoordFlipped;
        }
        else
        {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius, so the source position and variance
            // drawn at birth have no effect in this mode. Angle 0 lies at (-radius, 0).
            p.pos.x = -std::cos(p.angle) * p.radius;
            p.pos.y = -std::sin(p.angle) * p.radius * _yCoordFlipped;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;

        Vec2 newPosition = p.pos;
        // Cancels the emitter's movement since birth: if it went from x 100 to 130, 30 is
        // subtracted and the particle stays where it was left behind.
        if (positionType != PositionType::GROUPED)
            newPosition = p.pos - (currentPosition - p.startPos);
        if (_batchNode != nullptr)
            newPosition = newPosition + _position;
        updateQuadWithParticle(&p, newPosition);
        ++_particleIdx;
    }
    _transformSystemDirty = false;
    // Hidden systems keep simulating but skip postStep, as do batched ones.
    if (_visible && _batchNode == nullptr)
        postStep();
}

// ---- Settings ----

void ParticleSystem::setTotalParticles(int totalParticles)
{
    if (_batchNode != nullptr)
    {
        log("ParticleSystem::setTotalParticles: a batched system keeps its %d particles", _totalParticles);
        return;
    }
    const int count = clampParticleCount(totalParticles, "ParticleSystem::setTotalParticles");
    // The array is not grown here: with 500 allocated, a request for 800 sets the total to 500.
    if (count > _allocatedParticles)
    {
        log("ParticleSystem::setTotalParticles: %d particles exceed the %d allocated; using %d", count,
            _allocatedParticles, _allocatedParticles);
        _totalParticles = _allocatedParticles;
        return;
    }
    _totalParticles = count;
    // The particles past a shrunk total are gone.
    _particleCount = std::min(_particleCount, _totalParticles);
    // Keeps the update cursor within the reduced total as well.
    _particleIdx = std::min(_particleIdx, _totalParticles);
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode)
        return;
    _batchNode = batchNode;
    // Joining a batch restarts the numbering at 0 for the whole array; leaving one keeps the old
    // numbers, which are then unused by retireParticle.
    if (batchNode != nullptr)
        numberParticlesForAtlas();
}

void ParticleSystem::setTexture(Texture2D* texture)
{
    if (texture == nullptr || texture == _texture)
        return;
    texture->retain();
    if (_texture != nullptr)
        _texture->release();
    _texture = texture;
    // The right blend depends on whether the new texture has premultiplied alpha.
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blendFunc == blendFunc)
        return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

// Adapts only the default premultiplied blend to the texture; other blend functions stay as
// chosen. Without a texture the decision waits until setTexture calls this again.
void ParticleSystem::updateBlendFunc()
{
    if (_texture == nullptr)
        return;
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
    {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystem::isBlendAdditive() const
{
    return _blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive)
{
    if (additive)
        _blendFunc = BlendFunc::ADDITIVE;
    else if (_texture != nullptr && !_texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    else
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
}

void ParticleSystem::setScaleX(float scaleX)
{
    // Like the other transform setters below, marks the transform as changed; the mark lasts until
    // an update pass completes.
    _transformSystemDirty = true;
    Node::setScaleX(scaleX);
}

void ParticleSystem::setScaleY(float scaleY)
{
    _transformSystemDirty = true;
    Node::setScaleY(scaleY);
}

void ParticleSystem::setScale(float scale)
{
    _transformSystemDirty = true;
    Node::setScale(scale);
}

void ParticleSystem::setRotation(float rotation)
{
    _transformSystemDirty = true;
    Node::setRotation(rotation);
}

} // namespace tesmo
