#include "ui/RichText.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelTextFormatter.h"
#include "sprites-text-menus/Sprite.h"
#include "ui/RichElementCustomNode.h"
#include "ui/RichElementImage.h"
#include "ui/RichElementText.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tesmo::ui
{

namespace
{

// Bytes of the character that starts at `at`, from its lead byte alone, but
// never past the end: text from servers need not be valid UTF-8.
size_t characterLength(const std::string& text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return std::min(length, text.size() - at);
}

// Holds the node and every node above it until the frame's pool drains: their visits are still
// under way while a handler that runs inside one may drop any of them from its only holder.
void holdWithAncestorsUntilFrameEnds(Node* node)
{
    for (; node != nullptr; node = node->getParent())
    {
        node->retain();
        node->autorelease();
    }
}

// Wide characters count twice in the estimate of where a row is full.
long characterUnits(const std::string& text, size_t at)
{
    return static_cast<unsigned char>(text[at]) >= 0xC0 ? 2 : 1;
}

long textUnits(const std::string& text)
{
    long units = 0;
    for (size_t at = 0; at < text.size(); at += characterLength(text, at))
        units += characterUnits(text, at);
    return units;
}

// Bytes of the text that are estimated to fit in `space`, the text being `width` wide and
// `units` long: whole characters whose units stay below the budget. `cutUnits` gets their units.
size_t estimatedCut(const std::string& text, long units, float width, float space, long& cutUnits)
{
    cutUnits = 0;
    long budget = 0;
    if (width > 0.0f && space > 0.0f)
        budget = static_cast<long>(space / width * static_cast<float>(units));
    if (budget < 1)
        return 0;
    size_t cut = 0;
    while (cut < text.size())
    {
        const long characterCost = characterUnits(text, cut);
        if (budget - characterCost <= 0)
            break;
        budget -= characterCost;
        cutUnits += characterCost;
        cut += characterLength(text, cut);
    }
    return cut;
}

// The width of each suffix of `text` by the byte it starts at, from the label that measured all
// of it, so that the rows after the first need no label of everything left. Empty when the
// renderer is no label that can tell them.
std::vector<float> suffixWidthsByByte(Node* measured, const std::string& text)
{
    auto* label = dynamic_cast<Label*>(measured);
    if (label == nullptr || label->getString() != text)
        return {};
    const std::vector<float> byUnit = LabelTextFormatter::suffixWidths(label);
    if (byUnit.empty())
        return {};
    std::vector<float> byByte(text.size() + 1, 0.0f);
    size_t unit = 0;
    for (size_t at = 0; at < text.size(); at += characterLength(text, at))
    {
        if (unit + 1 >= byUnit.size())
            return {};
        byByte[at] = byUnit[unit];
        // Characters past the basic plane take two UTF-16 units.
        unit += characterLength(text, at) == 4 ? 2 : 1;
    }
    if (unit + 1 != byUnit.size())
        return {};
    return byByte;
}

void styleRenderer(Node* renderer, const RichElement* element)
{
    renderer->setColor(element->getColor());
    renderer->setOpacity(element->getOpacity());
}

} // namespace

RichText* RichText::create()
{
    auto* richText = new RichText();
    if (richText->init())
    {
        richText->autorelease();
        return richText;
    }
    delete richText;
    return nullptr;
}

// Its elements are held outside its children, so while a rich text lives a child added
// anywhere may hold its parent through one.
RichText::RichText()
{
    StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

RichText::~RichText()
{
    StrongHolds::noteHeldOutsideChildren(this, nullptr);
    dropRows();
    if (_elementRenderersContainer != nullptr)
        _elementRenderersContainer->release();
}

bool RichText::init()
{
    return Widget::init();
}

std::string RichText::getDescription() const
{
    return "RichText";
}

void RichText::initRenderer()
{
    // Held as well as parented: a script may remove the protected children.
    _elementRenderersContainer = Node::create();
    _elementRenderersContainer->retain();
    _elementRenderersContainer->setAnchorPoint(Vec2(0.5f, 0.5f));
    _elementRenderersContainer->setCascadeOpacityEnabled(true);
    addProtectedChild(_elementRenderersContainer, 0, -1);
}

// ---- Elements ----

void RichText::insertElement(RichElement* element, int index)
{
    if (element == nullptr)
    {
        log("RichText: no element to insert");
        return;
    }
    if (index < 0 || static_cast<size_t>(index) > _richElements.size())
    {
        log("RichText: insert index %d outside 0 to %zu", index, _richElements.size());
        return;
    }
    if (refusesAsOwnHolder(element))
        return;
    _richElements.insert(static_cast<size_t>(index), element);
    element->markLinked();
    _formatTextDirty = true;
}

void RichText::pushBackElement(RichElement* element)
{
    if (element == nullptr)
    {
        log("RichText: no element to append");
        return;
    }
    if (refusesAsOwnHolder(element))
        return;
    _richElements.pushBack(element);
    element->markLinked();
    _formatTextDirty = true;
}

bool RichText::refusesAsOwnHolder(const RichElement* element) const
{
    // Such an element would hold this text through its node, a loop that nothing ever frees; the
    // node could not be shown inside the text either.
    const auto* custom = dynamic_cast<const RichElementCustomNode*>(element);
    const Node* customNode = custom != nullptr ? custom->getCustomNode() : nullptr;
    if (customNode == nullptr || !StrongHolds::holds(customNode, this))
        return false;
    log("RichText: an element's custom node is or holds the text itself; not added");
    return true;
}

const bool RichText::s_holdsNamed = StrongHolds::addHolderKind(&RichText::appendHeld);

void RichText::appendHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* text = dynamic_cast<const RichText*>(holder))
        held.insert(held.end(), text->_richElements.begin(), text->_richElements.end());
    else if (const auto* custom = dynamic_cast<const RichElementCustomNode*>(holder))
        held.push_back(custom->getCustomNode());
}

