#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads panels: background colours, image, clipping and layout type.
// Shared, made on first use.
class LayoutReader : public WidgetReader
{
public:
    static LayoutReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    LayoutReader() = default;
};

} // namespace studio
