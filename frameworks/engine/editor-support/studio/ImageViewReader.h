#pragma once

#include "editor-support/studio/WidgetReader.h"

namespace studio
{

// Reads the image and nine-slicing of image views.
// Shared, made on first use.
class ImageViewReader : public WidgetReader
{
public:
    static ImageViewReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    ImageViewReader() = default;
};

} // namespace studio