void RichText::removeElement(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= _richElements.size())
    {
        log("RichText: no element at index %d of %zu", index, _richElements.size());
        return;
    }
    _richElements.erase(static_cast<size_t>(index));
    _formatTextDirty = true;
}

void RichText::removeElement(RichElement* element)
{
    if (element == nullptr)
        return;
    _richElements.eraseObject(element);
    _formatTextDirty = true;
}

// ---- Widget overrides ----

void RichText::setAnchorPoint(const Vec2& anchorPoint)
{
    Widget::setAnchorPoint(anchorPoint);
    if (_elementRenderersContainer != nullptr)
        _elementRenderersContainer->setAnchorPoint(anchorPoint);
}

void RichText::ignoreContentAdaptWithSize(bool ignore)
{
    if (_ignoreSize == ignore)
        return;
    _formatTextDirty = true;
    Widget::ignoreContentAdaptWithSize(ignore);
}

Size RichText::getVirtualRendererSize() const
{
    return _elementRenderersContainer != nullptr ? _elementRenderersContainer->getContentSize() : Size::ZERO;
}

void RichText::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_enabled)
        return;
    // Formatting takes the custom elements' nodes out and puts them back: their handlers may
    // drop this text, or a node above it, from its only holder while it is drawn.
    if (_formatTextDirty)
        holdWithAncestorsUntilFrameEnds(this);
    formatText();
    Widget::visit(renderer, parentTransform, parentFlags);
}

Size RichText::getRealSize()
{
    if (_enabled)
        formatText();
    return _realSize;
}

// ---- Formatting ----

void RichText::formatText()
{
    // An object made by "new" has no container and nothing to lay out in.
    if (!_formatTextDirty || _elementRenderersContainer == nullptr)
        return;
    _elementRenderersContainer->removeAllChildren();
    dropRows();
    addNewLine();
    if (_ignoreSize)
        formatInOneRow();
    else
        formatInRows();
    formarRenderers();
    _formatTextDirty = false;
}

