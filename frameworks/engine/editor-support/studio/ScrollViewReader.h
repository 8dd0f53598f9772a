#pragma once

#include "editor-support/studio/LayoutReader.h"

namespace studio
{

// Reads scroll views: a panel with an inner container, direction and bounce.
// Shared, made on first use.
class ScrollViewReader : public LayoutReader
{
public:
    static ScrollViewReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    ScrollViewReader() = default;
};

} // namespace studio
