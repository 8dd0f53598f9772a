#pragma once

#include "core/BlendProtocol.h"
#include "core/ForgetsLeavingChildren.h"
#include "core/Node.h"
#include "renderer/FontDefinition.h"
#include "sprites-text-menus/LabelProtocol.h"

#include <string>

namespace tesmo
{

class Label;
class Sprite;

// The older bitmap-font label: a node that owns one bitmap-font Label and keeps its own
// content size in step with it. Once the inner label has left (a script removed it), the
// wrapper shows nothing and answers as an empty label.
class LabelBMFont : public ForgetsLeavingChildren<Node>, public BlendProtocol, public LabelProtocol
{
public:
    static LabelBMFont* create();
    // Null when the control file cannot be used.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    bool initWithString(const std::string& text, const std::string& fntFile, float width = 0,
                        TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    void setString(const std::string& newString) override;
    const std::string& getString() const override;
    virtual void setAlignment(TextHAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    virtual Sprite* getLetter(int index);

    void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getFntFile() const { return _fntFile; }
    // Null once the inner label has left.
    Label* getLabel() const { return _label; }

    // --- Node ---
    std::string getDescription() const override;
    const Size& getContentSize() const override;
    // The letter sprite of that index, as the older interface had it.
    Node* getChildByTag(int tag) const override;
    Rect getBoundingBox() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override;

    // Already holds its inner label, so an object made by the scripts' "new" answers every call.
    LabelBMFont();
    LabelBMFont(const LabelBMFont&) = delete;
    LabelBMFont& operator=(const LabelBMFont&) = delete;

protected:
    ~LabelBMFont() override = default;

    void syncContentSize() const;
    void forgetChild(Node* child) override;

    Label* _label = nullptr;
    std::string _fntFile;
};

} // namespace tesmo
