#pragma once

#include "core/ObjectFactory.h"
#include "ui/Widget.h"

#include <string>

namespace tesmo
{
class Label;
}

namespace tesmo::ui
{

// A label widget in a bitmap font. It holds its text without showing it until a font file is
// set; given a size of its own, it stretches the label to fill it.
class TextBMFont : public Widget
{
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fontFile);
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    TextBMFont();
    ~TextBMFont() override;

    std::string getDescription() const override;

    // An empty name is ignored. The label's own verdict on the file is not looked at.
    void setFntFile(const std::string& fileName);
    void setString(const std::string& value);
    // The text held, shown or not.
    const std::string& getString() const { return _stringValue; }
    // UTF-16 code units of the label's text.
    int getStringLength() const;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    bool isOwnPart(const Node* child) const override;
    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void refreshFromLabel();
    void labelBMFontScaleChangedWithSize();

    Label* _labelBMFontRenderer = nullptr;
    bool _fntFileHasInit = false;
    std::string _fntFileName;
    std::string _stringValue;
    bool _labelBMFontRendererAdaptDirty = true;
};

} // namespace tesmo::ui
