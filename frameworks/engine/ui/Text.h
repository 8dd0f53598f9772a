#pragma once

#include "core/ObjectFactory.h"
#include "renderer/FontDefinition.h"
#include "ui/Widget.h"

#include <string>

namespace tesmo
{
class Label;
}

namespace tesmo::ui
{

// A label widget in a system font or a TrueType font file. It takes the label's size while it
// ignores its own; given a size, it wraps the text in that area and stretches the label to fill
// it. With touch scale change on, a press grows the label. Like the label, it lays its text out
// only when drawn or measured (getContentSize, getBoundingBox, the widget's size queries), so a
// text set up in several steps is laid out once.
class Text : public Widget
{
public:
    enum class Type
    {
        SYSTEM = 0,
        TTF = 1,
    };

    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, int fontSize);
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    Text();
    ~Text() override;

    bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, int fontSize);
    std::string getDescription() const override;

    void setString(const std::string& text);
    const std::string& getString() const;
    // UTF-16 code units of the label's text.
    int getStringLength() const;

    // A name that is an existing file is a TrueType font file, any other a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }

    // 0 means unbounded; fractions are cut off, and negative or NaN sizes count as 0.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;

    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    // Only a TrueType font glows: with a system font nothing changes.
    void enableGlow(const Color4B& glowColor);
    void disableEffect();

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;

protected:
    bool isOwnPart(const Node* child) const override;
    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The widget takes the label's size when next drawn or measured, and fits the label again.
    void refreshFromLabel();
    void takeLabelSize() const;
    void labelScaleChangedWithSize();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr;
    bool _labelRendererAdaptDirty = true;
    mutable bool _labelSizeDirty = false;
    Type _type = Type::SYSTEM;
};

} // namespace tesmo::ui
