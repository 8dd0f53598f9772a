/*
 * Shows text through a Label it owns, and keeps the widget's size and the label's layout in step.
 * Calls that change the text, font, area or alignment go straight to the label and then raise two
 * flags instead of measuring. The next size query or adaptRenderers call hands the pending size to
 * the widget, and adaptRenderers then fits the label to that size. Fitting also records the normal
 * scales, which the press handlers start from.
 */
#include "ui/Text.h"

#include "core/NumericConversions.h"
#include "sprites-text-menus/Label.h"
#include "ui/LabelFontName.h"

namespace tesmo::ui
{

ObjectFactory::TInfo Text::__Type("Text", &Text::createInstance);

namespace
{

constexpr int kLabelRendererZOrder = -1;
constexpr int kLabelRendererTag = -1;

} // namespace

Text* Text::create()
{
    // The autorelease pool takes the new object over only once init has succeeded; a failed one is
    // deleted here and the caller gets null. A caller that wants to keep the widget must retain
    // it.
    auto* text = new Text();
    if (text->init())
    {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, int fontSize)
{
    auto* text = new Text();
    if (text->init(textContent, fontName, fontSize))
    {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

Ref* Text::createInstance()
{
    return create();
}

// The label is made with the widget, so that a widget that never ran init still answers every call.
Text::Text() : _labelRenderer(Label::create())
{
    // This reference is the widget's own, apart from the one held by the child list, and the
    // destructor gives it back. The pointer therefore stays valid for the widget's whole life.
    _labelRenderer->retain();
}

Text::~Text()
{
    _labelRenderer->release();
}

bool Text::init()
{
    return Widget::init();
}

bool Text::init(const std::string& textContent, const std::string& fontName, int fontSize)
{
    if (!Widget::init())
        return false;
    setString(textContent);
    setFontName(fontName);
    setFontSize(fontSize);
    return true;
}

std::string Text::getDescription() const
{
    // This differs from the name "Text" under which the type is registered, so the two strings
    // can't stand in for each other.
    return "Label";
}

void Text::initRenderer()
{
    addProtectedChild(_labelRenderer, kLabelRendererZOrder, kLabelRendererTag);
}

Node* Text::getVirtualRenderer()
{
    return _labelRenderer;
}

Size Text::getVirtualRendererSize() const
{
    return _labelRenderer->getContentSize();
}

void Text::refreshFromLabel()
{
    // Nothing is measured here, so several setters in a row cost one layout. Both flags are
    // needed: the size may come out the same while the label still has to be fitted again.
    _labelSizeDirty = true;
    _labelRendererAdaptDirty = true;
}

void Text::takeLabelSize() const
{
    if (!_labelSizeDirty)
        return;
    // Lowered before the update, so that a size query made while the widget changes its size
    // returns at the check above instead of starting over.
    _labelSizeDirty = false;
    // The size queries are const but must store the late size, hence the cast.
    auto* self = const_cast<Text*>(this);
    // A text that keeps its own size does not measure its label: fitting sets the label's area first.
    self->updateContentSizeWithTextureSize(_ignoreSize ? _labelRenderer->getContentSize() : _customSize);
}

const Size& Text::getContentSize() const
{
    takeLabelSize();
    return Widget::getContentSize();
}

Rect Text::getBoundingBox() const
{
    takeLabelSize();
    return Widget::getBoundingBox();
}

// ---- Text and font ----

void Text::setString(const std::string& text)
{
    _labelRenderer->setString(text);
    refreshFromLabel();
}

const std::string& Text::getString() const
{
    return _labelRenderer->getString();
}

int Text::getStringLength() const
{
    return _labelRenderer->getStringLength();
}

void Text::setFontName(const std::string& name)
{
    // The type found here decides how setFontSize passes a size on and whether enableGlow does
    // anything. The font is loaded at the current _fontSize.
    _type = setLabelFontName(_labelRenderer, name, _fontSize) ? Type::TTF : Type::SYSTEM;
    _fontName = name;
    refreshFromLabel();
}

void Text::setFontSize(int size)
{
    if (_type == Type::TTF)
    {
        // Works on a copy of the label's present configuration, so that everything but the size
        // carries over.
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfigOrKeep(config);
    }
    else
    {
        _labelRenderer->setSystemFontSize(static_cast<float>(size));
    }
    _fontSize = size;
    refreshFromLabel();
}

void Text::setTextAreaSize(const Size& size)
{
    _labelRenderer->setDimensions(truncateToUnsigned(size.width), truncateToUnsigned(size.height));
    refreshFromLabel();
}

const Size& Text::getTextAreaSize() const
{
    return _labelRenderer->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    // The label takes both alignments in one call, so the other one is read back and passed along
    // unchanged.
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
    refreshFromLabel();
}

TextHAlignment Text::getTextHorizontalAlignment() const
{
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
    refreshFromLabel();
}

TextVAlignment Text::getTextVerticalAlignment() const
{
    return _labelRenderer->getVerticalAlignment();
}

// ---- Effects ----

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius)
{
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    _labelRenderer->enableOutline(outlineColor, outlineSize);
}

void Text::enableGlow(const Color4B& glowColor)
{
    if (_type == Type::TTF)
        _labelRenderer->enableGlow(glowColor);
}

void Text::disableEffect()
{
    _labelRenderer->disableEffect();
}

// ---- Size, press and flip ----

void Text::onSizeChanged()
{
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
}

void Text::adaptRenderers()
{
    // Must come first: it can change _contentSize, which the fitting below reads directly, and a
    // size change raises the flag tested next.
    takeLabelSize();
    if (!_labelRendererAdaptDirty)
        return;
    labelScaleChangedWithSize();
    _labelRendererAdaptDirty = false;
}

void Text::labelScaleChangedWithSize()
{
    if (_ignoreSize)
    {
        _labelRenderer->setDimensions(0, 0);
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = 1.0f;
        _normalScaleValueY = 1.0f;
    }
    else
    {
        // The area is set before measuring, since the label's size depends on how the text wraps
        // in it. Whole units only: a content size of 100.5 by 40 gives an area of 100 by 40. If
        // the label then measures 100 by 40, scaleX is 1.005 and scaleY is 1, which makes up the
        // fraction cut off.
        _labelRenderer->setDimensions(truncateToUnsigned(_contentSize.width), truncateToUnsigned(_contentSize.height));
        const Size labelSize = _labelRenderer->getContentSize();
        // Keeps the divisions below away from zero. Written as a negated comparison so that NaN is
        // caught too.
        if (!(labelSize.width > 0.0f) || !(labelSize.height > 0.0f))
        {
            _labelRenderer->setScale(1.0f);
            return;
        }
        const float scaleX = _contentSize.width / labelSize.width;
        const float scaleY = _contentSize.height / labelSize.height;
        _labelRenderer->setScaleX(scaleX);
        _labelRenderer->setScaleY(scaleY);
        _normalScaleValueX = scaleX;
        _normalScaleValueY = scaleY;
    }
    _labelRenderer->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
}

void Text::onPressStateChangedToNormal()
{
    if (!_touchScaleChangeEnabled)
        return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::onPressStateChangedToPressed()
{
    if (!_touchScaleChangeEnabled)
        return;
    // The offset is added, not multiplied: a normal scale of 1.0 becomes 1.5 and one of 2.0
    // becomes 2.5. The stored normal scales stay untouched, so the return to normal is exact.
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

// Empty on purpose of the state: a disabled text keeps whatever scale the label had.
void Text::onPressStateChangedToDisabled()
{
}

void Text::updateFlippedX()
{
    _labelRenderer->setScaleX(_flippedX ? -1.0f : 1.0f);
}

void Text::updateFlippedY()
{
    _labelRenderer->setScaleY(_flippedY ? -1.0f : 1.0f);
}

// ---- Clone ----

Widget* Text::createCloneInstance()
{
    return Text::create();
}

void Text::copySpecialProperties(Widget* model)
{
    auto* text = dynamic_cast<Text*>(model);
    if (text == nullptr)
        return;
    // The name goes before the size, because it settles the font type that setFontSize branches
    // on. A model of another class has already been turned away, leaving this widget as it was.
    setFontName(text->_fontName);
    setFontSize(text->_fontSize);
    setString(text->getString());
    setTouchScaleChangeEnabled(text->_touchScaleChangeEnabled);
    setTextHorizontalAlignment(text->getTextHorizontalAlignment());
    setTextVerticalAlignment(text->getTextVerticalAlignment());
    setTextAreaSize(text->getTextAreaSize());
}

bool Text::isOwnPart(const Node* child) const
{
    return child == _labelRenderer;
}

} // namespace tesmo::ui
