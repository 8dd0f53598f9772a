/*
 * Wraps one system-font Label in a node and forwards text, font, alignment and effect calls to it.
 * Setters that can change the text's measurements set _contentDirty, and visit then copies the
 * inner label's content size once before drawing; getContentSize copies it at once for callers
 * that cannot wait for a visit. forgetChild clears _label when the inner label leaves, after which
 * setters do nothing and getters give defaults.
 */
#include "sprites-text-menus/LabelTTF.h"

#include "core/Constants.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "sprites-text-menus/Label.h"

#include <algorithm>
#include <cmath>

namespace tesmo
{

namespace
{

// One side of the text box. Negative lengths become 0 before the cast, which would otherwise turn
// them into huge unsigned values.
unsigned int sideOf(float length)
{
    return static_cast<unsigned int>(std::max(truncateToInt(length), 0));
}

// getTextDefinition returns a reference, so its fallback must outlive the call; the static is
// built on first use and shared by all wrappers.
const FontDefinition& blankDefinition()
{
    static const FontDefinition blank;
    return blank;
}

} // namespace

// The inner label's lower left corner sits on the wrapper's origin, while the wrapper is anchored
// at its centre. Both colour and opacity cascade, so tinting the wrapper tints the text.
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

// The result of initWithString can be ignored: it fails only without an inner label, and the
// constructor has just made one.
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

// Applies all settings to the inner label and marks the size dirty once; the copy waits for the
// next visit or getContentSize. Returns false, changing nothing, once the inner label has left.
bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (_label == nullptr)
        return false;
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
    if (_label == nullptr)
        return false;
    _label->setFontDefinition(textDefinition);
    _label->setString(text);
    _contentDirty = true;
    return true;
}

void LabelTTF::setString(const std::string& text)
{
    if (_label == nullptr)
        return;
    _label->setString(text);
    _contentDirty = true;
}

const std::string& LabelTTF::getString() const
{
    if (_label == nullptr)
        return STD_STRING_EMPTY;
    return _label->getString();
}

void LabelTTF::setFontName(const std::string& fontName)
{
    if (_label == nullptr)
        return;
    _label->setSystemFontName(fontName);
    _contentDirty = true;
}

const std::string& LabelTTF::getFontName() const
{
    if (_label == nullptr)
        return STD_STRING_EMPTY;
    return _label->getSystemFontName();
}

void LabelTTF::setFontSize(float fontSize)
{
    if (_label == nullptr)
        return;
    _label->setSystemFontSize(fontSize);
    _contentDirty = true;
}

float LabelTTF::getFontSize() const
{
    if (_label == nullptr)
        return 0.0f;
    return _label->getSystemFontSize();
}

void LabelTTF::setDimensions(const Size& dimensions)
{
    if (_label == nullptr)
        return;
    _label->setDimensions(sideOf(dimensions.width), sideOf(dimensions.height));
    _contentDirty = true;
}

const Size& LabelTTF::getDimensions() const
{
    if (_label == nullptr)
        return Size::ZERO;
    return _label->getDimensions();
}

// The label takes both alignments in one call, so the vertical one is read back and passed along
// unchanged; setVerticalAlignment does the reverse.
void LabelTTF::setHorizontalAlignment(TextHAlignment alignment)
{
    if (_label == nullptr)
        return;
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _contentDirty = true;
}

// Without an inner label this gives CENTER, the same value that create and initWithString take by
// default.
TextHAlignment LabelTTF::getHorizontalAlignment() const
{
    if (_label == nullptr)
        return TextHAlignment::CENTER;
    return _label->getHorizontalAlignment();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment)
{
    if (_label == nullptr)
        return;
    _label->setAlignment(_label->getHorizontalAlignment(), alignment);
    _contentDirty = true;
}

