#pragma once

#include "editor-support/studio/WidgetPropertiesReader.h"

namespace studio
{

// Reads layouts of the current format, JSON (version above 249) and binary: each widget is made
// by class name and read by the widget reader of that name, or, for a custom class, by the reader
// of its nearest known base followed by its custom properties.
// A binary pass starts every node from zero.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader
{
public:
    tesmo::ui::Widget* createWidget(const rapidjson::Value& document, const char* fullPath,
                                    const char* fileName) override;
    tesmo::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& node) override;
    void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, tesmo::ui::Widget* widget,
                                                const rapidjson::Value& options) override;
    void setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType, tesmo::ui::Widget* widget,
                                                      const rapidjson::Value& customOptions) override;
    tesmo::ui::Widget* createWidgetFromBinary(CsbLoader* loader, const stExpCsbNode* root,
                                              const char* fileName) override;
    tesmo::ui::Widget* widgetFromBinary(CsbLoader* loader, const stExpCsbNode* node) override;
    void setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, tesmo::ui::Widget* widget,
                                        CsbLoader* loader, const stExpCsbNode* options) override;
    // The binary walk takes custom properties through the JSON step; this does nothing.
    virtual void setPropsForAllCustomWidgetFromBinary(const std::string& classType, tesmo::ui::Widget* widget,
                                                      CsbLoader* loader, const stExpCsbNode* options);

    // Attaches a built child: a page view takes layouts as pages, a list view items, a layout
    // children; any other parent shifts the child by its own anchor point first.
    static void attachChild(tesmo::ui::Widget* parent, tesmo::ui::Widget* child);

private:
    // Makes the widget of the class name and applies its options through the reader of that name,
    // or of its base class followed by the custom properties in customProperty.
    template <typename ApplyOptions, typename CustomProperty>
    tesmo::ui::Widget* createAndApply(const std::string& className, ApplyOptions&& applyOptions,
                                      CustomProperty&& customProperty);
};

} // namespace studio
