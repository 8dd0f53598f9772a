// Calls through which a script could make an object hold itself, directly or through a chain,
// so that it is never freed (and a repeat runs itself without end): each is refused and
// leaves the object as it was. Also the Director's guards against a second init and a
// content scale factor it cannot divide by.

#include "scripting/BindingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Runs short scripts that try to close a loop of holds between objects, and checks through
// reference counts and getters that the closing link is not made, while many of them also show
// that a harmless link still is. Each script builds its objects in locals, so the cases do not
// depend on one another. The first table compares the returned text alone; the second also gives,
// for each case, the text that goes with the refusal, and hands both to expectRefusedLinks. The
// last two tests feed the Director, views and text textures values they must turn down or limit.
class SelfHoldingBindingsTest : public BindingTest
{
};

// Most scripts read a reference count before the link and subtract it afterwards, so holds that
// come from creating the object cancel out: 0 means the link was refused, 1 that it was taken. In
// the row with three fades, b already has a as its reverse, so a may not take b and b's count
// stays; c holds nothing of a's, so a takes it and its count rises by one. That gives "0 1", and
// the second number shows that the check does not simply refuse every partner.
TEST_F(SelfHoldingBindingsTest, CyclesAreRefused)
{
    // One row of the table. The rows stand alone, so a new one can be added anywhere. A useful row
    // ends with a link that must be taken where the call allows one, because a setter that ignored
    // its argument would otherwise pass as well.
    struct Case
    {
        // Printed when the row fails, and the quickest way to find it, as the rows share one
        // check.
        const char* name;
        // A script body that ends in a return. A loop can be closed from either end, so many rows
        // do it both ways round: a check in one setter alone would miss the link that another
        // setter makes last. In the ancestor row, c is below p and is refused p as its user
        // object; then s, which already holds p, is refused as p's child. The result is "0 nil".
        // Other rows put a wrapper node, a sequence or an ease between the two ends, so that the
        // search has to follow more than one step.
        const char* code;
        // The answer as text, with its parts in the order of the return. In the row on actions as
        // user objects it is "0 nil false nil 1": a targets n, so n does not take it; m holds b,
        // so b does not take m as original target; n is below m and holds t, so t is not forced
        // onto m; the call action that n holds is refused m in the same way; and o, whose target
        // is a stranger, is taken by n.
        const char* expected;
    };
    // Two rows need tracing. Arrays, "0 1 4 1": a stays empty because b holds a; c takes b but not
    // n, whose user object is c; d takes b twice and then its own two entries again, which makes
    // 4; e counts d as one. List view, "1 0 1 0": the 1 is m's hold on the list, not the refused
    // model; m is then refused as model while it holds the list; with that hold cleared it is
    // taken; after that m may not hold the list again, so the list's count is back where it began.
    const Case cases[] = {
        {"a fade as its own reverse",
         "local a = cc.FadeOut:create(-10) local n = a:getReferenceCount() a:setReverseAction(a) "
         "return a:getReferenceCount() - n",
         "0"},
        {"a fade whose reverse holds it back; another partner is taken",
         "local a, b, c = cc.FadeOut:create(1), cc.FadeIn:create(1), cc.FadeIn:create(1) "
         "b:setReverseAction(a) "
         "local nb, nc = b:getReferenceCount(), c:getReferenceCount() a:setReverseAction(b) "
         "a:setReverseAction(c) "
         "return (b:getReferenceCount() - nb) .. ' ' .. (c:getReferenceCount() - nc)",
         "0 1"},
        {"a repeat as its own inner action",
         "local r = cc.Repeat:create(cc.MoveBy:create(1, {x = 10, y = 0}), 8) local n = "
         "r:getReferenceCount() "
         "r:setInnerAction(r) return r:getInnerAction():getDuration() .. ' ' .. (r:getReferenceCount() - n)",
         "1 0"},
        {"a repeat given a sequence or a targeted action that holds it",
         "local r = cc.Repeat:create(cc.MoveBy:create(1, {x = 10, y = 0}), 2) "
         "r:setInnerAction(cc.Sequence:create(cc.DelayTime:create(3), r)) "
         "r:setInnerAction(cc.TargetedAction:create(cc.Node:create(), cc.Sequence:create(r, "
         "cc.DelayTime:create(5)))) "
         "return r:getInnerAction():getDuration()",
         "1"},
        {"a repeat forever as its own inner action, or under an ease",
         "local f = cc.RepeatForever:create(cc.MoveBy:create(1, {x = 10, y = 0})) local n = "
         "f:getReferenceCount() "
         "f:setInnerAction(f) f:setInnerAction(cc.EaseIn:create(f, 2)) "
         "f:setInnerAction(cc.DelayTime:create(4)) "
         "return f:getInnerAction():getDuration()",
         "4"},
        {"a clipping node as its own stencil",
         "local c = cc.ClippingNode:create() local n = c:getReferenceCount() c:setStencil(c) "
         "return tostring(c:getStencil()) .. ' ' .. (c:getReferenceCount() - n)",
         "nil 0"},
        {"a clipping node's ancestor as its stencil; a stranger is taken",
         "local p, w, c = cc.Node:create(), cc.Node:create(), cc.ClippingNode:create() p:addChild(w) "
         "w:addChild(c) "
         "c:setStencil(p) local first = tostring(c:getStencil()) c:setStencil(cc.Node:create()) "
         "return first .. ' ' .. tolua.type(c:getStencil())",
         "nil cc.Node"},
        {"a clipping node added below its own stencil, directly or through a wrapper",
         "local n, w = cc.Node:create(), cc.Node:create() local c = cc.ClippingNode:create(n) n:addChild(c) "
         "w:addChild(c) n:addChild(w) return tostring(c:getParent() == w) .. ' ' .. tostring(w:getParent())",
         "true nil"},
        {"two clipping nodes each below the other's stencil",
         "local s1, s2 = cc.Node:create(), cc.Node:create() "
         "local c1, c2 = cc.ClippingNode:create(s1), cc.ClippingNode:create(s2) s1:addChild(c2) "
         "s2:addChild(c1) "
         "return tostring(c1:getParent())",
         "nil"},
        {"a node as its own user object",
         "local n = ccui.RichText:create() local c = n:getReferenceCount() n:setUserObject(n) "
         "return n:getReferenceCount() - c",
         "0"},
        {"a node's ancestor as its user object, or a node added below its own user object",
         "local p, c, s = cc.Node:create(), cc.Node:create(), cc.Node:create() p:addChild(c) "
         "local n = p:getReferenceCount() c:setUserObject(p) local first = p:getReferenceCount() - n "
         "s:setUserObject(p) p:addChild(s) return first .. ' ' .. tostring(s:getParent())",
         "0 nil"},
        {"a clipping node below a protected child of its own stencil, either way round",
         "local w, c = cc.ProtectedNode:create(), cc.ClippingNode:create() w:addProtectedChild(c) c:setStencil(w) "
         "local v = cc.ProtectedNode:create() local d = cc.ClippingNode:create(v) v:addProtectedChild(d) "
         "return tostring(c:getStencil()) .. ' ' .. tostring(d:getParent())",
         "nil nil"},
        {"an action that holds a node as that node's user object, either way round; another node's is taken",
         "local n, m = cc.Node:create(), cc.Node:create() local a, b = cc.FadeOut:create(1), cc.FadeOut:create(1) "
         "a:setTarget(n) local ca = a:getReferenceCount() n:setUserObject(a) local first = a:getReferenceCount() - ca "
         "m:setUserObject(b) b:setOriginalTarget(m) "
         "local t = cc.TargetedAction:create(cc.Node:create(), cc.DelayTime:create(1)) m:addChild(n) "
         "n:setUserObject(t) t:setForcedTarget(m) "
         "local c = cc.CallFunc:create(function() end) n:setUserObject(c) c:setTargetCallback(m) "
         "local o = cc.FadeOut:create(1) o:setTarget(cc.Node:create()) local co = o:getReferenceCount() "
         "n:setUserObject(o) "
         "return first .. ' ' .. tostring(b:getOriginalTarget()) .. ' ' .. tostring(t:getForcedTarget() == m) .. ' ' "
         ".. tostring(c:getTargetCallback()) .. ' ' .. (o:getReferenceCount() - co)",
         "0 nil false nil 1"},
        {"a render texture or progress timer below the sprite it shows, either way round, the sprite a skin too",
         "local rt, s = cc.RenderTexture:new(), cc.Sprite:create() rt:setSprite(s) s:addChild(rt) "
         "local first = tostring(rt:getParent()) local rt2, s2 = cc.RenderTexture:new(), ccs.Skin:create() "
         "s2:addChild(rt2) rt2:setSprite(s2) local p = cc.ProgressTimer:create(ccs.Skin:create()) "
         "p:getSprite():addChild(p) local s3 = cc.Sprite:create() s3:addChild(p) p:setSprite(s3) "
         "return first .. ' ' .. tostring(rt2:getSprite() == s2) .. ' ' .. tostring(p:getParent() == s3) .. ' ' "
         ".. tostring(p:getSprite() == s3)",
         "nil false true false"},
        {"an array in itself or in an array it holds, directly or through a node; arrays of arrays are taken",
         "local a, b, c = CCArray:create(), CCArray:create(), CCArray:create() a:addObject(a) "
         "a:insertObject(a, 0) b:addObject(a) a:addObject(b) a:addObjectsFromArray(b) "
         "local n = cc.Node:create() n:setUserObject(c) c:addObject(n) c:addObject(b) c:replaceObjectAtIndex(0, n) "
         "local counts = a:count() .. ' ' .. c:count() local d = CCArray:create() d:addObject(b) d:addObject(b) "
         "d:addObjectsFromArray(d) local e = CCArray:create() e:addObject(d) "
         "return counts .. ' ' .. d:count() .. ' ' .. e:count()",
         "0 1 4 1"},
        {"a rich text holding itself through an element's node or its user object",
         "local r, w = ccui.RichText:create(), cc.Node:create() w:setUserObject(r) "
         "r:pushBackElement(ccui.RichElementCustomNode:create(1, {r = 0, g = 0, b = 0}, 255, w)) "
         "local v = cc.Node:create() r:pushBackElement(ccui.RichElementCustomNode:create(2, {r = 0, g = 0, b = 0}, 255, v)) "
         "v:addChild(r) local u = cc.Node:create() u:addChild(r) local cu = u:getReferenceCount() r:setUserObject(u) "
         "local e = ccui.RichElementCustomNode:create(3, {r = 0, g = 0, b = 0}, 255, cc.Node:create()) "
         "r:pushBackElement(e) "
         "return tostring(r:getParent() == u) .. ' ' .. (u:getReferenceCount() - cu) .. ' ' "
         ".. tostring(e:init(0, {r = 0, g = 0, b = 0}, 0, r))",
         "true 0 false"},
        {"a node running the action that is its user object; another node runs one",
         "local move = function() return cc.RepeatForever:create(cc.MoveBy:create(1, {x = 1, y = 0})) end "
         "local n, a = cc.Node:create(), move() n:setUserObject(a) local c = n:getReferenceCount() "
         "n:runAction(a) local m = cc.Node:create() m:runAction(move()) "
         "return (n:getReferenceCount() - c) .. ' ' .. n:getNumberOfRunningActions() .. ' ' "
         ".. m:getNumberOfRunningActions()",
         "0 0 1"},
        {"a component showing its owner or a node above it, either way round; another node is taken",
         "local p, n = cc.Node:create(), cc.Node:create() p:addChild(n) "
         "local up = tostring(n:addComponent(ccs.ComRender:create(p, 'up'))) "
         "local c = ccs.ComRender:create(cc.Node:create(), 'own') local own = tostring(n:addComponent(c)) "
         "c:setNode(p) "
         "return up .. ' ' .. own .. ' ' .. tostring(c:getNode() ~= p)",
         "false true true"},
        {"a call action as its own callback target",
         "local a = cc.CallFunc:create(function() end) local n = a:getReferenceCount() "
         "a:setTargetCallback(a) return a:getReferenceCount() - n",
         "0"},
        {"the innermost of arrays nested from the inside out, or a child a script took off, closing a loop",
         "local a = CCArray:create() local inner = a for i = 1, 50 do local b = CCArray:create() b:addObject(a) "
         "a = b end inner:addObject(a) local p, c = cc.Node:create(), cc.Node:create() p:addChild(c) "
         "c:setParent(nil) c:addChild(p) return inner:count() .. ' ' .. tostring(p:getParent())",
         "0 nil"},
        {"a scene holding a transition into it, or a grid node holding the node it is below; other nodes are taken",
         "local s = cc.Scene:create() local t = cc.TransitionMoveInL:create(1, s) local ct = t:getReferenceCount() "
         "s:setUserObject(t) local first = t:getReferenceCount() - ct "
         "local g, p, w = cc.NodeGrid:create(), cc.Node:create(), cc.Node:create() p:addChild(g) g:setTarget(w) "
         "local cp = p:getReferenceCount() w:setUserObject(p) local second = p:getReferenceCount() - cp "
         "local m = cc.Node:create() ct = t:getReferenceCount() m:setUserObject(t) "
         "return first .. ' ' .. second .. ' ' .. (t:getReferenceCount() - ct)",
         "0 0 1"},
        {"a grid node as its own target, or targeting the node it is below; another node is taken",
         "local g, p, w = cc.NodeGrid:create(), cc.Node:create(), cc.Node:create() p:addChild(g) "
         "local cg, cp, cw = g:getReferenceCount(), p:getReferenceCount(), w:getReferenceCount() "
         "g:setTarget(g) g:setTarget(p) local first, second = g:getReferenceCount() - cg, p:getReferenceCount() - cp "
         "g:setTarget(w) return first .. ' ' .. second .. ' ' .. (w:getReferenceCount() - cw)",
         "0 0 1"},
        {"a list view as its own item model, or a model holding the list, either way round; another is taken",
         "local l, m, k = ccui.ListView:create(), ccui.Widget:create(), ccui.Widget:create() "
         "local cl = l:getReferenceCount() l:setItemModel(l) m:setUserObject(l) local first = l:getReferenceCount() - cl "
         "local cm = m:getReferenceCount() l:setItemModel(m) local second = m:getReferenceCount() - cm "
         "l:setItemModel(k) m:setUserObject(nil) cm = m:getReferenceCount() l:setItemModel(m) "
         "local third = m:getReferenceCount() - cm m:setUserObject(l) "
         "return first .. ' ' .. second .. ' ' .. third .. ' ' .. (l:getReferenceCount() - cl)",
         "1 0 1 0"},
        {"a table view's free cell holding the table; a cell it does not hold is taken",
         "local t, made, n = cc.TableView:create({width = 100, height = 100}), {}, 2 "
         "t:registerScriptHandler(function() return 40, 100 end, 6) "
         "t:registerScriptHandler(function(v) local c = v:dequeueCell() or cc.TableViewCell:create() "
         "  made[#made + 1] = c return c end, 7) "
         "t:registerScriptHandler(function() return n end, 8) t:reloadData() n = 0 t:reloadData() "
         "local ct = t:getReferenceCount() made[1]:setUserObject(t) local first = t:getReferenceCount() - ct "
         "cc.TableViewCell:create():setUserObject(t) return first .. ' ' .. (t:getReferenceCount() - ct)",
         "0 1"},
    };
    // A failed row does not stop the loop, so one run reports them all. The last row relies on the
    // table keeping its free cells: two cells are made, then the count drops to 0 and the reload
    // sets both free. Neither is in use any more, yet the table still holds them, so made[1] may
    // not take the table as its user object and the count stays. A cell that the table has never
    // seen may, which gives "0 1".
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.name;
}

