#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the bar, ball and progress images, nine-slicing and percent of sliders.
// Shared, made on first use.
class SliderReader : public WidgetReader
{
public:
    static SliderReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    SliderReader() = default;
};

} // namespace studio
