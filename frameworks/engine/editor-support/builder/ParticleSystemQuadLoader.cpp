/*
 * Builds particle system nodes and sets their emitter properties from decoded document values.
 * Each handler compares the property name with those it knows, applies the value on a match, and
 * otherwise passes the call unchanged to NodeLoader. Properties made of a value and its variance
 * are driven by tables, so a new one needs only a row. The particle count is the one value that
 * must first be granted by the reader.
 */
#include "editor-support/builder/ParticleSystemQuadLoader.h"

#include "editor-support/builder/CCBReader.h"
#include "editor-support/builder/NamedProperty.h"
#include "effects/ParticleBudget.h"
#include "effects/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"

#include <cstddef>

namespace builder
{

using tesmo::ParticleSystem;
using tesmo::ParticleSystemQuad;

namespace
{

// A property that sets a value and its variance at once, from the pair the document holds.
template <typename T>
struct PairedSetters
{
    const char* name;
    // Both setters are members of the base ParticleSystem, yet can be called on a
    // ParticleSystemQuad through the derived object.
    void (ParticleSystem::*setValue)(T);
    void (ParticleSystem::*setVariance)(T);
};

// The names must match the document's spelling exactly, and the value setter must come before the
// variance setter. Both have the same type, so swapped entries would compile and exchange the two
// numbers.
constexpr PairedSetters<float> kFloatVarProperties[] = {
    {"life", &ParticleSystem::setLife, &ParticleSystem::setLifeVar},
    {"startSize", &ParticleSystem::setStartSize, &ParticleSystem::setStartSizeVar},
    {"endSize", &ParticleSystem::setEndSize, &ParticleSystem::setEndSizeVar},
    {"startSpin", &ParticleSystem::setStartSpin, &ParticleSystem::setStartSpinVar},
    {"endSpin", &ParticleSystem::setEndSpin, &ParticleSystem::setEndSpinVar},
    {"angle", &ParticleSystem::setAngle, &ParticleSystem::setAngleVar},
    {"speed", &ParticleSystem::setSpeed, &ParticleSystem::setSpeedVar},
    {"tangentialAccel", &ParticleSystem::setTangentialAccel, &ParticleSystem::setTangentialAccelVar},
    {"radialAccel", &ParticleSystem::setRadialAccel, &ParticleSystem::setRadialAccelVar},
    {"startRadius", &ParticleSystem::setStartRadius, &ParticleSystem::setStartRadiusVar},
    {"endRadius", &ParticleSystem::setEndRadius, &ParticleSystem::setEndRadiusVar},
    {"rotatePerSecond", &ParticleSystem::setRotatePerSecond, &ParticleSystem::setRotatePerSecondVar},
};

// These setters take their colour by const reference, so T is a reference type here. That is why
// applyPairedProperty has a separate Value type for the elements of the pair.
constexpr PairedSetters<const tesmo::Color4F&> kColorVarProperties[] = {
    {"startColor", &ParticleSystem::setStartColor, &ParticleSystem::setStartColorVar},
    {"endColor", &ParticleSystem::setEndColor, &ParticleSystem::setEndColorVar},
};

// Applies the pair (value, variance) when the name is one of the properties; false otherwise.
template <typename T, typename Value, std::size_t N>
bool applyPairedProperty(tesmo::Node* node, const char* propertyName, const PairedSetters<T> (&properties)[N],
                         const Value* pair)
{
    for (const PairedSetters<T>& property : properties)
    {
        // For "speed" with the pair {100, 20} this calls setSpeed(100) and then setSpeedVar(20).
        // The pair must hold two elements; it is only read here, neither kept nor freed.
        const auto setPair = [&](ParticleSystemQuad& target)
        {
            (target.*property.setValue)(pair[0]);
            (target.*property.setVariance)(pair[1]);
        };
        // Stops at the first row that claims the name. After the last row, false tells the caller
        // to pass the property on to the base loader.
        if (applyNamedProperty<ParticleSystemQuad>(node, propertyName, property.name, setPair))
            return true;
    }
    return false;
}

} // namespace

ParticleSystemQuadLoader* ParticleSystemQuadLoader::loader()
{
    auto* loader = new ParticleSystemQuadLoader();
    // The new loader lives on only if someone retains it, which NodeLoaderLibrary does when it
    // stores it.
    loader->autorelease();
    return loader;
}

tesmo::Node* ParticleSystemQuadLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return ParticleSystemQuad::create();
}

