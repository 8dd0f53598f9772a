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

// The older system-font label: a node that owns one system-font Label and takes its content
// size from it before each visit. Once the inner label has left (a script removed it), the
// wrapper shows nothing and answers as an empty label.
class LabelTTF : public ForgetsLeavingChildren<Node>, public BlendProtocol, public LabelProtocol
{
public:
    static LabelTTF* create();
    // Never fails: an unknown font name renders in the platform's fallback font.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    static LabelTTF* createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition);

    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition);

    void setString(const std::string& text) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    // Mirrors the text; unflipping sets the inner label's scale on that axis to 1.
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const;
    void setFontSize(float fontSize);
    float getFontSize() const;
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const;
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const;
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const;
    // The update flags are accepted for the older callers and not used.
    void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool mustUpdateTexture = true);
    void disableShadow(bool mustUpdateTexture = true);
    void enableStroke(const Color3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
    void disableStroke(bool mustUpdateTexture = true);
    void setFontFillColor(const Color3B& tintColor, bool mustUpdateTexture = true);
    void setTextDefinition(const FontDefinition& theDefinition);
    const FontDefinition& getTextDefinition() const;
    // Null once the inner label has left.
    Label* getLabel() const { return _label; }

    // --- Node ---
    std::string getDescription() const override;
    const Size& getContentSize() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    Rect getBoundingBox() const override;

    // Already holds its inner label, so an object made by the scripts' "new" answers every call.
    LabelTTF();
    LabelTTF(const LabelTTF&) = delete;
    LabelTTF& operator=(const LabelTTF&) = delete;

protected:
    ~LabelTTF() override = default;

    void forgetChild(Node* child) override;

    Label* _label = nullptr;
    bool _contentDirty = false;
};

} // namespace tesmo