// Covers holders that keep a node in a member of their own as well as, or instead of, among their
// children: sub-items, containers, pages, list items, displays, cells. Taking such a node off its
// parent does not end that second hold, so a check that walked the children alone would miss the
// loop. The list view row shows it: after w:removeFromParent() the list still counts 1 item, and w
// is still refused the list as its user object, hence "1 0".
TEST_F(SelfHoldingBindingsTest, NodesHeldBesideChildrenRefuseTheirHoldersEitherWayRound)
{
    // Each row has a name, a script, the expected answer and the text of the refusal. In the
    // scripts, links(x, y) answers 0 when x is refused y and 1 when it takes it: in the row on the
    // follow action, n is refused the action that follows it, while a fresh node takes the same
    // action, so the answer is "0 1". In the multiplex row, l holds m and is refused, m is refused
    // as its own layer, k is taken, and k may then no longer hold m: "0 1 0 0".
    const RefusedLinkCase cases[] = {
        {"a toggle's sub-item holding the toggle, shown or not; other sub-items are taken",
         "local x = cc.MenuItemFont:create('x') local t = cc.MenuItemToggle:create(x) "
         "local a = cc.MenuItemFont:create('a') a:setUserObject(t) t:addSubItem(a) t:setSelectedIndex(1) "
         "local first = tostring(t:getSelectedItem() == x) "
         "local b, c = cc.MenuItemFont:create('b'), cc.MenuItemFont:create('c') t:addSubItem(b) "
         "t:addSubItem(c) local later = links(c, t) t:setSelectedIndex(1) "
         "return first .. ' ' .. tostring(t:getSelectedItem() == b) .. ' ' .. later",
         "true true 0", "MenuItemToggle: a sub-item that holds the toggle is refused"},
        {"a scroll view's container holding the view, set or at the initialiser, or once taken off it",
         "local v = cc.ScrollView:create({width = 100, height = 100}) local c = v:getContainer() "
         "local k = cc.Node:create() k:setUserObject(v) v:setContainer(k) "
         "local first = tostring(v:getContainer() == c) "
         "c:removeFromParent() local later = links(c, v) "
         "local w, m = cc.ScrollView:new(), cc.Node:create() m:setUserObject(w) "
         "local init = tostring(w:initWithViewSize({width = 10, height = 10}, m)) "
         "local n = cc.Node:create() v:setContainer(n) "
         "return first .. ' ' .. later .. ' ' .. init .. ' ' .. tostring(v:getContainer() == n)",
         "true 0 false true", "ScrollView: a container that holds the view is refused"},
        {"a nine-slice sprite's image source holding it, or its slices taken off it",
         "local r = {x = 0, y = 0, width = 30, height = 30} local s = cc.Scale9Sprite:create() "
         "local b = cc.SpriteBatchNode:createWithTexture(cc.Texture2D:new(), 9) b:setUserObject(s) "
         "local refused = tostring(s:updateWithBatchNode(b, r, false, r)) "
         "local s2 = cc.Scale9Sprite:create() "
         "local b2 = cc.SpriteBatchNode:createWithTexture(cc.Texture2D:new(), 9) "
         "local taken = tostring(s2:updateWithBatchNode(b2, r, false, r)) local slice = s2:getChildren()[1] "
         "s2:removeAllChildren() local source, cut = links(b2, s2), links(slice, s2) "
         "return refused .. ' ' .. taken .. ' ' .. source .. ' ' .. cut",
         "false true 0 0", "Scale9Sprite: an image source that holds the sprite is refused"},
        {"a multiplex given itself or a layer holding it, or a layer it holds that would hold it later",
         "local m = cc.LayerMultiplex:create(cc.Layer:create()) "
         "local l, k = cc.Layer:create(), cc.Layer:create() l:setUserObject(m) "
         "local cl, ck, cm = l:getReferenceCount(), k:getReferenceCount(), m:getReferenceCount() "
         "m:addLayer(l) m:addLayer(m) m:addLayer(k) local later = links(k, m) "
         "return (l:getReferenceCount() - cl) .. ' ' .. (k:getReferenceCount() - ck) .. ' ' "
         ".. (m:getReferenceCount() - cm) .. ' ' .. later",
         "0 1 0 0", "LayerMultiplex::addLayer: a layer that is or holds the multiplex is refused"},
        {"a node holding the action that follows it; another node may hold it",
         "local n = cc.Node:create() local f = cc.Follow:create(n) "
         "return links(n, f) .. ' ' .. links(cc.Node:create(), f)",
         "0 1", "Node: a user object that holds this node is refused"},
        {"a page view's page holding the view, added or once taken off it",
         "local v, p = ccui.PageView:create(), ccui.Layout:create() p:setUserObject(v) v:addPage(p) "
         "local first = #v:getPages() local q = ccui.Layout:create() v:addPage(q) q:removeFromParent() "
         "local later = links(q, v) return first .. ' ' .. #v:getPages() .. ' ' .. later",
         "0 1 0", "PageView: addPage of a page that holds the view is refused"},
        {"a list view's item taken off its inner container, then holding the list",
         "local l, w = ccui.ListView:create(), ccui.Widget:create() l:pushBackCustomItem(w) "
         "w:removeFromParent() return #l:getItems() .. ' ' .. links(w, l)",
         "1 0", "Node: a user object that holds this node is refused"},
        {"a slider's ball image taken off the node showing it, then holding the slider",
         "local s = ccui.Slider:create() s:getProtectedChildByTag(-1):setTag(1) "
         "s:getProtectedChildByTag(-1):setTag(2) local b = s:getProtectedChildByTag(-1):getChildren()[1] "
         "b:removeFromParent() return tolua.type(b) .. ' ' .. links(b, s)",
         "cc.Sprite 0", "Node: a user object that holds this node is refused"},
        {"an animation manager's base object holding it further down, or a base object holding it later",
         "local m, n = cc.CCBAnimationManager:new(), cc.Node:create() "
         "local p, r = cc.Node:create(), cc.Node:create() p:addChild(r) r:setUserObject(m) "
         "local cp = p:getReferenceCount() m:setObject(p, n, 'visible') "
         "local first = p:getReferenceCount() - cp "
         "local x = cc.Node:create() local cx = x:getReferenceCount() m:setObject(x, n, 'opacity') "
         "return first .. ' ' .. (x:getReferenceCount() - cx) .. ' ' .. links(x, m)",
         "0 1 0", "CCBAnimationManager: a base object that is or holds the animation manager is refused"},
        {"a bone's display holding the bone, either way round",
         "local b, n = ccs.Bone:create('b'), cc.Node:create() n:setUserObject(b) "
         "local cn = n:getReferenceCount() b:addDisplay(n, 0) local first = n:getReferenceCount() - cn "
         "local m = cc.Node:create() "
         "b:addDisplay(m, 0) return first .. ' ' .. links(m, b)",
         "0 0", "DisplayManager::addDisplay: refused a display that is bone \"b\" or holds it"},
        {"a bone's child armature holding the bone, either way round",
         "local b, a = ccs.Bone:create('b'), ccs.Armature:create() a:setUserObject(b) b:setChildArmature(a) "
         "local first = tostring(b:getChildArmature()) local k = ccs.Armature:create() b:setChildArmature(k) "
         "return first .. ' ' .. tostring(b:getChildArmature() == k) .. ' ' .. links(k, b)",
         "nil true 0", "Bone::setChildArmature: an armature that holds \"b\" is refused"},
        {"a table view's cell in use taken off the container, or a new cell holding the table",
         "local t, bad = cc.TableView:create({width = 100, height = 100}), false "
         "t:registerScriptHandler(function() return 40, 100 end, 6) "
         "t:registerScriptHandler(function(v) local c = cc.TableViewCell:create() "
         "  if bad then c:setUserObject(v) end return c end, 7) "
         "t:registerScriptHandler(function() return 1 end, 8) t:reloadData() local c0 = t:cellAtIndex(0) "
         "c0:removeFromParent() local later = links(c0, t) bad = true t:reloadData() "
         "return later .. ' ' .. tostring(t:cellAtIndex(0))",
         "0 nil", "TableView: the cell for index 0 is refused as a child; it is left out"},
        {"a parent or owner a script sets that holds the node or component, either way round",
         "local p, n = cc.Node:create(), cc.Node:create() p:setUserObject(n) n:setParent(p) "
         "local first = tostring(n:getParent()) "
         "local q, m = cc.Node:create(), cc.Node:create() m:setParent(q) "
         "local later = links(q, m) local c, o = cc.Component:create(), cc.Node:create() o:setUserObject(c) "
         "c:setOwner(o) return first .. ' ' .. tostring(m:getParent() == q) .. ' ' .. later .. ' ' "
         ".. tostring(c:getOwner())",
         "nil true 0 nil", "Node:setParent: a parent that holds the node is refused"},
    };
    // Two scripts are easy to break. The slider row finds the ball by tag: a lookup of -1 gives
    // the first protected child with that tag, so the two found first are retagged 1 and 2 and the
    // third lookup reaches the next one. The table view row first takes the cell in use off its
    // container and sees it still refuse the table; then bad makes the handler return a cell that
    // already holds the table, which is left out, so index 0 has no cell after the reload: "0
    // nil".
    expectRefusedLinks(L, cases);
}

