/*
 * Shows text in a bitmap font through an owned Label. Text set before a font file is named is just
 * stored; naming the file loads the font and sends the stored text on. Each text that reaches the
 * label updates the widget's size at once and raises a flag, and adaptRenderers later fits the
 * label to the widget.
 */
#include "ui/TextBMFont.h"

#include "sprites-text-menus/Label.h"
#include "ui/LabelStretching.h"

namespace tesmo::ui
{

ObjectFactory::TInfo TextBMFont::__Type("TextBMFont", &TextBMFont::createInstance);

namespace
{

constexpr int kLabelRendererZOrder = -1;
constexpr int kLabelRendererTag = -1;

} // namespace

TextBMFont* TextBMFont::create()
{
    auto* text = new TextBMFont();
    if (text->init())
    {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fontFile)
{
    auto* widget = new TextBMFont();
    if (widget->init())
    {
        // With an empty font name this call does nothing, and the text set next is held until a
        // font file arrives.
        widget->setFntFile(fontFile);
        widget->setString(text);
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* TextBMFont::createInstance()
{
    return create();
}

// The label is made with the widget, so that a widget that never ran init still answers every call.
TextBMFont::TextBMFont() : _labelBMFontRenderer(Label::create())
{
    // Paired with the release in the destructor, so the label outlives any removal from the child
    // list.
    _labelBMFontRenderer->retain();
}

TextBMFont::~TextBMFont()
{
    _labelBMFontRenderer->release();
}

std::string TextBMFont::getDescription() const
{
    return "TextBMFont";
}

void TextBMFont::initRenderer()
{
    addProtectedChild(_labelBMFontRenderer, kLabelRendererZOrder, kLabelRendererTag);
}

void TextBMFont::refreshFromLabel()
{
    updateContentSizeWithTextureSize(_labelBMFontRenderer->getContentSize());
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::setFntFile(const std::string& fileName)
{
    if (fileName.empty())
        return;
    _fntFileName = fileName;
    _labelBMFontRenderer->setBMFontFilePath(fileName, Vec2::ZERO);
    // The widget's own colour and opacity are put on the label again after the font has changed.
    _labelBMFontRenderer->setColor(getColor());
    _labelBMFontRenderer->setOpacity(getOpacity());
    // Must be raised before the call below, which would otherwise store the text and return
    // without showing it.
    _fntFileHasInit = true;
    setString(_stringValue);
}

void TextBMFont::setString(const std::string& value)
{
    // Stored before the check, so that setFntFile finds the latest text when the font comes later.
    _stringValue = value;
    if (!_fntFileHasInit)
        return;
    _labelBMFontRenderer->setString(value);
    refreshFromLabel();
}

int TextBMFont::getStringLength() const
{
    // Asks the label, so text still waiting for a font file is not counted, though getString
    // returns it.
    return _labelBMFontRenderer->getStringLength();
}

Node* TextBMFont::getVirtualRenderer()
{
    return _labelBMFontRenderer;
}

Size TextBMFont::getVirtualRendererSize() const
{
    return _labelBMFontRenderer->getContentSize();
}

void TextBMFont::onSizeChanged()
{
    Widget::onSizeChanged();
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::adaptRenderers()
{
    if (!_labelBMFontRendererAdaptDirty)
        return;
    // Both a new text and a new widget size lead here, through the same flag.
    labelBMFontScaleChangedWithSize();
    _labelBMFontRendererAdaptDirty = false;
}

void TextBMFont::labelBMFontScaleChangedWithSize()
{
    stretchLabelToContent(_labelBMFontRenderer, _ignoreSize, _contentSize);
}

Widget* TextBMFont::createCloneInstance()
{
    return TextBMFont::create();
}

void TextBMFont::copySpecialProperties(Widget* model)
{
    auto* text = dynamic_cast<TextBMFont*>(model);
    if (text == nullptr)
        return;
    // A model without a font file passes an empty name, which is ignored; its text is then held
    // here in the same way.
    setFntFile(text->_fntFileName);
    setString(text->_stringValue);
}

bool TextBMFont::isOwnPart(const Node* child) const
{
    return child == _labelBMFontRenderer;
}

} // namespace tesmo::ui
