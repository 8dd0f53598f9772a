#pragma once

#include "editor-support/studio/LayoutReader.h"

namespace studio
{

// Reads page views, which have no keys beyond a panel's.
// Shared, made on first use.
class PageViewReader : public LayoutReader
{
public:
    static PageViewReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    PageViewReader() = default;
};

} // namespace studio
