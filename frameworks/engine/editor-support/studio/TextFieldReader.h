#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the text, placeholder, font, touch size, length limit and password of text fields.
// Shared, made on first use.
class TextFieldReader : public WidgetReader
{
public:
    static TextFieldReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    TextFieldReader() = default;
};

} // namespace studio
