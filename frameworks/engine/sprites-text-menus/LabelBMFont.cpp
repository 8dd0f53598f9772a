#include "sprites-text-menus/LabelBMFont.h"

#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>

namespace tesmo
{

namespace
{

unsigned int lineWidthOf(float width)
{
    return static_cast<unsigned int>(std::max(truncateToInt(width), 0));
}

} // namespace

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

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    if (!_label->setBMFontFilePath(fntFile, imageOffset))
        return false;
    _fntFile = fntFile;
    _label->setMaxLineWidth(lineWidthOf(width));
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _label->setString(text);
    syncContentSize();
    return true;
}

void LabelBMFont::syncContentSize() const
{
    const_cast<LabelBMFont*>(this)->Node::setContentSize(_label->getContentSize());
}

void LabelBMFont::setString(const std::string& newString)
{
    _label->setString(newString);
    syncContentSize();
}

const std::string& LabelBMFont::getString() const
{
    return _label->getString();
}

void LabelBMFont::setAlignment(TextHAlignment alignment)
{
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    syncContentSize();
}

void LabelBMFont::setWidth(float width)
{
    _label->setMaxLineWidth(lineWidthOf(width));
    syncContentSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    _label->setLineBreakWithoutSpace(breakWithoutSpace);
    syncContentSize();
}

void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset)
{
    if (fntFile != _fntFile)
    {
        _fntFile = fntFile;
        _label->setBMFontFilePath(fntFile, imageOffset);
    }
}

void LabelBMFont::setBlendFunc(const BlendFunc& blendFunc)
{
    _label->setBlendFunc(blendFunc);
}

const BlendFunc& LabelBMFont::getBlendFunc() const
{
    return _label->getBlendFunc();
}

Sprite* LabelBMFont::getLetter(int index)
{
    return _label->getLetter(index);
}

Node* LabelBMFont::getChildByTag(int tag) const
{
    return _label->getLetter(tag);
}

std::string LabelBMFont::getDescription() const
{
    return StringUtils::format("<LabelBMFont | Tag = %d, Label = '%s'>", _tag, _label->getString().c_str());
}

const Size& LabelBMFont::getContentSize() const
{
    syncContentSize();
    return Node::getContentSize();
}

Rect LabelBMFont::getBoundingBox() const
{
    return _label->getBoundingBox();
}

void LabelBMFont::setColor(const Color3B& color)
{
    _label->setColor(color);
}

void LabelBMFont::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    _label->setOpacityModifyRGB(isOpacityModifyRGB);
    for (Node* child : _children)
        child->setOpacityModifyRGB(isOpacityModifyRGB);
}

bool LabelBMFont::isOpacityModifyRGB() const
{
    return _label->isOpacityModifyRGB();
}

} // namespace tesmo
