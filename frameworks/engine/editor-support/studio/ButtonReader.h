#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the properties of buttons: images, nine-slicing, title.
// Shared, made on first use.
class ButtonReader : public WidgetReader
{
public:
    static ButtonReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    ButtonReader() = default;
};

} // namespace studio
