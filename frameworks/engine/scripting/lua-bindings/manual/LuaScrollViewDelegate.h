#pragma once

#include "core/Ref.h"
#include "extensions/ScrollViewDelegate.h"

namespace tesmo
{

// A scroll view's script delegate: scrolls and zooms reach the view's handlers 21 and 22 as
// common events without a source.
class LuaScrollViewDelegate : public Ref, public extension::ScrollViewDelegate
{
public:
    static LuaScrollViewDelegate* create();
    ~LuaScrollViewDelegate() override = default;

    void scrollViewDidScroll(extension::ScrollView* view) override;
    void scrollViewDidZoom(extension::ScrollView* view) override;
};

} // namespace tesmo
