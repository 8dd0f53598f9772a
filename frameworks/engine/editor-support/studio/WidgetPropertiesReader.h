#pragma once

#include "core/Ref.h"

#include <rapidjson/document.h>

#include <string>

namespace tesmo::ui
{
class Widget;
}

namespace studio
{

class CsbLoader;
class stExpCsbNode;
class WidgetReaderProtocol;

// The layout reader of one file format: builds the widget tree of a layout document, JSON or
// binary. An object lives for one file. This base holds the steps both formats share: the
// document-level steps of a JSON layout, legacy class names and making widgets and widget readers
// by class name through the ObjectFactory.
class WidgetPropertiesReader : public tesmo::Ref
{
public:
    virtual tesmo::ui::Widget* createWidget(const rapidjson::Value& document, const char* fullPath,
                                            const char* fileName) = 0;
    virtual tesmo::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& node) = 0;
    virtual void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, tesmo::ui::Widget* widget,
                                                        const rapidjson::Value& options) = 0;
    virtual void setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType,
                                                              tesmo::ui::Widget* widget,
                                                              const rapidjson::Value& customOptions) = 0;
    virtual tesmo::ui::Widget* createWidgetFromBinary(CsbLoader* loader, const stExpCsbNode* root,
                                                      const char* fileName) = 0;
    virtual tesmo::ui::Widget* widgetFromBinary(CsbLoader* loader, const stExpCsbNode* node) = 0;
    virtual void setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, tesmo::ui::Widget* widget,
                                                CsbLoader* loader, const stExpCsbNode* options) = 0;

    // The widget class of a file's class name ("Panel" is "Layout"; other names unchanged).
    static std::string getGUIClassName(const std::string& name);
    // The reader class of a file's class name, or of a widget's run-time class ("" for null).
    static std::string getWidgetReaderClassName(const std::string& className);
    static std::string getWidgetReaderClassName(tesmo::ui::Widget* widget);
    // A new widget of the file's class name, or null when no widget class has that name.
    static tesmo::ui::Widget* createGUI(const std::string& className);
    // The shared reader registered under the name, or null.
    static WidgetReaderProtocol* createWidgetReaderProtocol(const std::string& readerName);
    // Sets the anchor point from a JSON node, keeping the axis it does not name.
    static void setAnchorPointForWidget(tesmo::ui::Widget* widget, const rapidjson::Value& options);

protected:
    // The document-level steps of a JSON layout: sheets, design size, root widget, animation.
    tesmo::ui::Widget* readJsonDocument(const rapidjson::Value& document, const char* fullPath,
                                        const char* fileName);

    std::string _filePath;
};

} // namespace studio
