#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the text, font, area and alignment of text widgets.
// Shared, made on first use.
class TextReader : public WidgetReader
{
public:
    static TextReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    TextReader() = default;
};

} // namespace studio
