#pragma once

#include "editor-support/studio/WidgetPropertiesReader.h"
#include "ui/Widget.h"

namespace studio
{

// Reads JSON layouts of the old format (no version, or 249 and below) with a setter of its own per
// widget kind; image names are plain, local files unless the node uses merged textures. The
// format has no binary form.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader
{
public:
    tesmo::ui::Widget* createWidget(const rapidjson::Value& document, const char* fullPath,
                                    const char* fileName) override;
    tesmo::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& node) override;
    void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol*, tesmo::ui::Widget*,
                                                const rapidjson::Value&) override
    {
    }
    void setPropsForAllCustomWidgetFromJsonDictionary(const std::string&, tesmo::ui::Widget*,
                                                      const rapidjson::Value&) override
    {
    }
    tesmo::ui::Widget* createWidgetFromBinary(CsbLoader*, const stExpCsbNode*, const char*) override
    {
        return nullptr;
    }
    tesmo::ui::Widget* widgetFromBinary(CsbLoader*, const stExpCsbNode*) override { return nullptr; }
    void setPropsForAllWidgetFromBinary(WidgetReaderProtocol*, tesmo::ui::Widget*, CsbLoader*,
                                        const stExpCsbNode*) override
    {
    }

    virtual void setPropsForWidgetFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setColorPropsForWidgetFromJsonDictionary(tesmo::ui::Widget* widget,
                                                          const rapidjson::Value& options);
    virtual void setPropsForButtonFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForCheckBoxFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForImageViewFromJsonDictionary(tesmo::ui::Widget* widget,
                                                        const rapidjson::Value& options);
    virtual void setPropsForLabelFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForLabelAtlasFromJsonDictionary(tesmo::ui::Widget* widget,
                                                         const rapidjson::Value& options);
    virtual void setPropsForLabelBMFontFromJsonDictionary(tesmo::ui::Widget* widget,
                                                          const rapidjson::Value& options);
    virtual void setPropsForLoadingBarFromJsonDictionary(tesmo::ui::Widget* widget,
                                                         const rapidjson::Value& options);
    virtual void setPropsForSliderFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForTextFieldFromJsonDictionary(tesmo::ui::Widget* widget,
                                                        const rapidjson::Value& options);
    virtual void setPropsForLayoutFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPropsForScrollViewFromJsonDictionary(tesmo::ui::Widget* widget,
                                                         const rapidjson::Value& options);

private:
    // The image named by key and how to load it: a sprite frame when the node uses merged
    // textures, else a local file beside the layout.
    std::string imageName(const rapidjson::Value& options, const char* key,
                          tesmo::ui::Widget::TextureResType* type) const;
};

} // namespace studio
