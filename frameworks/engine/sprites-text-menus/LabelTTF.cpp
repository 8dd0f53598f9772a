#include "sprites-text-menus/LabelTTF.h"

#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "sprites-text-menus/Label.h"

#include <algorithm>
#include <cmath>

namespace tesmo
{

namespace
{

unsigned int sideOf(float length)
{
    return static_cast<unsigned int>(std::max(truncateToInt(length), 0));
}

} // namespace

LabelTTF::LabelTTF()
{
    _label = Label::create();
    _label->setAnchorPoint(Vec2::ZERO);
    Node::addChild(_label);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

LabelTTF* LabelTTF::create()
{
    auto* label = new LabelTTF();
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new LabelTTF();
    label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition)
{
    auto* label = new LabelTTF();
    label->initWithStringAndTextDefinition(text, textDefinition);
    label->autorelease();
    return label;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    _label->setString(text);
    _label->setSystemFontSize(fontSize);
    _label->setDimensions(sideOf(dimensions.width), sideOf(dimensions.height));
    _label->setAlignment(hAlignment, vAlignment);
    _label->setSystemFontName(fontName);
    _contentDirty = true;
    return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition)
{
    _label->setFontDefinition(textDefinition);
    _label->setString(text);
    _contentDirty = true;
    return true;
}

void LabelTTF::setString(const std::string& text)
{
    _label->setString(text);
    _contentDirty = true;
}

const std::string& LabelTTF::getString() const
{
    return _label->getString();
}

void LabelTTF::setFontName(const std::string& fontName)
{
    _label->setSystemFontName(fontName);
    _contentDirty = true;
}

const std::string& LabelTTF::getFontName() const
{
    return _label->getSystemFontName();
}

void LabelTTF::setFontSize(float fontSize)
{
    _label->setSystemFontSize(fontSize);
    _contentDirty = true;
}

float LabelTTF::getFontSize() const
{
    return _label->getSystemFontSize();
}

void LabelTTF::setDimensions(const Size& dimensions)
{
    _label->setDimensions(sideOf(dimensions.width), sideOf(dimensions.height));
    _contentDirty = true;
}

const Size& LabelTTF::getDimensions() const
{
    return _label->getDimensions();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment)
{
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _contentDirty = true;
}

TextHAlignment LabelTTF::getHorizontalAlignment() const
{
    return _label->getHorizontalAlignment();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment)
{
    _label->setAlignment(_label->getHorizontalAlignment(), alignment);
    _contentDirty = true;
}

TextVAlignment LabelTTF::getVerticalAlignment() const
{
    return _label->getVerticalAlignment();
}

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool /*mustUpdateTexture*/)
{
    const float alpha = std::isfinite(shadowOpacity) ? std::clamp(shadowOpacity * 255.0f, 0.0f, 255.0f) : 0.0f;
    _label->enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(alpha)), shadowOffset, truncateToInt(shadowBlur));
    _contentDirty = true;
}

void LabelTTF::disableShadow(bool /*mustUpdateTexture*/)
{
    _label->disableEffect();
    _contentDirty = true;
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool /*mustUpdateTexture*/)
{
    _label->enableOutline(Color4B(strokeColor.r, strokeColor.g, strokeColor.b, 255), truncateToInt(strokeSize));
    _contentDirty = true;
}

void LabelTTF::disableStroke(bool /*mustUpdateTexture*/)
{
    _label->disableEffect();
    _contentDirty = true;
}

void LabelTTF::setFontFillColor(const Color3B& tintColor, bool /*mustUpdateTexture*/)
{
    _label->setTextColor(Color4B(tintColor.r, tintColor.g, tintColor.b, 255));
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition)
{
    _label->setFontDefinition(theDefinition);
    _contentDirty = true;
}

const FontDefinition& LabelTTF::getTextDefinition() const
{
    return _label->getFontDefinition();
}

void LabelTTF::setFlippedX(bool flippedX)
{
    _label->setScaleX(flippedX ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flippedY)
{
    _label->setScaleY(flippedY ? -1.0f : 1.0f);
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc)
{
    _label->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const
{
    return _label->getBlendFunc();
}

std::string LabelTTF::getDescription() const
{
    return StringUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                               _label->getSystemFontName().c_str(), static_cast<double>(_label->getSystemFontSize()),
                               _label->getString().c_str());
}

const Size& LabelTTF::getContentSize() const
{
    const_cast<LabelTTF*>(this)->Node::setContentSize(_label->getContentSize());
    return Node::getContentSize();
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_contentDirty)
    {
        Node::setContentSize(_label->getContentSize());
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

Rect LabelTTF::getBoundingBox() const
{
    return _label->getBoundingBox();
}

} // namespace tesmo
