#pragma once

#include "editor-support/studio/ScrollViewReader.h"

namespace studio
{

// Reads list views: a scroll view with gravity and item margin.
// Shared, made on first use.
class ListViewReader : public ScrollViewReader
{
public:
    static ListViewReader* getInstance();
    static tesmo::Ref* createInstance();

    void setPropsFromJsonDictionary(tesmo::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(tesmo::ui::Widget* widget, CsbLoader* loader,
                            const stExpCsbNode* options) override;

    static tesmo::ObjectFactory::TInfo __Type;

protected:
    ListViewReader() = default;
};

} // namespace studio
