#pragma once

#include "core/Vector.h"
#include "ui/RichElement.h"
#include "ui/Widget.h"

#include <string>
#include <vector>

namespace tesmo::ui
{

class RichElementText;

// Lays text runs, images and nodes out in rows. A line feed ends its row wherever it stands,
// in a text or at its end, and one ending a row that holds nothing makes a blank row a line of
// its font high, so a text gives the same rows however it is split into elements. With a size
// of its own the elements flow from the top-left corner and wrap at its width, a text's row
// taking as many whole characters as its label fits (at least one on an empty row, so a width
// of 0 ends): found with a few labels about a row long, so a run costs about its length however
// long it is. Ignoring its size, nothing wraps: the rows stack with the vertical space between
// them and the widget takes their size. A row holding nothing takes no space. Formatting is lazy:
// the next visit after a change.
// Text renderers come from one virtual maker, which tests stub. Not registered with the
// ObjectFactory.
class RichText : public Widget
{
public:
    static RichText* create();

    RichText();
    ~RichText() override;

    bool init() override;
    std::string getDescription() const override;

    // Out-of-range indices and null elements change nothing.
    void insertElement(RichElement* element, int index);
    void pushBackElement(RichElement* element);
    void removeElement(int index);
    void removeElement(RichElement* element);

    // Applies at the next formatting; it does not mark the text for one.
    void setVerticalSpace(float space);
    float getVerticalSpace() const { return _verticalSpace; }

    using Widget::setAnchorPoint;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    using Widget::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    void formatText();
    // The size the laid-out rows take, which may exceed the widget's own.
    Size getRealSize();

protected:
    bool isOwnPart(const Node* child) const override;
    void initRenderer() override;
    // Makes the renderer of a text run; null when no font can show it.
    virtual Node* makeTextRenderer(const std::string& text, const std::string& fontName, float fontSize);
    virtual Node* makeImageRenderer(const std::string& filePath);

private:
    struct Row
    {
        std::vector<Node*> renderers;
        // Set when a line feed ends the row holding nothing: a blank line's height.
        float blankLineHeight = 0.0f;
    };

    void formatInOneRow();
    void formatInRows();
    void handleTextRenderer(const RichElementText& element, size_t index);
    // Whether the next element with text is a text that starts with a line feed.
    bool lineFeedFollows(size_t index) const;
    // One line of a text, without its line feed; false when no label can show it.
    bool handleTextLine(const std::string& line, const RichElementText& element);
    // Fills the current row from the line's character `first` on; answers how many characters it
    // took, none when nothing fits a row already holding something, or -1 when no label can show them.
    long fillRow(const std::string& line, const std::vector<size_t>& characterStarts, size_t first,
                 const RichElementText& element, float& widthPerCharacter);
    Node* makeStyledText(const std::string& text, const RichElementText& element);
    // False when no label can show the font.
    bool endRowWithLineFeed(const RichElementText& element);
    void handleCustomRenderer(Node* renderer);
    void addNewLine();
    void appendToRow(Node* renderer);
    bool isQueued(const Node* renderer) const;
    Node* customRenderer(RichElement* element) const;
    // Logs and answers true for an element whose custom node is or holds this text.
    bool refusesAsOwnHolder(const RichElement* element) const;
    // What a rich text (its elements) or a custom element (its node) holds, for the walks
    // that refuse links closing a loop of holds.
    static void appendHeld(const Ref* holder, std::vector<const Ref*>& held);
    static const bool s_holdsNamed;
    void formarRenderers();
    void placeRows();
    void dropRows();

    bool _formatTextDirty = true;
    Vector<RichElement*> _richElements;
    // Exist only while formatting; each row holds a retain on its renderers.
    std::vector<Row> _elementRows;
    float _leftSpaceWidth = 0.0f;
    float _verticalSpace = 0.0f;
    Node* _elementRenderersContainer = nullptr;
    Size _realSize;
};

} // namespace tesmo::ui
