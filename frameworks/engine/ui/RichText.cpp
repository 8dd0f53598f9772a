#include "ui/RichText.h"

#include "actions/StrongHolds.h"
#include "core/FiniteSetting.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/Label.h"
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

// The byte each character of the line starts at and, last, the line's length.
std::vector<size_t> characterStarts(const std::string& line)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at < line.size(); at += characterLength(line, at))
        starts.push_back(at);
    starts.push_back(line.size());
    return starts;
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

void RichText::setVerticalSpace(float space)
{
    if (acceptedAsFinite({space}, "RichText", "a vertical space"))
        _verticalSpace = space;
}

void RichText::setAnchorPoint(const Vec2& anchorPoint)
{
    if (!acceptedAsFinite({anchorPoint.x, anchorPoint.y}, "RichText", "an anchor point"))
        return;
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
    for (size_t index = 0; index < _richElements.size(); ++index)
    {
        RichElement* element = _richElements.at(index);
        Node* renderer = nullptr;
        switch (element->getType())
        {
        case RichElement::Type::TEXT:
            if (auto* text = dynamic_cast<RichElementText*>(element))
            {
                handleTextRenderer(*text, index);
                continue;
            }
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
    for (size_t index = 0; index < _richElements.size(); ++index)
    {
        RichElement* element = _richElements.at(index);
        switch (element->getType())
        {
        case RichElement::Type::TEXT:
            if (auto* text = dynamic_cast<RichElementText*>(element))
                handleTextRenderer(*text, index);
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

void RichText::handleTextRenderer(const RichElementText& element, size_t index)
{
    // Each line goes on in the row the one before it ended; its line feed ends that row. A carriage
    // return before a line feed belongs to the line's end, even when the two are split between elements.
    std::string text = StringUtils::joinCarriageReturnLineFeeds(element.getText());
    if (!text.empty() && text.back() == '\r' && lineFeedFollows(index))
        text.pop_back();
    size_t start = 0;
    while (start < text.size())
    {
        const size_t lineFeed = text.find('\n', start);
        const size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
        const bool shown = (end == start || handleTextLine(text.substr(start, end - start), element)) &&
                           (lineFeed == std::string::npos || endRowWithLineFeed(element));
        if (!shown)
        {
            log("RichText: text in font \"%s\" skipped, no label can show it", element.getFontName().c_str());
            return;
        }
        start = end + 1;
    }
}

bool RichText::lineFeedFollows(size_t index) const
{
    for (size_t next = index + 1; next < _richElements.size(); ++next)
    {
        const auto* text = dynamic_cast<const RichElementText*>(_richElements.at(next));
        if (text == nullptr || !text->getText().empty())
            return text != nullptr && text->getText().front() == '\n';
    }
    return false;
}

bool RichText::endRowWithLineFeed(const RichElementText& element)
{
    Row& row = _elementRows.back();
    if (row.renderers.empty())
    {
        // A space: one line of the font high, and every font shows it, as no font shows a line feed alone.
        const Node* line = makeTextRenderer(" ", element.getFontName(), element.getFontSize());
        if (line == nullptr)
            return false;
        row.blankLineHeight = line->getContentSize().height;
    }
    addNewLine();
    return true;
}

Node* RichText::makeStyledText(const std::string& text, const RichElementText& element)
{
    Node* label = makeTextRenderer(text, element.getFontName(), element.getFontSize());
    if (label != nullptr)
        styleRenderer(label, &element);
    return label;
}

bool RichText::handleTextLine(const std::string& line, const RichElementText& element)
{
    if (_ignoreSize)
    {
        Node* label = makeStyledText(line, element);
        if (label != nullptr)
            appendToRow(label);
        return label != nullptr;
    }
    const std::vector<size_t> starts = characterStarts(line);
    const size_t characters = starts.size() - 1;
    // Where the first row's cut may lie, until a label of the line tells better.
    float widthPerCharacter = element.getFontSize() * 0.5f;
    size_t first = 0;
    while (first < characters)
    {
        const long taken = fillRow(line, starts, first, element, widthPerCharacter);
        if (taken < 0)
            return false;
        first += static_cast<size_t>(taken);
        if (first < characters)
            addNewLine();
    }
    return true;
}

long RichText::fillRow(const std::string& line, const std::vector<size_t>& characterStarts, size_t first,
                       const RichElementText& element, float& widthPerCharacter)
{
    const size_t available = characterStarts.size() - 1 - first;
    const auto labelOf = [&](size_t count)
    {
        const size_t from = characterStarts[first];
        return makeStyledText(line.substr(from, characterStarts[first + count] - from), element);
    };
    // Not a number, as a script's size may be, is no space.
    const float space = _leftSpaceWidth > 0.0f ? _leftSpaceWidth : 0.0f;
    // A label of `fits` characters fits the space left (`fitting`), one of `tooMany` does not;
    // available + 1 while no label was too wide.
    size_t fits = 0;
    Node* fitting = nullptr;
    size_t tooMany = available + 1;
    for (int probes = 0; tooMany - fits > 1; ++probes)
    {
        // Guessed from the width per character of the last label, then halving what is open.
        size_t count = fits + (tooMany - fits) / 2;
        if (probes < 3 && widthPerCharacter > 0.0f)
            count = static_cast<size_t>(std::min(space / widthPerCharacter, static_cast<float>(available)));
        else if (tooMany > available)
            count = 2 * fits + 1;
        // Growing to at most twice what fits keeps each label near a row's length, however long the line.
        if (fits > 0)
            count = std::min(count, 2 * fits + 1);
        count = std::clamp(count, fits + 1, std::min(tooMany - 1, available));
        Node* label = labelOf(count);
        if (label == nullptr)
            return -1;
        const float width = label->getContentSize().width;
        if (width > 0.0f)
            widthPerCharacter = width / static_cast<float>(count);
        if (width <= space)
        {
            fits = count;
            fitting = label;
        }
        else
        {
            tooMany = count;
        }
    }
    if (fits == 0)
    {
        // An empty row takes one character however wide, or a narrow width would never end.
        if (!_elementRows.back().renderers.empty())
            return 0;
        fits = 1;
        fitting = labelOf(1);
        if (fitting == nullptr)
            return -1;
    }
    _leftSpaceWidth -= fitting->getContentSize().width;
    appendToRow(fitting);
    return static_cast<long>(fits);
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
    _elementRows.back().renderers.push_back(renderer);
}

bool RichText::isQueued(const Node* renderer) const
{
    return std::any_of(_elementRows.begin(), _elementRows.end(),
                       [renderer](const Row& row)
                       {
                           const std::vector<Node*>& placed = row.renderers;
                           return std::find(placed.begin(), placed.end(), renderer) != placed.end();
                       });
}

void RichText::dropRows()
{
    for (Row& row : _elementRows)
    {
        for (Node* renderer : row.renderers)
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
    placeRows();
    _elementRenderersContainer->setCascadeOpacityEnabled(cascadesOpacity);
    _elementRenderersContainer->setCascadeColorEnabled(cascadesColor);
    dropRows();
    const Size containerSize = _elementRenderersContainer->getContentSize();
    updateContentSizeWithTextureSize(_ignoreSize ? containerSize : _customSize);
    _elementRenderersContainer->setPosition(
        Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

void RichText::placeRows()
{
    // How far below the top each row's bottom lies; a row holding nothing (one a wide node left
    // behind, or the one after a last line feed) takes no space. Ignoring its size the widget is as
    // high as its rows and the gaps between them; with a size of its own each row hangs below a gap.
    std::vector<float> bottoms(_elementRows.size(), -1.0f);
    float rowsHeight = 0.0f;
    bool first = true;
    for (size_t index = 0; index < _elementRows.size(); ++index)
    {
        const Row& row = _elementRows[index];
        float height = row.blankLineHeight;
        for (const Node* renderer : row.renderers)
            height = std::max(height, renderer->getContentSize().height);
        if (row.renderers.empty() && height == 0.0f)
            continue;
        rowsHeight += (_ignoreSize && first ? 0.0f : _verticalSpace) + height;
        bottoms[index] = rowsHeight;
        first = false;
    }
    const float top = _ignoreSize ? rowsHeight : _customSize.height;
    float widest = 0.0f;
    for (size_t index = 0; index < _elementRows.size(); ++index)
    {
        if (bottoms[index] < 0.0f)
            continue;
        float x = 0.0f;
        for (Node* renderer : _elementRows[index].renderers)
        {
            renderer->setAnchorPoint(Vec2::ZERO);
            renderer->setPosition(Vec2(x, top - bottoms[index]));
            _elementRenderersContainer->addChild(renderer, 1);
            x += renderer->getContentSize().width;
        }
        widest = std::max(widest, x);
    }
    _realSize = Size(widest, rowsHeight);
    _elementRenderersContainer->setContentSize(_ignoreSize ? _realSize : _contentSize);
}

bool RichText::isOwnPart(const Node* child) const
{
    return child == _elementRenderersContainer;
}

} // namespace tesmo::ui