Node* RichText::makeTextRenderer(const std::string& text, const std::string& fontName, float fontSize)
{
    if (FileUtils::getInstance()->isFileExist(fontName))
        return Label::createWithTTF(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    return Label::createWithSystemFont(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT,
                                       TextVAlignment::TOP);
}

Node* RichText::makeImageRenderer(const std::string& filePath)
{
    return Sprite::create(filePath);
}

Node* RichText::customRenderer(RichElement* element) const
{
    // A script's plain RichElement claims any type: only the class counts.
    auto* custom = dynamic_cast<RichElementCustomNode*>(element);
    Node* node = custom != nullptr ? custom->getCustomNode() : nullptr;
    if (node == nullptr)
    {
        log("RichText: custom element %d has no node", element->getTag());
        return nullptr;
    }
    if (node->getParent() != nullptr || isQueued(node))
    {
        log("RichText: the node of custom element %d is shown elsewhere", element->getTag());
        return nullptr;
    }
    return node;
}

void RichText::formatInOneRow()
{
    for (RichElement* element : _richElements)
    {
        Node* renderer = nullptr;
        switch (element->getType())
        {
        case RichElement::Type::TEXT:
            if (auto* text = dynamic_cast<RichElementText*>(element))
                renderer = makeTextRenderer(text->getText(), text->getFontName(), text->getFontSize());
            break;
        case RichElement::Type::IMAGE:
            if (auto* image = dynamic_cast<RichElementImage*>(element))
                renderer = makeImageRenderer(image->getFilePath());
            break;
        case RichElement::Type::CUSTOM:
            renderer = customRenderer(element);
            break;
        }
        if (renderer == nullptr)
        {
            log("RichText: element %d skipped, nothing can show it", element->getTag());
            continue;
        }
        styleRenderer(renderer, element);
        appendToRow(renderer);
    }
}

void RichText::formatInRows()
{
    for (RichElement* element : _richElements)
    {
        switch (element->getType())
        {
        case RichElement::Type::TEXT:
            if (auto* text = dynamic_cast<RichElementText*>(element))
                handleTextRenderer(text->getText(), text->getFontName(), text->getFontSize(), text->getColor(),
                                   text->getOpacity());
            else
                log("RichText: element %d skipped, it is no text element", element->getTag());
            break;
        case RichElement::Type::IMAGE:
            if (auto* image = dynamic_cast<RichElementImage*>(element); image == nullptr)
                log("RichText: element %d skipped, it is no image element", element->getTag());
            else if (Node* sprite = makeImageRenderer(image->getFilePath()))
                handleCustomRenderer(sprite);
            else
                log("RichText: image element %d skipped, its file does not load", element->getTag());
            break;
        case RichElement::Type::CUSTOM:
            if (Node* node = customRenderer(element))
                handleCustomRenderer(node);
            break;
        }
    }
}

void RichText::handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                                  const Color3B& color, uint8_t opacity)
{
    // A line feed inside a text ends its row there, as one at its end does: each line, with its
    // line feed, goes on as a text of its own, and a blank line is a lone line feed.
    size_t start = 0;
    while (start < text.size())
    {
        const size_t lineFeed = text.find('\n', start);
        const size_t end = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
        handleTextLine(text.substr(start, end - start), fontName, fontSize, color, opacity);
        start = end;
    }
}

void RichText::handleTextLine(const std::string& text, const std::string& fontName, float fontSize,
                              const Color3B& color, uint8_t opacity)
{
    std::string rest = text;
    long restUnits = textUnits(rest);
    int rowsAfter = 0;
    bool restIsNew = true;
    // Once the text needs cutting: the widths of what can be left of it, by the byte where
    // that starts in the text first measured, and how many of its bytes the rows took so far.
    std::vector<float> suffixWidths;
    size_t taken = 0;
    while (!rest.empty())
    {
        // A trailing line feed ends the row; a lone one is shown as it is.
        if (restIsNew && rest.back() == '\n')
        {
            ++rowsAfter;
            if (rest.size() > 1)
            {
                rest.pop_back();
                --restUnits;
            }
        }
        // Line feeds dropped from the end change no label's width.
        Node* measured = nullptr;
        float width = 0.0f;
        if (suffixWidths.empty())
        {
            measured = makeTextRenderer(rest, fontName, fontSize);
            if (measured == nullptr)
            {
                log("RichText: text in font \"%s\" skipped, no label can show it", fontName.c_str());
                return;
            }
            width = measured->getContentSize().width;
        }
        else
        {
            width = suffixWidths[taken];
        }
        if (width <= _leftSpaceWidth)
        {
            if (measured == nullptr)
                measured = makeTextRenderer(rest, fontName, fontSize);
            if (measured == nullptr)
            {
                log("RichText: text in font \"%s\" skipped, no label can show it", fontName.c_str());
                return;
            }
            _leftSpaceWidth -= width;
            measured->setColor(color);
            measured->setOpacity(opacity);
            appendToRow(measured);
            break;
        }
        if (measured != nullptr && taken == 0)
            suffixWidths = suffixWidthsByByte(measured, rest);
        long cutUnits = 0;
        size_t cut = estimatedCut(rest, restUnits, width, _leftSpaceWidth, cutUnits);
        // An empty row takes at least one character, or a narrow width would never end.
        if (cut == 0 && _elementRows.back().empty())
        {
            cut = characterLength(rest, 0);
            cutUnits = characterUnits(rest, 0);
        }
        if (cut > 0)
        {
            Node* firstPart = makeTextRenderer(rest.substr(0, cut), fontName, fontSize);
            if (firstPart != nullptr)
            {
                firstPart->setColor(color);
                firstPart->setOpacity(opacity);
                appendToRow(firstPart);
            }
            rest.erase(0, cut);
            restUnits -= cutUnits;
            taken += cut;
        }
        restIsNew = cut > 0;
        addNewLine();
    }
    for (; rowsAfter > 0; --rowsAfter)
        addNewLine();
}