void ParticleSystemQuadLoader::onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent,
                                                              const char* propertyName, int integerLabeled,
                                                              CCBReader* reader)
{
    // Only 1 selects the radius mode; 0, 2 or a negative number all give gravity. The mode is
    // worked out before the name is checked, but the base handler still gets the original integer.
    const auto mode = integerLabeled == 1 ? ParticleSystem::Mode::RADIUS : ParticleSystem::Mode::GRAVITY;
    const auto setMode = [&](ParticleSystemQuad& target) { target.setEmitterMode(mode); };
    if (!applyNamedProperty<ParticleSystemQuad>(node, propertyName, "emitterMode", setMode))
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, integerLabeled, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent,
                                                     const char* propertyName, tesmo::Vec2 point,
                                                     CCBReader* reader)
{
    // The lambdas capture by reference and run, if at all, within this call. The && chain stops at
    // the first name that matches, so at most one setter runs and the base is called only when
    // neither name fits.
    const auto setPosVar = [&](ParticleSystemQuad& target) { target.setPosVar(point); };
    const auto setGravity = [&](ParticleSystemQuad& target) { target.setGravity(point); };
    if (!applyNamedProperty<ParticleSystemQuad>(node, propertyName, "posVar", setPosVar) &&
        !applyNamedProperty<ParticleSystemQuad>(node, propertyName, "gravity", setGravity))
        NodeLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent,
                                                     const char* propertyName, float value, CCBReader* reader)
{
    const auto setRate = [&](ParticleSystemQuad& target) { target.setEmissionRate(value); };
    const auto setDuration = [&](ParticleSystemQuad& target) { target.setDuration(value); };
    if (!applyNamedProperty<ParticleSystemQuad>(node, propertyName, "emissionRate", setRate) &&
        !applyNamedProperty<ParticleSystemQuad>(node, propertyName, "duration", setDuration))
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeInteger(tesmo::Node* node, tesmo::Node* parent,
                                                       const char* propertyName, int integer,
                                                       CCBReader* reader)
{
    // Counted before they are allocated: a document may name many large systems.
    const auto setTotal = [&](ParticleSystemQuad& target) {
        // With a reader, the amount that heldFor gives for this count must be granted before the
        // system is resized; without one, the count is applied directly. The lambda returns
        // nothing, so a refusal is not reported to applyNamedProperty: the system simply keeps the
        // count it had.
        if (reader == nullptr || reader->takeParticles(tesmo::ParticleBudget::heldFor(integer)))
            target.setTotalParticles(integer);
    };
    if (!applyNamedProperty<ParticleSystemQuad>(node, propertyName, "totalParticles", setTotal))
        NodeLoader::onHandlePropTypeInteger(node, parent, propertyName, integer, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloatVar(tesmo::Node* node, tesmo::Node* parent,
                                                        const char* propertyName, float* floatVar,
                                                        CCBReader* reader)
{
    // Twelve float properties share this one path, from "life" to "rotatePerSecond". A single
    // float such as "duration" arrives through onHandlePropTypeFloat instead.
    if (!applyPairedProperty(node, propertyName, kFloatVarProperties, floatVar))
        NodeLoader::onHandlePropTypeFloatVar(node, parent, propertyName, floatVar, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeColor4FVar(tesmo::Node* node, tesmo::Node* parent,
                                                          const char* propertyName, tesmo::Color4F* colorVar,
                                                          CCBReader* reader)
{
    // Here colorVar[0] is the colour and colorVar[1] its variance, so the decoder must supply
    // both.
    if (!applyPairedProperty(node, propertyName, kColorVarProperties, colorVar))
        NodeLoader::onHandlePropTypeColor4FVar(node, parent, propertyName, colorVar, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                         const char* propertyName, tesmo::BlendFunc blendFunc,
                                                         CCBReader* reader)
{
    // No property name is given here because the shared helper does the name matching itself.
    if (!applyBlendFuncProperty<ParticleSystemQuad>(node, propertyName, blendFunc))
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeTexture(tesmo::Node* node, tesmo::Node* parent,
                                                       const char* propertyName, tesmo::Texture2D* texture,
                                                       CCBReader* reader)
{
    const auto setTexture = [&](ParticleSystemQuad& target)
    {
        // A null texture is still passed on, but it leaves the blend setting alone. A real one
        // also turns on additive blending, which touches the same state as the blend function
        // handler, so the one that runs later can override the other.
        target.setTexture(texture);
        if (texture != nullptr)
            target.setBlendAdditive(true);
    };
    if (!applyNamedProperty<ParticleSystemQuad>(node, propertyName, "texture", setTexture))
        NodeLoader::onHandlePropTypeTexture(node, parent, propertyName, texture, reader);
}

} // namespace builder
