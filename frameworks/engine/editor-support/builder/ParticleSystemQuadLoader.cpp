#include "editor-support/builder/ParticleSystemQuadLoader.h"

#include "effects/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"

#include <cstring>

namespace builder
{

ParticleSystemQuadLoader* ParticleSystemQuadLoader::loader()
{
    auto* loader = new ParticleSystemQuadLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* ParticleSystemQuadLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::ParticleSystemQuad::create();
}

void ParticleSystemQuadLoader::onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent,
                                                              const char* propertyName, int integerLabeled,
                                                              CCBReader* reader)
{
    if (std::strcmp(propertyName, "emitterMode") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
            target->setEmitterMode(integerLabeled == 1 ? tesmo::ParticleSystem::Mode::RADIUS
                                                       : tesmo::ParticleSystem::Mode::GRAVITY);
    }
    else
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, integerLabeled, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent,
                                                     const char* propertyName, tesmo::Vec2 point,
                                                     CCBReader* reader)
{
    if (std::strcmp(propertyName, "posVar") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
            target->setPosVar(point);
    }
    else if (std::strcmp(propertyName, "gravity") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
            target->setGravity(point);
    }
    else
        NodeLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent,
                                                     const char* propertyName, float value, CCBReader* reader)
{
    if (std::strcmp(propertyName, "emissionRate") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
            target->setEmissionRate(value);
    }
    else if (std::strcmp(propertyName, "duration") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
            target->setDuration(value);
    }
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeInteger(tesmo::Node* node, tesmo::Node* parent,
                                                       const char* propertyName, int integer,
                                                       CCBReader* reader)
{
    if (std::strcmp(propertyName, "totalParticles") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
            target->setTotalParticles(integer);
    }
    else
        NodeLoader::onHandlePropTypeInteger(node, parent, propertyName, integer, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloatVar(tesmo::Node* node, tesmo::Node* parent,
                                                        const char* propertyName, float* floatVar,
                                                        CCBReader* reader)
{
    if (std::strcmp(propertyName, "life") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setLife(floatVar[0]);
            target->setLifeVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "startSize") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setStartSize(floatVar[0]);
            target->setStartSizeVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "endSize") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setEndSize(floatVar[0]);
            target->setEndSizeVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "startSpin") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setStartSpin(floatVar[0]);
            target->setStartSpinVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "endSpin") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setEndSpin(floatVar[0]);
            target->setEndSpinVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "angle") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setAngle(floatVar[0]);
            target->setAngleVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "speed") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setSpeed(floatVar[0]);
            target->setSpeedVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "tangentialAccel") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setTangentialAccel(floatVar[0]);
            target->setTangentialAccelVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "radialAccel") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setRadialAccel(floatVar[0]);
            target->setRadialAccelVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "startRadius") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setStartRadius(floatVar[0]);
            target->setStartRadiusVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "endRadius") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setEndRadius(floatVar[0]);
            target->setEndRadiusVar(floatVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "rotatePerSecond") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setRotatePerSecond(floatVar[0]);
            target->setRotatePerSecondVar(floatVar[1]);
        }
    }
    else
        NodeLoader::onHandlePropTypeFloatVar(node, parent, propertyName, floatVar, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeColor4FVar(tesmo::Node* node, tesmo::Node* parent,
                                                          const char* propertyName, tesmo::Color4F* colorVar,
                                                          CCBReader* reader)
{
    if (std::strcmp(propertyName, "startColor") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setStartColor(colorVar[0]);
            target->setStartColorVar(colorVar[1]);
        }
    }
    else if (std::strcmp(propertyName, "endColor") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setEndColor(colorVar[0]);
            target->setEndColorVar(colorVar[1]);
        }
    }
    else
        NodeLoader::onHandlePropTypeColor4FVar(node, parent, propertyName, colorVar, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                         const char* propertyName, tesmo::BlendFunc blendFunc,
                                                         CCBReader* reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
            target->setBlendFunc(blendFunc);
    }
    else
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeTexture(tesmo::Node* node, tesmo::Node* parent,
                                                       const char* propertyName, tesmo::Texture2D* texture,
                                                       CCBReader* reader)
{
    if (std::strcmp(propertyName, "texture") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::ParticleSystemQuad*>(node))
        {
            target->setTexture(texture);
            if (texture != nullptr)
                target->setBlendAdditive(true);
        }
    }
    else
        NodeLoader::onHandlePropTypeTexture(node, parent, propertyName, texture, reader);
}

} // namespace builder
