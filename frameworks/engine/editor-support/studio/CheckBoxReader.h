#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the five images of check boxes; a box read from a file starts unselected.
// Shared, made on first use.
class CheckBoxReader : public WidgetReader
{
public:
    static CheckBoxReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    CheckBoxReader() = default;
};

} // namespace studio
