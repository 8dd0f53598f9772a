/*
 * Wraps one bitmap-font Label in a node and forwards text, layout and blend calls to it. The text,
 * alignment, width and line-break setters then copy the inner label's content size to the wrapper
 * through syncContentSize, and getContentSize copies it again on reading. forgetChild clears
 * _label once the inner label leaves; from then on the forwarding methods return early or give a
 * default.
 */
#include "sprites-text-menus/LabelBMFont.h"

#include "core/Constants.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>

namespace tesmo
{

namespace
{

// The clamp comes before the cast because a negative int cast to unsigned would become a huge
// width; -5 gives 0.
unsigned int lineWidthOf(float width)
{
    return static_cast<unsigned int>(std::max(truncateToInt(width), 0));
}

} // namespace

// Anchors the inner label at its lower left corner so that it shares the wrapper's origin, while
// the wrapper itself is anchored at its centre. Opacity reaches the label by cascading.
LabelBMFont::LabelBMFont()
{
    _label = Label::create();
    _label->setAnchorPoint(Vec2::ZERO);
    Node::addChild(_label);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
}

LabelBMFont* LabelBMFont::create()
{
    auto* label = new LabelBMFont();
    label->autorelease();
    return label;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    auto* label = new LabelBMFont();
    if (!label->initWithString(text, fntFile, width, alignment, imageOffset))
    {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

// The font is loaded first, so when that fails the text, width, alignment and stored path stay as
// they were. The vertical alignment is read back from the label because both alignments are set in
// one call.
bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    if (_label == nullptr)
        return false;
    if (!_label->setBMFontFilePath(fntFile, imageOffset))
        return false;
    _fntFile = fntFile;
    _label->setMaxLineWidth(lineWidthOf(width));
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _label->setString(text);
    syncContentSize();
    return true;
}

// Const so that getContentSize can call it, hence the cast. The stored size is a copy of the inner
// label's.
void LabelBMFont::syncContentSize() const
{
    if (_label == nullptr)
        return;
    const_cast<LabelBMFont*>(this)->Node::setContentSize(_label->getContentSize());
}

void LabelBMFont::setString(const std::string& newString)
{
    if (_label == nullptr)
        return;
    _label->setString(newString);
    syncContentSize();
}

const std::string& LabelBMFont::getString() const
{
    if (_label == nullptr)
        return STD_STRING_EMPTY;
    return _label->getString();
}

void LabelBMFont::setAlignment(TextHAlignment alignment)
{
    if (_label == nullptr)
        return;
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    syncContentSize();
}

void LabelBMFont::setWidth(float width)
{
    if (_label == nullptr)
        return;
    _label->setMaxLineWidth(lineWidthOf(width));
    syncContentSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (_label == nullptr)
        return;
    _label->setLineBreakWithoutSpace(breakWithoutSpace);
    syncContentSize();
}

void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset)
{
    if (fntFile != _fntFile)
    {
        _fntFile = fntFile;
        if (_label != nullptr)
            _label->setBMFontFilePath(fntFile, imageOffset);
    }
}

void LabelBMFont::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_label == nullptr)
        return;
    _label->setBlendFunc(blendFunc);
}

const BlendFunc& LabelBMFont::getBlendFunc() const
{
    if (_label == nullptr)
        return BlendFunc::ALPHA_PREMULTIPLIED;
    return _label->getBlendFunc();
}

Sprite* LabelBMFont::getLetter(int index)
{
    if (_label == nullptr)
        return nullptr;
    return _label->getLetter(index);
}

Node* LabelBMFont::getChildByTag(int tag) const
{
    if (_label == nullptr)
        return nullptr;
    return _label->getLetter(tag);
}

std::string LabelBMFont::getDescription() const
{
    return StringUtils::format("<LabelBMFont | Tag = %d, Label = '%s'>", _tag, getString().c_str());
}

// Copies on each read, so changes made directly through getLabel() or by setFntFile, which does no
// copy itself, are seen here too.
const Size& LabelBMFont::getContentSize() const
{
    syncContentSize();
    return Node::getContentSize();
}

// The size is zeroed here because syncContentSize does nothing once _label is null and would leave
// the last size standing.
void LabelBMFont::forgetChild(Node* child)
{
    if (child != _label)
        return;
    _label = nullptr;
    Node::setContentSize(Size::ZERO);
}

Rect LabelBMFont::getBoundingBox() const
{
    if (_label == nullptr)
        return Node::getBoundingBox();
    return _label->getBoundingBox();
}

// Set on the inner label directly: the constructor turns on cascading for opacity only.
void LabelBMFont::setColor(const Color3B& color)
{
    if (_label == nullptr)
        return;
    _label->setColor(color);
}

// Passes the flag to each child, so no null check on _label is needed.
void LabelBMFont::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    for (Node* child : _children)
        child->setOpacityModifyRGB(isOpacityModifyRGB);
}

bool LabelBMFont::isOpacityModifyRGB() const
{
    if (_label == nullptr)
        return Node::isOpacityModifyRGB();
    return _label->isOpacityModifyRGB();
}

} // namespace tesmo