// Both checks work on the one shared Director and look at what it still has afterwards, since a
// call that is refused must not leave a half-made change.
TEST_F(SelfHoldingBindingsTest, DirectorRefusesSecondInitAndUnusableScaleFactors)
{
    // The false is the refusal itself. Comparing the scheduler before and after shows that the
    // refused call did not put a new one in place, which would cut off whatever was scheduled on
    // the old one.
    EXPECT_EQ("false true", eval("local d = cc.Director:getInstance() local s = d:getScheduler() "
                                 "return tostring(d:init()) .. ' ' .. tostring(d:getScheduler() == s)"));
    // The valid 2 is set first, so the answer can be 2 only if each later value was turned down.
    // The list has zero, a negative number, both infinities and NaN; the last needs a test of its
    // own kind, because NaN compares false with everything, so a check such as f <= 0 alone lets
    // it through.
    EXPECT_EQ(
        "2",
        eval("local d = cc.Director:getInstance() d:setContentScaleFactor(2) "
             "for _, f in ipairs({0, -1, math.huge, -math.huge, 0 / 0}) do d:setContentScaleFactor(f) end "
             "return d:getContentScaleFactor()"));
}

// Converting a floating-point value that does not fit into an int is undefined in C++, so the
// limit has to be applied before the conversion. Infinity and NaN have no int value at all; 2 ^ 53
// is an ordinary whole number in Lua but far above 2147483647. The height stays 1, so the width is
// the only extreme value in each view. The test checks no resulting size: reaching the final
// return is the whole result.
TEST_F(SelfHoldingBindingsTest, ViewsAndTextTexturesTakeNumbersPastTheIntRange)
{
    // Sizes from scripts saturate where they become pixels.
    EXPECT_EQ("ok", eval("for _, w in ipairs({math.huge, 0 / 0, 2 ^ 53}) do "
                         "cc.GLView:createWithRect('v', {x = 1, y = 1, width = w, height = 1}) end "
                         "local t = cc.Texture2D:new() "
                         "t:initWithString('a', 'Arial', math.huge) t:initWithString('a', 'Arial', 0 / 0) "
                         "return 'ok'"));
}

} // namespace
} // namespace tesmo::test
