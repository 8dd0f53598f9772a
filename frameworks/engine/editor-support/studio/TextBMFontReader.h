#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the font file and text of bitmap-font texts.
// Shared, made on first use.
class TextBMFontReader : public WidgetReader
{
public:
    static TextBMFontReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    TextBMFontReader() = default;
};

} // namespace studio
