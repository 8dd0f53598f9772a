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

// A label widget drawn from a character-map image of fixed-size cells. Given a size of its own,
// it stretches the label to fill it.
class TextAtlas : public Widget
{
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    TextAtlas();
    ~TextAtlas() override;

    std::string getDescription() const override;

    // The map's first cell shows the first byte of startCharMap, read as a signed char (0 when
    // empty).
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    void setString(const std::string& value);
    const std::string& getString() const;
    // UTF-16 code units of the label's text.
    int getStringLength() const;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    void adaptRenderers() override;

protected:
    bool isOwnPart(const Node* child) const override;
    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void refreshFromLabel();
    void labelAtlasScaleChangedWithSize();

    Label* _labelAtlasRenderer = nullptr;
    std::string _stringValue;
    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
    bool _labelAtlasRendererAdaptDirty = true;
};

} // namespace tesmo::ui
