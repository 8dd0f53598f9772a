/*
 * Draws a string from a character-map image through an owned Label. A change of map or text goes
 * to the label, whose new size is handed to the widget at once, and a flag asks for a new fit. The
 * next adaptRenderers call does that fitting through a helper shared with the bitmap-font widget.
 * The map's settings are also kept as given, so that a clone can be built from them.
 */
#include "ui/TextAtlas.h"

#include "sprites-text-menus/Label.h"
#include "ui/LabelStretching.h"

namespace tesmo::ui
{

ObjectFactory::TInfo TextAtlas::__Type("TextAtlas", &TextAtlas::createInstance);

namespace
{

constexpr int kLabelRendererZOrder = -1;
constexpr int kLabelRendererTag = -1;

// The first byte as a signed char: a map may start past 127, which the label then takes as given.
int firstCharacterOf(const std::string& startCharMap)
{
    // Only the first byte counts: "0" gives 48, and a string starting with byte 200 gives -56.
    return startCharMap.empty() ? 0 : static_cast<int>(static_cast<signed char>(startCharMap[0]));
}

} // namespace

TextAtlas* TextAtlas::create()
{
    auto* atlas = new TextAtlas();
    if (atlas->init())
    {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap)
{
    auto* atlas = new TextAtlas();
    // Properties are applied after init has succeeded, so a widget that failed is deleted without
    // loading a map.
    if (atlas->init())
    {
        atlas->autorelease();
        atlas->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
        return atlas;
    }
    delete atlas;
    return nullptr;
}

Ref* TextAtlas::createInstance()
{
    return create();
}

// The label is made with the widget, so that a widget that never ran init still answers every call.
TextAtlas::TextAtlas() : _labelAtlasRenderer(Label::create())
{
    // Held for the widget's whole life and given back in the destructor, whatever the child list
    // does with its own reference.
    _labelAtlasRenderer->retain();
}

TextAtlas::~TextAtlas()
{
    _labelAtlasRenderer->release();
}

std::string TextAtlas::getDescription() const
{
    return "TextAtlas";
}

void TextAtlas::initRenderer()
{
    _labelAtlasRenderer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addProtectedChild(_labelAtlasRenderer, kLabelRendererZOrder, kLabelRendererTag);
}

void TextAtlas::refreshFromLabel()
{
    // The flag is raised even if the size comes out unchanged, since other text of the same size
    // still needs its label fitted.
    updateContentSizeWithTextureSize(_labelAtlasRenderer->getContentSize());
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap)
{
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // The map and the text must both be in place before refreshFromLabel, which measures the label
    // straight away.
    _labelAtlasRenderer->setCharMap(charMapFile, itemWidth, itemHeight, firstCharacterOf(startCharMap));
    _labelAtlasRenderer->setString(stringValue);
    refreshFromLabel();
}

void TextAtlas::setString(const std::string& value)
{
    // The copy kept here is what copySpecialProperties reads, so it has to change together with
    // the label's text.
    _stringValue = value;
    _labelAtlasRenderer->setString(value);
    refreshFromLabel();
}

const std::string& TextAtlas::getString() const
{
    return _labelAtlasRenderer->getString();
}

int TextAtlas::getStringLength() const
{
    return _labelAtlasRenderer->getStringLength();
}

Node* TextAtlas::getVirtualRenderer()
{
    return _labelAtlasRenderer;
}

Size TextAtlas::getVirtualRendererSize() const
{
    return _labelAtlasRenderer->getContentSize();
}

void TextAtlas::onSizeChanged()
{
    Widget::onSizeChanged();
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::adaptRenderers()
{
    if (!_labelAtlasRendererAdaptDirty)
        return;
    // Fits by the present _contentSize; the flag is lowered afterwards, so calls with nothing
    // changed cost one test.
    labelAtlasScaleChangedWithSize();
    _labelAtlasRendererAdaptDirty = false;
}

void TextAtlas::labelAtlasScaleChangedWithSize()
{
    stretchLabelToContent(_labelAtlasRenderer, _ignoreSize, _contentSize);
}

Widget* TextAtlas::createCloneInstance()
{
    return TextAtlas::create();
}

void TextAtlas::copySpecialProperties(Widget* model)
{
    auto* atlas = dynamic_cast<TextAtlas*>(model);
    if (atlas == nullptr)
        return;
    // One call with the stored arguments rebuilds map, text and size together. A model of another
    // class leaves this widget unchanged.
    setProperty(atlas->_stringValue, atlas->_charMapFileName, atlas->_itemWidth, atlas->_itemHeight,
                atlas->_startCharMap);
}

bool TextAtlas::isOwnPart(const Node* child) const
{
    return child == _labelAtlasRenderer;
}

} // namespace tesmo::ui