TextVAlignment LabelTTF::getVerticalAlignment() const
{
    if (_label == nullptr)
        return TextVAlignment::TOP;
    return _label->getVerticalAlignment();
}

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool /*mustUpdateTexture*/)
{
    if (_label == nullptr)
        return;
    // Maps an opacity of 0 to 1 onto a black shadow's alpha of 0 to 255: 0.5 gives 127.5, cut to
    // 127, and 2.0 gives 255. NaN would pass through the clamp and have no defined conversion to
    // uint8_t, so non-finite values give a fully transparent shadow.
    const float alpha = std::isfinite(shadowOpacity) ? std::clamp(shadowOpacity * 255.0f, 0.0f, 255.0f) : 0.0f;
    _label->enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(alpha)), shadowOffset, truncateToInt(shadowBlur));
    _contentDirty = true;
}

void LabelTTF::disableShadow(bool /*mustUpdateTexture*/)
{
    if (_label == nullptr)
        return;
    _label->disableEffect();
    _contentDirty = true;
}

// The stroke is opaque whatever the colour, and its size is cut to whole units: 1.8 becomes 1.
void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool /*mustUpdateTexture*/)
{
    if (_label == nullptr)
        return;
    _label->enableOutline(Color4B(strokeColor.r, strokeColor.g, strokeColor.b, 255), truncateToInt(strokeSize));
    _contentDirty = true;
}

void LabelTTF::disableStroke(bool /*mustUpdateTexture*/)
{
    if (_label == nullptr)
        return;
    _label->disableEffect();
    _contentDirty = true;
}

// Leaves _contentDirty alone, since a colour does not alter the text's measurements.
void LabelTTF::setFontFillColor(const Color3B& tintColor, bool /*mustUpdateTexture*/)
{
    if (_label == nullptr)
        return;
    _label->setTextColor(Color4B(tintColor.r, tintColor.g, tintColor.b, 255));
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition)
{
    if (_label == nullptr)
        return;
    _label->setFontDefinition(theDefinition);
    _contentDirty = true;
}

const FontDefinition& LabelTTF::getTextDefinition() const
{
    if (_label == nullptr)
        return blankDefinition();
    return _label->getFontDefinition();
}

void LabelTTF::setFlippedX(bool flippedX)
{
    if (_label == nullptr)
        return;
    _label->setScaleX(flippedX ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flippedY)
{
    if (_label == nullptr)
        return;
    _label->setScaleY(flippedY ? -1.0f : 1.0f);
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_label == nullptr)
        return;
    _label->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const
{
    if (_label == nullptr)
        return BlendFunc::ALPHA_PREMULTIPLIED;
    return _label->getBlendFunc();
}

// Built from the wrapper's own getters, so it also works without an inner label, printing an empty
// name, size 0 and an empty text.
std::string LabelTTF::getDescription() const
{
    return StringUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>", getFontName().c_str(),
                               static_cast<double>(getFontSize()), getString().c_str());
}

// Copies the size whether or not it is dirty and leaves _contentDirty as it is, so a later visit
// may copy the same size again. The cast is needed because a const getter updates the stored size.
const Size& LabelTTF::getContentSize() const
{
    if (_label != nullptr)
        const_cast<LabelTTF*>(this)->Node::setContentSize(_label->getContentSize());
    return Node::getContentSize();
}

// The size is copied before Node::visit so that the traversal starts from the current one. The
// flag stays set if the inner label is gone.
void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_contentDirty && _label != nullptr)
    {
        Node::setContentSize(_label->getContentSize());
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

// Children other than the inner label are ignored. The size is zeroed here because visit and
// getContentSize stop copying once _label is null.
void LabelTTF::forgetChild(Node* child)
{
    if (child != _label)
        return;
    _label = nullptr;
    Node::setContentSize(Size::ZERO);
}

Rect LabelTTF::getBoundingBox() const
{
    if (_label == nullptr)
        return Node::getBoundingBox();
    return _label->getBoundingBox();
}

} // namespace tesmo
