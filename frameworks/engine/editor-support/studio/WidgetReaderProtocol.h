#pragma once

#include <rapidjson/document.h>

namespace tesmo::ui
{
class Widget;
}

namespace studio
{

class CsbLoader;
class stExpCsbNode;

// What a layout reader asks of a widget reader: apply one widget node's options, from a JSON
// layout or from a binary one, to a widget already made for that node.
class WidgetReaderProtocol
{
public:
    virtual ~WidgetReaderProtocol() = default;

    virtual void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                                    const stExpCsbNode* options) = 0;
};

} // namespace studio
