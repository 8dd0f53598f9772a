#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the char map, string and item size of atlas texts.
// Shared, made on first use.
class TextAtlasReader : public WidgetReader
{
public:
    static TextAtlasReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    TextAtlasReader() = default;
};

} // namespace studio