void RichText::handleCustomRenderer(Node* renderer)
{
    const float width = renderer->getContentSize().width;
    _leftSpaceWidth -= width;
    if (_leftSpaceWidth < 0.0f)
    {
        addNewLine();
        appendToRow(renderer);
        _leftSpaceWidth -= width;
    }
    else
    {
        appendToRow(renderer);
    }
}

void RichText::addNewLine()
{
    _leftSpaceWidth = _customSize.width;
    _elementRows.emplace_back();
}

void RichText::appendToRow(Node* renderer)
{
    renderer->retain();
    _elementRows.back().push_back(renderer);
}

bool RichText::isQueued(const Node* renderer) const
{
    return std::any_of(_elementRows.begin(), _elementRows.end(), [renderer](const Row& row)
                       { return std::find(row.begin(), row.end(), renderer) != row.end(); });
}

void RichText::dropRows()
{
    for (Row& row : _elementRows)
    {
        for (Node* renderer : row)
            renderer->release();
    }
    _elementRows.clear();
}

// ---- Placing ----

void RichText::formarRenderers()
{
    // Placed with the container's cascades off and cascaded once after: each add would otherwise
    // cascade over every renderer placed before it.
    const bool cascadesOpacity = _elementRenderersContainer->isCascadeOpacityEnabled();
    const bool cascadesColor = _elementRenderersContainer->isCascadeColorEnabled();
    _elementRenderersContainer->setCascadeOpacityEnabled(false);
    _elementRenderersContainer->setCascadeColorEnabled(false);
    if (_ignoreSize)
        placeOneRow();
    else
        placeRows();
    _elementRenderersContainer->setCascadeOpacityEnabled(cascadesOpacity);
    _elementRenderersContainer->setCascadeColorEnabled(cascadesColor);
    dropRows();
    const Size containerSize = _elementRenderersContainer->getContentSize();
    updateContentSizeWithTextureSize(_ignoreSize ? containerSize : _customSize);
    _elementRenderersContainer->setPosition(
        Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

void RichText::placeOneRow()
{
    float x = 0.0f;
    float height = 0.0f;
    for (Node* renderer : _elementRows.front())
    {
        renderer->setAnchorPoint(Vec2::ZERO);
        renderer->setPosition(Vec2(x, 0.0f));
        _elementRenderersContainer->addChild(renderer, 1);
        const Size size = renderer->getContentSize();
        x += size.width;
        height = std::max(height, size.height);
    }
    _elementRenderersContainer->setContentSize(Size(x, height));
    _realSize = _elementRenderersContainer->getContentSize();
}

void RichText::placeRows()
{
    float y = _customSize.height;
    float widest = 0.0f;
    float rowsHeight = 0.0f;
    for (const Row& row : _elementRows)
    {
        float rowHeight = 0.0f;
        for (const Node* renderer : row)
            rowHeight = std::max(rowHeight, renderer->getContentSize().height);
        y -= _verticalSpace + rowHeight;
        rowsHeight += _verticalSpace + rowHeight;
        float x = 0.0f;
        for (Node* renderer : row)
        {
            renderer->setAnchorPoint(Vec2::ZERO);
            renderer->setPosition(Vec2(x, y));
            _elementRenderersContainer->addChild(renderer, 1);
            x += renderer->getContentSize().width;
        }
        widest = std::max(widest, x);
    }
    _elementRenderersContainer->setContentSize(_contentSize);
    _realSize = Size(widest, rowsHeight);
}

bool RichText::isOwnPart(const Node* child) const
{
    return child == _elementRenderersContainer;
}

} // namespace tesmo::ui
