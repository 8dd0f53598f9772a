#pragma once

#include "core/Vector.h"
#include "ui/RichElement.h"
#include "ui/Widget.h"

#include <string>
#include <vector>

namespace tesmo::ui
{

// Lays text runs, images and nodes out in rows. With a size of its own the
// elements flow from the top-left corner and wrap at its width, cutting text
// where a row is full; a line feed in a text ends its row and the text goes on in
// the next, a blank line being a row of its own. Ignoring its size, everything sits
// in one row whose size the widget takes, line feeds drawn inside their labels. Formatting is lazy: the next visit after a change.
// A run costs its length once: a text over the space left is cut at an estimate from its
// average width per unit, always inside its bytes, and after the first row the width of what is
// left comes from the suffix widths of the first TrueType label; a row holding nothing takes at
// least one character, so a width of 0 ends. Text renderers come from one virtual maker, which
// tests stub. Not registered with the ObjectFactory.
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
    void setVerticalSpace(float space) { _verticalSpace = space; }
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
    using Row = std::vector<Node*>;

    void formatInOneRow();
    void formatInRows();
    void handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                            const Color3B& color, uint8_t opacity);
    // One line of a text: a line feed, if any, is its last character.
    void handleTextLine(const std::string& text, const std::string& fontName, float fontSize, const Color3B& color,
                        uint8_t opacity);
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
    void placeOneRow();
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
