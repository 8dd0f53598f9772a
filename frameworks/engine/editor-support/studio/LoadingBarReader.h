#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the image, nine-slicing, direction and percent of loading bars.
// Shared, made on first use.
class LoadingBarReader : public WidgetReader
{
public:
    static LoadingBarReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    LoadingBarReader() = default;
};

} // namespace studio
