/*
 * Gives scripts the widget callbacks and the layout margin as hand-written binding functions. A
 * listener binding turns the Lua function at argument 2 into a handler number and captures its
 * hold in the native callback. When the widget fires, the callback goes through handleUIEvent,
 * which pushes the sender and the event code on the engine's stack and calls the function. Margins
 * cross as plain tables with four named fields.
 */
#include "scripting/lua-bindings/manual/LuaUiManual.h"

#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"
#include "scripting/lua-bindings/manual/LuaArgumentHolds.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaFunctionHold.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "ui/CheckBox.h"
#include "ui/LayoutParameter.h"
#include "ui/PageView.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

#include <functional>
#include <memory>

namespace tesmo::bindings
{

namespace
{

// Each name is used both to fetch self and to choose the class that gets the functions, so the two
// stay in step.
constexpr const char* kWidget = "ccui.Widget";
constexpr const char* kLayoutParameter = "ccui.LayoutParameter";
constexpr const char* kCheckBox = "ccui.CheckBox";
constexpr const char* kSlider = "ccui.Slider";
constexpr const char* kPageView = "ccui.PageView";
constexpr const char* kScrollView = "ccui.ScrollView";
constexpr const char* kListView = "ccui.ListView";
constexpr const char* kTextField = "ccui.TextField";

// Counts the arguments after self: widget:addEventListener(f) has a stack top of 2 and gives 1.
// Ask before pushing anything, since the count comes from the top.
int argumentCount(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// Runs on the engine's stack, not on the lua_State that registered the function: the callbacks
// capture only the hold, so no state pointer can go stale in them.
void handleUIEvent(int handler, Ref* sender, int eventType)
{
    if (handler == 0)
        return;
    // An event that comes while no Lua engine exists is dropped.
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (engine == nullptr)
        return;
    LuaStack* stack = engine->getLuaStack();
    // The pushes are in the order of the Lua parameters, and the 2 given to the call must match
    // their number.
    stack->pushObject(sender, "cc.Ref");
    stack->pushInt(eventType);
    stack->executeFunctionByHandler(handler, 2);
    stack->clean();
}

// addTouchEventListener(function): the function gets (widget, phase) for every touch phase.
int lua_tesmo_Widget_addTouchEventListener(lua_State* L)
{
    // A wrong self or any count but one ends the call without registering and without a return
    // value.
    auto* widget = selfObject<ui::Widget>(L, kWidget);
    if (widget == nullptr || argumentCount(L) != 1)
        return 0;
    // A std::function may copy its target. With a shared hold all copies use one handler, and the
    // hold ends with the last copy.
    auto hold = std::make_shared<LuaFunctionHold>(toluafix_ref_function(L, 2, 0));
    widget->addTouchEventListener([hold](Ref* sender, ui::Widget::TouchEventType type)
                                  { handleUIEvent(hold->handler(), sender, static_cast<int>(type)); });
    return 0;
}

// addEventListener(function) of a widget with events of its own: the function gets (widget,
// event code). Widget is the class whose events are heard, a base of the script's class when a
// list hears its scroll events.
template<class Widget>
int addEventFunction(lua_State* L, const char* luaType)
{
    // Self is fetched under luaType but handled as Widget. The two differ for a list's scroll
    // events: "ccui.ListView" with ui::ScrollView.
    auto* widget = selfObject<Widget>(L, luaType);
    if (widget == nullptr || argumentCount(L) != 1)
        return 0;
    auto hold = std::make_shared<LuaFunctionHold>(toluafix_ref_function(L, 2, 0));
    using Callback = std::function<void(Ref*, typename Widget::EventType)>;
    // Spelling out the std::function type ties the callback to Widget's own EventType, so
    // ui::ListView hears selections and ui::ScrollView hears scrolling, even on the same list.
    widget->addEventListener(Callback([hold](Ref* sender, typename Widget::EventType type)
                                      { handleUIEvent(hold->handler(), sender, static_cast<int>(type)); }));
    return 0;
}

// Check box: 0 selected, 1 unselected.
int lua_tesmo_CheckBox_addEventListener(lua_State* L)
{
    return addEventFunction<ui::CheckBox>(L, kCheckBox);
}

// Slider: 0 on each percent report.
int lua_tesmo_Slider_addEventListener(lua_State* L)
{
    return addEventFunction<ui::Slider>(L, kSlider);
}

// Text field: a frame after the keyboard attached 0, detached 1, inserted 2 or deleted 3.
int lua_tesmo_TextField_addEventListener(lua_State* L)
{
    return addEventFunction<ui::TextField>(L, kTextField);
}

// Page view: 0 at the end of each page turn.
int lua_tesmo_PageView_addEventListener(lua_State* L)
{
    return addEventFunction<ui::PageView>(L, kPageView);
}

// Scroll view, and a list's addScrollViewEventListener: the scroll event code.
int lua_tesmo_ScrollView_addEventListener(lua_State* L)
{
    return addEventFunction<ui::ScrollView>(L, kScrollView);
}

// List: 0 on a selection's start, 1 on its end. Its scroll events come to
// addScrollViewEventListener; a call of no other form goes on to the scroll view's.
int lua_tesmo_ListView_addEventListener(lua_State* L)
{
    // Tested here because addEventFunction would end any other count silently, and the base
    // class's function would never see the call.
    if (argumentCount(L) != 1)
        return callBaseFunctionOf(L, kListView, "addEventListener");
    return addEventFunction<ui::ListView>(L, kListView);
}

// Fetches self as a list but registers through its scroll view base, which is why the type name
// and the template argument differ.
int lua_tesmo_ListView_addScrollViewEventListener(lua_State* L)
{
    return addEventFunction<ui::ScrollView>(L, kListView);
}

// Reads one side from the table at argument 2 and leaves the stack as it was. lua_gettable honours
// metatables, so an __index function may run here, and a value that can't be indexed raises a Lua
// error.
float marginField(lua_State* L, const char* key)
{
    lua_pushstring(L, key);
    lua_gettable(L, 2);
    // lua_tonumber also converts numeric strings: "12" gives 12, while "wide" gives 0.
    const float value = lua_isnil(L, -1) ? 0.0f : static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

// setMargin({left=, top=, right=, bottom=}): a missing or non-numeric side is 0.
int lua_tesmo_LayoutParameter_setMargin(lua_State* L)
{
    // The field reads below can run script code through __index, and the parameter must still be
    // valid when setMargin is reached.
    ArgumentHolds holds(L);
    auto* parameter = holds.hold(selfObject<ui::LayoutParameter>(L, kLayoutParameter));
    if (parameter == nullptr || argumentCount(L) != 1)
        return 0;
    // All four sides are read before the parameter is touched, so an error raised by a read leaves
    // the old margin whole.
    const float left = marginField(L, "left");
    const float top = marginField(L, "top");
    const float right = marginField(L, "right");
    const float bottom = marginField(L, "bottom");
    parameter->setMargin(ui::Margin(left, top, right, bottom));
    return 0;
}

// Expects the table on top of the stack and leaves it there: after the two pushes it sits at -3,
// and lua_rawset pops key and value.
void setMarginField(lua_State* L, const char* key, float value)
{
    lua_pushstring(L, key);
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_rawset(L, -3);
}

// Builds a new table on each call, so a script that changes it must hand it to setMargin for the
// layout to follow. A call with arguments returns nothing.
int lua_tesmo_LayoutParameter_getMargin(lua_State* L)
{
    auto* parameter = selfObject<ui::LayoutParameter>(L, kLayoutParameter);
    if (parameter == nullptr || argumentCount(L) != 0)
        return 0;
    const ui::Margin margin = parameter->getMargin();
    lua_newtable(L);
    setMarginField(L, "left", margin.left);
    setMarginField(L, "top", margin.top);
    setMarginField(L, "right", margin.right);
    setMarginField(L, "bottom", margin.bottom);
    return 1;
}

} // namespace

} // namespace tesmo::bindings

int register_all_tesmo_ui_manual(lua_State* L)
{
    using namespace tesmo::bindings;
    addInstanceFunctions(L, kWidget, {{"addTouchEventListener", guarded<lua_tesmo_Widget_addTouchEventListener>}});
    addInstanceFunctions(L, kCheckBox, {{"addEventListener", guarded<lua_tesmo_CheckBox_addEventListener>}});
    addInstanceFunctions(L, kSlider, {{"addEventListener", guarded<lua_tesmo_Slider_addEventListener>}});
    addInstanceFunctions(L, kTextField, {{"addEventListener", guarded<lua_tesmo_TextField_addEventListener>}});
    addInstanceFunctions(L, kPageView, {{"addEventListener", guarded<lua_tesmo_PageView_addEventListener>}});
    addInstanceFunctions(L, kScrollView, {{"addEventListener", guarded<lua_tesmo_ScrollView_addEventListener>}});
    // The list's function forwards other argument counts to the scroll view's, so it is added by
    // the variant for base forms. The functions added the plain way forward nothing.
    addInstanceFunctionsTakingBaseForms(L, kListView,
                                        {{"addEventListener", guarded<lua_tesmo_ListView_addEventListener>}});
    addInstanceFunctions(L, kListView,
                         {{"addScrollViewEventListener", guarded<lua_tesmo_ListView_addScrollViewEventListener>}});
    addInstanceFunctions(L, kLayoutParameter,
                         {{"setMargin", guarded<lua_tesmo_LayoutParameter_setMargin>},
                          {"getMargin", guarded<lua_tesmo_LayoutParameter_getMargin>}});
    return 0;
}
