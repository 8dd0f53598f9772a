"""The seeds of the script-call fuzz target, as the steps a script takes (encode.py writes them).

Each seed walks one sequence that once crashed the client or corrupted its state, or that stands
at the door of a whole family of classes, so the fuzzer starts deep. Objects are named by class:
Obj("cc.Sprite") is the most recent live sprite, Obj("cc.Sprite", 1) the one before.
"""

from arguments import NIL, EventTable, Handler, IndexedTable, New, Obj, Struct

NAN = float("nan")
INF = float("inf")
SEEDS = []
# Reproductions of faults not mended yet, written apart from the corpus (encode.py --repros): each
# fails until its mend lands, and then becomes a seed.
REPROS = []


def seed(name):
    def register(write):
        SEEDS.append((name, write))
        return write
    return register


def repro(name, what):
    def register(write):
        REPROS.append((name, what, write))
        return write
    return register


def in_scene(e, lua_type, creator, *args, form=None):
    """Makes an object and adds it to the running scene."""
    e.create(lua_type, creator, *args, form=form)
    e.add_child(None, Obj(lua_type))


# Sprites, batch nodes, render textures.

@seed("batch-sprite-with-node-children")
def _(e):
    in_scene(e, "cc.SpriteBatchNode", "create", "fuzz.png")
    e.create("cc.Sprite", "create", "fuzz.png")
    for _ in range(8):
        e.create("cc.Node", "create")
        e.call(Obj("cc.Sprite"), "addChild", Obj("cc.Node"))
    e.call(Obj("cc.SpriteBatchNode"), "addSpriteWithoutQuad", Obj("cc.Sprite"), 0, 0)
    e.call(Obj("cc.SpriteBatchNode"), "reorderBatch", True)
    e.frames(2)


@seed("batch-atlas-index-of-plain-child")
def _(e):
    in_scene(e, "cc.SpriteBatchNode", "create", "fuzz.png")
    e.create("cc.Sprite", "create", "fuzz.png")
    e.create("cc.Node", "create")
    e.call(Obj("cc.Sprite"), "addChild", Obj("cc.Node"))
    e.call(Obj("cc.SpriteBatchNode"), "highestAtlasIndexInChild", Obj("cc.Sprite"))
    e.call(Obj("cc.SpriteBatchNode"), "lowestAtlasIndexInChild", Obj("cc.Sprite"))
    e.call(Obj("cc.SpriteBatchNode"), "atlasIndexForChild", Obj("cc.Sprite"), 1)


@seed("sprite-update-transform-under-plain-node")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.create("cc.SpriteBatchNode", "create", "fuzz.png")
    e.create("cc.Sprite", "create", "fuzz.png")
    e.call(Obj("cc.Node", 1), "addChild", Obj("cc.Sprite"))
    e.call(Obj("cc.Sprite"), "setBatchNode", Obj("cc.SpriteBatchNode"))
    e.call(Obj("cc.Sprite"), "setAtlasIndex", 0)
    e.call(Obj("cc.Sprite"), "setDirty", True)
    e.call(Obj("cc.Sprite"), "updateTransform")
    e.frames(1)


@seed("batch-refused-removal")
def _(e):
    in_scene(e, "cc.SpriteBatchNode", "create", "fuzz.png")
    for _ in range(3):
        e.create("cc.Sprite", "create", "fuzz.png")
        e.call(Obj("cc.SpriteBatchNode"), "addChild", Obj("cc.Sprite"))
    e.call(Obj("cc.Sprite", 1), "setAtlasIndex", 100)
    e.call(Obj("cc.SpriteBatchNode"), "removeChild", Obj("cc.Sprite", 1), True)
    e.frames(2)


@seed("render-texture-second-init")
def _(e):
    in_scene(e, "cc.RenderTexture", "create", 16, 16)
    e.call(Obj("cc.RenderTexture"), "initWithWidthAndHeight", 32, 32, 0)
    e.frames(1)


@seed("animation-nil-frame")
def _(e):
    e.create("cc.Animation", "create")
    e.call(Obj("cc.Animation"), "addSpriteFrame", NIL)
    e.create("cc.Sprite", "create", "fuzz.png")
    e.call(Obj("cc.Animation"), "setDelayPerUnit", 0.25)
    e.create("cc.Animate", "create", Obj("cc.Animation"))
    e.add_child(None, Obj("cc.Sprite"))
    e.action("run", Obj("cc.Sprite"), Obj("cc.Animate"))
    e.frames(3)


# Labels and menus.

@seed("menu-item-sprite-lost-images")
def _(e):
    e.create("cc.Sprite", "create", "fuzz.png")
    e.create("cc.Sprite", "create", "fuzz.png")
    e.create("cc.MenuItemSprite", "create", Obj("cc.Sprite", 1), Obj("cc.Sprite"))
    e.create("cc.Menu", "create")
    e.add_child(None, Obj("cc.Menu"))
    e.call(Obj("cc.Menu"), "addChild", Obj("cc.MenuItemSprite"))
    e.call(Obj("cc.MenuItemSprite"), "removeAllChildren")
    e.frames(1)  # the pool lets the images go
    e.forget("cc.Sprite")
    e.forget("cc.Sprite")
    e.call(Obj("cc.MenuItemSprite"), "selected")
    e.call(Obj("cc.MenuItemSprite"), "unselected")
    e.touch("began", 160, 240)
    e.touch("ended", 160, 240)
    e.frames(1)


@seed("menu-item-label-lost-label")
def _(e):
    e.create("cc.Label", "createWithBMFont", "font.fnt", "ab 1")
    e.create("cc.MenuItemLabel", "create", Obj("cc.Label"))
    e.add_child(None, Obj("cc.MenuItemLabel"))
    e.call(Obj("cc.Label"), "removeFromParent")
    e.frames(1)
    e.forget("cc.Label")
    e.call(Obj("cc.MenuItemLabel"), "setString", "abc")
    e.call(Obj("cc.MenuItemLabel"), "selected")
    e.frames(1)


@seed("label-glow-then-outline")
def _(e):
    in_scene(e, "cc.Label", "createWithSystemFont", "abc", "Arial", 16)
    e.call(Obj("cc.Label"), "enableGlow", Struct(255, 0, 0, 255))
    e.call(Obj("cc.Label"), "enableOutline", Struct(0, 0, 255, 255), 2)
    e.call(Obj("cc.Label"), "disableEffect")
    e.call(Obj("cc.Label"), "getScaleX")
    e.frames(1)


@seed("menu-item-font-size")
def _(e):
    e.create("cc.MenuItemFont", "create", "abc")
    e.call(Obj("cc.MenuItemFont"), "setFontSizeObj", -1)
    e.call(Obj("cc.MenuItemFont"), "setFontSizeObj", 65535)
    e.call(Obj("cc.MenuItemFont"), "getFontSizeObj")


# Actions and transitions.

@seed("repeat-move-by")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.create("cc.MoveBy", "create", 0.25, Struct(10, 0))
    e.create("cc.Repeat", "create", Obj("cc.MoveBy"), 3)
    e.action("run", Obj("cc.Node"), Obj("cc.Repeat"))
    for _ in range(6):
        e.frames(4)


@seed("action-target-freed")
def _(e):
    e.create("cc.MoveBy", "create", 1, Struct(10, 0))
    e.create("cc.Node", "create")
    e.retain(Obj("cc.MoveBy"))
    e.call(Obj("cc.MoveBy"), "startWithTarget", Obj("cc.Node"))
    e.frames(1)  # the pool frees the node
    e.forget("cc.Node")
    e.call(Obj("cc.MoveBy"), "update", 0.5)
    e.call(Obj("cc.MoveBy"), "step", 0.5)
    e.call(Obj("cc.MoveBy"), "getTarget")


@seed("sequence-target-freed")
def _(e):
    e.create("cc.DelayTime", "create", 0.25)
    e.create("cc.MoveBy", "create", 1, Struct(10, 0))
    e.create("cc.Sequence", "create", Obj("cc.DelayTime"), Obj("cc.MoveBy"), form="any")
    e.create("cc.Node", "create")
    e.retain(Obj("cc.Sequence"))
    e.call(Obj("cc.Sequence"), "startWithTarget", Obj("cc.Node"))
    e.frames(1)
    e.forget("cc.Node")
    e.call(Obj("cc.Sequence"), "step", 0.5)
    e.call(Obj("cc.Sequence"), "update", 1)


@seed("transition-negative-duration")
def _(e):
    e.create("cc.Scene", "create")
    e.create("cc.TransitionFade", "create", -1, Obj("cc.Scene"))
    e.scene("replace", Obj("cc.TransitionFade"))
    e.frames(4)
    e.touch("began", 10, 10)
    e.touch("ended", 10, 10)


@seed("transition-ease-scene")
def _(e):
    e.create("cc.Scene", "create")
    e.create("cc.TransitionSlideInR", "create", 0.5, Obj("cc.Scene"))
    e.create("cc.MoveBy", "create", 1, Struct(10, 0))
    e.call(Obj("cc.TransitionSlideInR"), "easeActionWithAction", Obj("cc.MoveBy"))
    e.scene("replace", Obj("cc.TransitionSlideInR"))
    e.frames(4)


@seed("transition-added-below-its-out-scene")
def _(e):
    in_scene(e, "cc.Scene", "create")
    e.create("cc.TransitionMoveInT", "create", 0, Obj("cc.Scene"))
    e.create("cc.Scene", "create")
    e.create("cc.TransitionMoveInT", "create", 0, Obj("cc.Scene"))
    e.add_child(None, Obj("cc.TransitionMoveInT"))
    e.frames(2)


@seed("transition-fade-tiles-below-a-node-in-tree")
def _(e):
    e.create("cc.Scene", "create")
    e.create("cc.TransitionFadeBL", "create", 1, Obj("cc.Scene"))
    in_scene(e, "cc.Node", "create")
    e.add_child(Obj("cc.Node"), Obj("cc.TransitionFadeBL"))
    e.frames(3)


# Particles and tile maps.

@seed("particles-shrink-batch-grow")
def _(e):
    in_scene(e, "cc.ParticleSystemQuad", "createWithTotalParticles", 100)
    e.call(Obj("cc.ParticleSystemQuad"), "setTotalParticles", 10)
    e.create("cc.ParticleBatchNode", "create", "fuzz.png")
    e.call(Obj("cc.ParticleSystemQuad"), "removeFromParent")
    e.call(Obj("cc.ParticleBatchNode"), "addChild", Obj("cc.ParticleSystemQuad"))
    e.call(Obj("cc.ParticleBatchNode"), "removeChild", Obj("cc.ParticleSystemQuad"), False)
    e.call(Obj("cc.ParticleSystemQuad"), "setTotalParticles", 100)
    e.add_child(None, Obj("cc.ParticleSystemQuad"))
    e.frames(4)


@seed("particles-full-after-shrink")
def _(e):
    in_scene(e, "cc.ParticleFire", "create")
    e.frames(4)
    e.frames(4)
    e.call(Obj("cc.ParticleFire"), "setTotalParticles", 10)
    e.call(Obj("cc.ParticleFire"), "isFull")
    e.frames(4)


@seed("tile-map-gid-flag-bits")
def _(e):
    in_scene(e, "cc.TMXTiledMap", "create", "map.tmx")
    e.call(Obj("cc.TMXTiledMap"), "getLayer", "ground", result="cc.TMXLayer")
    e.call(Obj("cc.TMXLayer"), "setTileGID", 2 ** 31, Struct(1, 1))
    e.frames(1)
    e.call(Obj("cc.TMXLayer"), "removeTileAt", Struct(1, 1))
    e.call(Obj("cc.TMXLayer"), "setTileGID", 2, Struct(1, 1))
    e.frames(1)


@seed("tile-map-reorder")
def _(e):
    in_scene(e, "cc.TMXTiledMap", "create", "map.tmx")
    e.call(Obj("cc.TMXTiledMap"), "getLayer", "ground", result="cc.TMXLayer")
    e.call(Obj("cc.TMXLayer"), "getTileAt", Struct(1, 1), result="cc.Sprite")
    e.call(Obj("cc.TMXLayer"), "reorderChild", Obj("cc.Sprite"), 5)
    e.call(Obj("cc.TMXLayer"), "reorderBatch", True)
    e.call(Obj("cc.TMXLayer"), "removeTileAt", Struct(3, 3))
    e.frames(1)


# Extension views and controls.

@seed("table-cell-handler-gives-node")
def _(e):
    e.create("cc.Node", "create")
    e.create("cc.TableView", "create", Struct(0, 0, 100, 100))
    e.add_child(None, Obj("cc.TableView"))
    e.call(Obj("cc.TableView"), "registerScriptHandler", Handler(0, 3), 29)       # cell count
    e.call(Obj("cc.TableView"), "registerScriptHandler", Handler(0, Obj("cc.Node")), 28)  # cell
    e.call(Obj("cc.TableView"), "reloadData")
    e.frames(1)


@seed("table-huge-count")
def _(e):
    e.create("cc.TableView", "create", Struct(0, 0, 100, 100))
    e.add_child(None, Obj("cc.TableView"))
    e.call(Obj("cc.TableView"), "registerScriptHandler", Handler(0, 1e12), 29)
    e.call(Obj("cc.TableView"), "reloadData")
    e.call(Obj("cc.TableView"), "setViewSize", Struct(NAN, NAN))
    e.call(Obj("cc.TableView"), "setContentOffset", Struct(0, NAN))
    e.frames(1)


@seed("scroll-handler-removes-view")
def _(e):
    e.create("cc.ScrollView", "create", Struct(100, 100))
    e.add_child(None, Obj("cc.ScrollView"))
    e.call(Obj("cc.ScrollView"), "setContentSize", Struct(0, 0, 320, 480))
    e.call(Obj("cc.ScrollView"), "registerScriptHandler", Handler(1), 21)
    e.call(Obj("cc.ScrollView"), "setContentOffsetInDuration", Struct(-10, -10), 0.25)
    e.frames(2)
    e.remove("self")  # run by the handler: the sender leaves
    e.frames(2)


@seed("scroll-fling-handler-removes-view")
def _(e):
    e.create("cc.ScrollView", "create", Struct(320, 480))
    e.add_child(None, Obj("cc.ScrollView"))
    e.call(Obj("cc.ScrollView"), "setContentSize", Struct(0, 0, 960, 960))
    e.touch("began", 100, 100)
    e.touch("moved", 64, 64)
    e.touch("moved", 30, 30)
    e.call(Obj("cc.ScrollView"), "registerScriptHandler", Handler(1), 21)
    e.touch("ended", 10, 10)
    e.remove("self")
    e.frames(4)


@seed("zoom-handler-removes-view")
def _(e):
    e.create("cc.ScrollView", "create", Struct(100, 100))
    e.add_child(None, Obj("cc.ScrollView"))
    e.call(Obj("cc.ScrollView"), "registerScriptHandler", Handler(1), 22)
    e.call(Obj("cc.ScrollView"), "setZoomScale", 2)
    e.remove("self")
    e.frames(1)


@seed("scroll-view-second-init")
def _(e):
    in_scene(e, "cc.ScrollView", "create", Struct(100, 100))
    e.call(Obj("cc.ScrollView"), "initWithViewSize", Struct(64, 64), NIL)
    e.create("cc.TableView", "create", Struct(0, 0, 100, 100))
    e.call(Obj("cc.TableView"), "initWithViewSize", Struct(64, 64), NIL)
    e.frames(1)


@seed("slider-handler-removes-slider")
def _(e):
    in_scene(e, "cc.ControlSlider", "create", "fuzz.png", "fuzz.png", "fuzz.png", form=1)
    e.call(Obj("cc.ControlSlider"), "registerControlEventHandler", Handler(1), 256)
    e.create("cc.Touch", "new")
    e.call(Obj("cc.Touch"), "setTouchInfo", 0, 0, 0)
    e.call(Obj("cc.ControlSlider"), "onTouchBegan", Obj("cc.Touch"), NIL)
    e.call(Obj("cc.ControlSlider"), "onTouchEnded", Obj("cc.Touch"), NIL)
    e.remove("self")
    e.frames(1)


# Widgets and listeners: a handler on a widget that removes it, and a touch listener.

@seed("button-handler-removes-button")
def _(e):
    in_scene(e, "ccui.Button", "create", "fuzz.png")
    e.call(Obj("ccui.Button"), "setPosition", 160, 240)
    e.call(Obj("ccui.Button"), "addTouchEventListener", Handler(1))
    e.touch("began", 160, 240)
    e.remove("parent")
    e.touch("ended", 160, 240)
    e.frames(2)


@seed("node-schedule-replaces-scene")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.call(Obj("cc.Node"), "scheduleUpdateWithPriorityLua", Handler(2), 0)
    e.frames(1)
    e.scene("replace")
    e.gc()
    e.frames(2)


@seed("scroll-view-next-focus-from-itself")
def _(e):
    e.create("ccui.ScrollView", "createInstance")
    e.call(Obj("ccui.ScrollView"), "findNextFocusedWidget", 0, Obj("ccui.ScrollView"))
    e.create("ccui.ListView", "createInstance")
    e.call(Obj("ccui.ListView"), "setLayoutType", 0)
    e.call(Obj("ccui.ListView"), "findNextFocusedWidget", 3, Obj("ccui.ListView"))


# Objects made to hold themselves, and the Director's own guards.

@seed("fade-own-reverse")
def _(e):
    e.create("cc.FadeOut", "create", -10)
    e.call(Obj("cc.FadeOut"), "setReverseAction", Obj("cc.FadeOut"))
    e.create("cc.FadeIn", "create", 1)
    e.call(Obj("cc.FadeIn"), "setReverseAction", Obj("cc.FadeOut"))
    e.call(Obj("cc.FadeOut"), "setReverseAction", Obj("cc.FadeIn"))


@seed("repeat-own-inner-action")
def _(e):
    e.create("cc.MoveBy", "create", 1, Struct(10, 0))
    e.create("cc.Repeat", "create", Obj("cc.MoveBy"), 8)
    e.call(Obj("cc.Repeat"), "setInnerAction", Obj("cc.Repeat"))
    e.create("cc.RepeatForever", "create", Obj("cc.MoveBy"))
    e.call(Obj("cc.RepeatForever"), "setInnerAction", Obj("cc.RepeatForever"))
    in_scene(e, "cc.Node", "create")
    e.action("run", Obj("cc.Node"), Obj("cc.Repeat"))
    e.frames(2)


@seed("clipping-node-own-stencil")
def _(e):
    e.create("cc.ClippingNode", "create")
    e.call(Obj("cc.ClippingNode"), "setStencil", Obj("cc.ClippingNode"))
    e.create("cc.Node", "create")
    e.create("cc.ClippingNode", "create", Obj("cc.Node"), form=1)
    e.call(Obj("cc.Node", 1), "addChild", Obj("cc.ClippingNode"))
    e.frames(1)


@seed("node-own-user-object")
def _(e):
    e.create("ccui.RichText", "create")
    e.call(Obj("ccui.RichText"), "setUserObject", Obj("ccui.RichText"))


@seed("director-second-init")
def _(e):
    e.create("cc.Director", "getInstance")
    e.call(Obj("cc.Director"), "init")
    e.frames(1)


@seed("view-boxes-past-the-int-range")
def _(e):
    e.create("cc.GLView", "createWithRect", "abc", Struct(1, 1, 1, 1), 0)
    e.call(Obj("cc.GLView"), "setScissorInPoints", 0, 0, 0, 9007199254740992)
    e.call(Obj("cc.GLView"), "setViewPortInPoints", 0, 0, 9007199254740992, 0)


@seed("view-frame-past-the-int-range")
def _(e):
    e.create("cc.GLView", "createWithRect", "abc", Struct(1, 1, 9007199254740992, 1), 0)


@seed("call-action-own-callback-target")
def _(e):
    e.create("cc.CallFunc", "create", None)
    e.call(Obj("cc.CallFunc"), "setTargetCallback", Obj("cc.CallFunc"))


@seed("second-view-gone-with-the-frame")
def _(e):
    in_scene(e, "cc.Sprite", "create", "fuzz.png")
    e.create("cc.GLView", "createWithRect", "abc", Struct(1, 1, 16, 16), 0)
    e.frames(2)  # the first frame's pool lets the view go; the second draws the sprite


@seed("control-button-own-title")
def _(e):
    e.create("cc.ControlButton", "create")
    e.call(Obj("cc.ControlButton"), "setTitleLabelForState", Obj("cc.ControlButton"), 1)
    e.call(Obj("cc.ControlButton"), "setColor", Struct(10, 0, 0))
    e.frames(1)


@seed("control-button-own-title-label")
def _(e):
    e.create("cc.ControlButton", "create")
    e.call(Obj("cc.ControlButton"), "setTitleLabel", Obj("cc.ControlButton"))
    e.frames(1)


@seed("edit-box-infinite-height")
def _(e):
    e.create("cc.Scale9Sprite", "new")
    e.create("cc.EditBox", "create", Struct(0, -float("inf")), Obj("cc.Scale9Sprite"))
    e.frames(1)


@seed("scroll-view-own-container")
def _(e):
    e.create("cc.ScrollView", "new")
    e.call(Obj("cc.ScrollView"), "setContainer", Obj("cc.ScrollView"))
    e.call(Obj("cc.ScrollView"), "setContentSize", Struct(0, 0, 320, 480), form="any")
    e.frames(1)


@seed("view-zero-zoom")
def _(e):
    e.create("cc.GLView", "createWithRect", "abc", Struct(1, 1, 1, 1), 0)
    e.create("cc.Director", "getInstance")
    e.call(Obj("cc.Director"), "setOpenGLView", Obj("cc.GLView"))
    e.call(Obj("cc.Director"), "setContentScaleFactor", 0)
    e.frames(1)


# Handlers whose bodies act on their owners, tables read through __index, the tolua functions,
# GL buffer names and a listener that dispatches its own event: each seed here runs clean and stands
# a byte away (an action, a number of parents, a name, a handler's mode) from a fault; the same
# writers with that byte changed are the reproductions at the end.

def update_acting_on_owner(e, action, up=0):
    """A node's script update acts on the node (or a parent), which its parent alone holds."""
    in_scene(e, "cc.Node", "create")
    if up:
        e.create("cc.Node", "create")
        e.call(Obj("cc.Node", 1), "addChild", Obj("cc.Node"))
    e.frames(1)  # the pool lets the nodes go
    e.call(Obj("cc.Node"), "scheduleUpdateWithPriorityLua", Handler(body=lambda b: b.owner(action, up=up)), 0,
           form="any")
    e.frames(2)


def exit_handler_acting_on_parent(e, action):
    """A child's node-event handler acts on its parent once, as the parent's removeAllChildren runs."""
    in_scene(e, "cc.Node", "create")
    e.create("cc.Node", "create")
    e.call(Obj("cc.Node", 1), "addChild", Obj("cc.Node"))
    e.call(Obj("cc.Node"), "registerScriptHandler", Handler(body=lambda b: b.owner(action, up=1), once=True),
           form="any")
    e.frames(1)  # the pool lets the parent go: the scene alone holds it
    e.call(Obj("cc.Node", 1), "removeAllChildren")
    e.frames(1)


def enter_handler_acting_on_retained_node(e, actions):
    """The node-event handler of a node the script alone holds acts on it once, as it is added."""
    e.create("cc.Node", "create")
    e.retain(Obj("cc.Node"))
    e.frames(1)  # the pool lets it go: the script's retain alone holds it

    def body(b):
        for action in actions:
            b.owner(action)
    e.call(Obj("cc.Node"), "registerScriptHandler", Handler(body=body, once=True), form="any")
    e.add_child(None, Obj("cc.Node"))
    e.frames(1)


def index_handler_acting_on_callee(e, action):
    """setPosition of a node its parent alone holds, given a table whose reads act on the node."""
    in_scene(e, "cc.Node", "create")
    e.frames(1)
    e.call(Obj("cc.Node"), "setPosition", IndexedTable(10, Handler(body=lambda b: b.owner(action))))
    e.frames(1)


def custom_listener_dispatching_again(e, once):
    """A custom listener whose handler dispatches its event again: once, or at every call."""
    e.create("cc.EventListenerCustom", "create", "abc", Handler(body=lambda b: b.reenter(), once=once), form="any")
    e.create("cc.Director", "getInstance")
    e.call(Obj("cc.Director"), "getEventDispatcher", result="cc.EventDispatcher")
    e.call(Obj("cc.EventDispatcher"), "addEventListenerWithFixedPriority", Obj("cc.EventListenerCustom"), 1)
    e.create("cc.EventCustom", "new", "abc")
    e.call(Obj("cc.EventDispatcher"), "dispatchEvent", Obj("cc.EventCustom"))


def buffer_data_on_bound_name(e, name):
    """gl.bufferData of 4 bytes into the array buffer of that name while sprites are drawn."""
    for _ in range(2):
        in_scene(e, "cc.Sprite", "create", "fuzz.png")
    e.frames(1)
    e.plain("gl._bindBuffer", 34962, name)
    e.plain("gl.bufferData", 34962, 1, [0, 0], 35048)
    e.frames(2)


seed("update-body-acts-on-its-node")(lambda e: update_acting_on_owner(e, "removeAllChildren"))
seed("exit-handler-body-acts-on-parent")(lambda e: exit_handler_acting_on_parent(e, "remember"))
seed("enter-handler-body-acts-on-retained-node")(
    lambda e: enter_handler_acting_on_retained_node(e, ["remember", "removeAllChildren"]))
seed("index-handler-acts-on-callee")(lambda e: index_handler_acting_on_callee(e, "remember"))
seed("custom-listener-dispatches-again-once")(lambda e: custom_listener_dispatching_again(e, once=True))
seed("gl-buffer-data-with-no-buffer-bound")(lambda e: buffer_data_on_bound_name(e, 0))


@seed("tolua-ownership-given-and-taken-back")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.plain("tolua.takeownership", Obj("cc.Node"))
    e.plain("tolua.releaseownership", Obj("cc.Node"))
    e.plain("tolua.type", Obj("cc.Node"))
    e.plain("tolua.getpeer", Obj("cc.Node"))
    e.frames(1)
    e.gc()


# Sweeps: every bound function called once with plain arguments, the instance functions on a new
# object of the class (or of one deriving from it), so the corpus reaches every bound function from
# the start. Objects are made the way probing found to work (encode.py probes every creator).

SWEEP_CALLS_PER_SEED = 150

# Functions the sweeps leave to the fuzzer, because the plain call trips a fault not mended yet;
# a sweep seed must run clean, or the corpus would fail every run.
SWEEP_SKIPS = set()


# Classes no creator makes, with a class that gives one and the getter that does.
SWEEP_GETTERS = {
    "cc.Console": ("cc.Director", "cc.Director.getConsole"),
    "cc.Mesh": ("cc.Sprite3D", "cc.Sprite3D.getMesh"),
}


# Classes whose only creator is written by hand (its arguments unknown to the tables): the
# objects made first, then the creator's arguments.
SWEEP_RECIPES = {
    "cc.MenuItemLabel": (["cc.Label"], [Obj("cc.Label")]),
    "cc.MenuItemToggle": (["cc.MenuItemImage", "cc.MenuItemImage"],
                          [Obj("cc.MenuItemImage"), Obj("cc.MenuItemImage", 1)]),
    "cc.LayerMultiplex": (["cc.Layer", "cc.Layer"], [Obj("cc.Layer"), Obj("cc.Layer", 1)]),
    "cc.CallFunc": ([], [Handler()]),
    "cc.MenuItemFont": ([], ["abc"]),
    "CCString": ([], ["abc"]),
}


def sweep_make_by_recipe(e, lua_type):
    before, args = SWEEP_RECIPES[lua_type]
    for other in before:
        e.sweep_create(other)
    e.create(lua_type, e.n.creators[lua_type][0][0], *args, form="any")


def sweep_calls(numbering, makers):
    """(kind, class, detail) in order: ("create", class, creator), ("call", class, key) and
    ("get", class, (getter, key))."""
    calls = []
    for lua_type in numbering.creator_classes:
        for creator, _ in enumerate(numbering.creators[lua_type]):
            calls.append(("create", lua_type, creator))
    for key, _ in numbering.any_functions:
        owner = key.rsplit(".", 1)[0]
        if key in SWEEP_SKIPS or owner not in numbering.bases:
            continue
        if key.rsplit(".", 1)[1] in [name for name, _ in numbering.creators.get(owner, [])]:
            continue  # made above
        maker = next((c for c in [owner] + numbering.creator_classes
                      if (c in makers or c in SWEEP_RECIPES) and numbering.is_a(c, owner)), None)
        if maker is not None:
            calls.append(("call", maker, key))
        elif owner in SWEEP_GETTERS and SWEEP_GETTERS[owner][0] in makers:
            giver, getter = SWEEP_GETTERS[owner]
            calls.append(("get", giver, (getter, key)))
        elif key in numbering.on_class and "cc.Node" in makers:
            calls.append(("call", "cc.Node", key))  # called on its class: any object will do
    return calls


def sweep_seeds(numbering, makers):
    calls = sweep_calls(numbering, makers)
    for start in range(0, len(calls), SWEEP_CALLS_PER_SEED):
        chunk = calls[start:start + SWEEP_CALLS_PER_SEED]

        def write(e, chunk=chunk):
            for kind, lua_type, detail in chunk:
                if lua_type in SWEEP_RECIPES:
                    sweep_make_by_recipe(e, lua_type)
                    if kind == "call":
                        e.sweep_call(detail)
                elif kind == "create":
                    maker = makers.get(lua_type)
                    if maker is not None and maker[0] == detail:
                        e.sweep_create(lua_type)
                    else:
                        e.sweep_create(lua_type, detail)
                elif kind == "get":
                    e.sweep_create(lua_type)
                    e.sweep_call(detail[0])
                    e.sweep_call(detail[1])
                else:
                    e.sweep_create(lua_type)
                    e.sweep_call(detail)
            e.frames(1)
        yield f"sweep-{start // SWEEP_CALLS_PER_SEED:02d}", write


# Handlers that free what the native code calling them still uses, tables whose reads run script
# code, ownership a script cannot take, GL buffers the renderer owns, time that cannot recover and
# recursion through the engine deeper than a phone's stack.

# a node's script update removes the node, held only by its parent, inside Node::update (use after free)
seed("update-removes-its-node")(lambda e: update_acting_on_owner(e, "removeFromParent"))
# a node's script update removes its parent, the node's only holder (use after free in Node::update)
seed("update-removes-its-parent")(lambda e: update_acting_on_owner(e, "removeFromParent", up=1))
# a child's exit handler removes its parent while the parent's removeAllChildren runs (use after free in
# Node::leaveChild)
seed("exit-handler-removes-parent")(
    lambda e: exit_handler_acting_on_parent(e, "removeFromParent"))
# an enter handler drops the script's own retain of the node being added and removes it (use after free in
# Node::adoptChild)
seed("enter-handler-releases-and-removes")(
    lambda e: enter_handler_acting_on_retained_node(e, ["release", "removeFromParent"]))
# a table argument's __index handler removes the node called, held only by its parent, while the binding
# converts it (use after free in the generated setPosition)
seed("index-handler-removes-self")(
    lambda e: index_handler_acting_on_callee(e, "removeFromParent"))
# gl.bufferData on the renderer's buffer 8 shrinks it to 4 bytes and the renderer writes a batch into it
# (heap-buffer-overflow in writeVertex)
seed("gl-buffer-data-on-name-8")(
    lambda e: buffer_data_on_bound_name(e, 8))
# a custom listener dispatches its own event again from its handler: script-engine-script recursion
# overflows a 1 MB stack
seed("custom-event-recursion")(
    lambda e: custom_listener_dispatching_again(e, once=False))


# the children's enter handlers remove their parent, held only by the script, during its enter loop (use
# after free in Node::onEnter)
@seed("enter-handlers-free-parent")
def _(e):
    e.create("cc.Node", "create")
    e.retain(Obj("cc.Node"))
    for child in range(2):
        e.create("cc.Node", "create")
        e.call(Obj("cc.Node", 1 + child), "addChild", Obj("cc.Node"))

        def body(b):
            b.owner("release", up=1)
            b.owner("removeFromParent", up=1)
        e.call(Obj("cc.Node"), "registerScriptHandler", Handler(body=body, once=True), form="any")
    e.frames(1)
    e.add_child(None, Obj("cc.Node", 2))
    e.frames(1)


# the rect of cc.Follow:create(target, rect) frees the target while it is converted (use after free in the
# hand-written creator)
@seed("index-handler-removes-follow-target")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.frames(1)
    # A creator's handlers have no owner while it runs: the body removes the most recent node.
    e.create("cc.Follow", "create", Obj("cc.Node"), IndexedTable(10, Handler(body=lambda b: b.remove("self"))))
    e.frames(1)


# tolua.takeownership on a retained node gives it to tolua's collector, which free()s it when the script
# lets the handle go (alloc-dealloc mismatch)
@seed("tolua-takeownership-node")
def _(e):
    e.create("cc.Node", "create")
    e.retain(Obj("cc.Node"))
    e.plain("tolua.takeownership", Obj("cc.Node"))
    e.drop(Obj("cc.Node"))
    e.gc()


# tolua.inherit called with no table (here with no argument at all) crashes inside tolua++ (SEGV in
# tolua_bnd_inherit)
@seed("tolua-inherit-without-table")
def _(e):
    e.plain("tolua.inherit")


# one frame of scheduler:setTimeScale(0/0) leaves every timer and action frozen after the scale is 1 again
# (no crash: the move never happens)
@seed("time-scale-nan")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.create("cc.MoveBy", "create", 0.25, Struct(100, 0))
    e.action("run", Obj("cc.Node"), Obj("cc.MoveBy"))
    e.create("cc.Director", "getInstance")
    e.call(Obj("cc.Director"), "getScheduler", result="cc.Scheduler")
    e.call(Obj("cc.Scheduler"), "setTimeScale", NAN)
    e.frames(1)
    e.call(Obj("cc.Scheduler"), "setTimeScale", 1)
    e.frames(4)


# cc.Sequence of DelayTime(math.huge) and a CallFunc calls the function at once (no crash: the handler,
# which removes the node, runs in the first frame)
@seed("endless-delay-then-call")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.create("cc.DelayTime", "create", INF)
    e.create("cc.CallFunc", "create", Handler(body=lambda b: b.owner("removeFromParent", whom=1)), form="any")
    e.create("cc.Sequence", "create", Obj("cc.DelayTime"), Obj("cc.CallFunc"), form="any")
    e.action("run", Obj("cc.Node"), Obj("cc.Sequence"))
    e.frames(2)


# Loops of holds a script can link, each of which once leaked every object on it (LeakSanitizer at exit).

# a node whose user object is a fade holding the node as its target
@seed("user-object-action-holding-its-node")
def _(e):
    e.create("cc.FadeOut", "create", 0)
    e.create("cc.Node", "create")
    e.call(Obj("cc.FadeOut"), "setTarget", Obj("cc.Node"))
    e.call(Obj("cc.Node"), "setUserObject", Obj("cc.FadeOut"))


# a scene whose user object is a transition into that scene, and a node whose user object is the
# parent of a grid node showing it as its target
@seed("user-object-transition-holding-its-scene")
def _(e):
    # A transition is a scene and a grid node a node: the one made before is counted from them.
    e.create("cc.Scene", "create")
    e.create("cc.TransitionMoveInL", "create", 1, Obj("cc.Scene"))
    e.call(Obj("cc.Scene", 1), "setUserObject", Obj("cc.TransitionMoveInL"))
    e.create("cc.Node", "create")
    e.create("cc.NodeGrid", "create")
    e.call(Obj("cc.Node", 1), "addChild", Obj("cc.NodeGrid"))
    e.create("cc.Node", "create")
    e.call(Obj("cc.NodeGrid"), "setTarget", Obj("cc.Node"))
    e.call(Obj("cc.Node"), "setUserObject", Obj("cc.Node", 2))


# a list view whose item model holds the list view as its user object
@seed("user-object-list-view-item-model-holding-the-list")
def _(e):
    e.create("ccui.ListView", "create")
    e.create("ccui.Widget", "create")
    e.call(Obj("ccui.Widget"), "setUserObject", Obj("ccui.ListView"))
    e.call(Obj("ccui.ListView"), "setItemModel", Obj("ccui.Widget"))
    e.call(Obj("ccui.Widget"), "setUserObject", NIL)
    e.call(Obj("ccui.ListView"), "setItemModel", Obj("ccui.Widget"))
    e.call(Obj("ccui.Widget"), "setUserObject", Obj("ccui.ListView"))


# a table view's free cell (a cell it recycled on a reload) holding the table as its user object
@seed("user-object-table-view-free-cell-holding-the-table")
def _(e):
    e.create("cc.TableViewCell", "create")
    e.retain(Obj("cc.TableViewCell"))
    e.create("cc.TableView", "create", Struct(0, 0, 100, 100))
    e.add_child(None, Obj("cc.TableView"))
    e.call(Obj("cc.TableView"), "registerScriptHandler", Handler(body=lambda b: None, answer=1), 8)
    e.call(Obj("cc.TableView"), "registerScriptHandler",
           Handler(body=lambda b: None, answer=Obj("cc.TableViewCell")), 7)
    e.call(Obj("cc.TableView"), "reloadData")
    e.call(Obj("cc.TableView"), "registerScriptHandler", Handler(body=lambda b: None, answer=0), 8)
    e.call(Obj("cc.TableView"), "reloadData")
    e.call(Obj("cc.TableViewCell"), "setUserObject", Obj("cc.TableView"))
    e.frames(1)


# a render texture added below the sprite (a plain one, then a skin) it shows
@seed("render-texture-below-its-sprite")
def _(e):
    for sprite_type in ("cc.Sprite", "ccs.Skin"):
        e.create("cc.RenderTexture", "new")
        e.create(sprite_type, "create")
        e.call(Obj("cc.RenderTexture"), "setSprite", Obj(sprite_type))
        e.add_child(Obj(sprite_type), Obj("cc.RenderTexture"))


# an array in itself, and two arrays each in the other
@seed("arrays-holding-themselves")
def _(e):
    e.create("CCArray", "create")
    e.call(Obj("CCArray"), "addObject", Obj("CCArray"))
    e.call(Obj("CCArray"), "insertObject", Obj("CCArray"), 0)
    e.create("CCArray", "create")
    e.call(Obj("CCArray"), "addObject", Obj("CCArray", 1))
    e.call(Obj("CCArray", 1), "addObject", Obj("CCArray"))
    e.call(Obj("CCArray", 1), "addObjectsFromArray", Obj("CCArray"))


# a rich text's custom element made again with the text itself as its node
@seed("rich-text-element-holding-the-text")
def _(e):
    e.create("ccui.RichText", "create")
    e.create("cc.Node", "create")
    e.create("ccui.RichElementCustomNode", "create", 1, Struct(0, 0, 0), 255, Obj("cc.Node"))
    e.call(Obj("ccui.RichText"), "insertElement", Obj("ccui.RichElementCustomNode"), 0)
    e.add_child(Obj("cc.Node"), Obj("ccui.RichText"))
    e.call(Obj("ccui.RichElementCustomNode"), "init", 0, Struct(0, 0, 0), 0, Obj("ccui.RichText"))


# a progress timer added below the skin it shows
@seed("progress-timer-below-its-sprite")
def _(e):
    e.create("ccs.Skin", "new")
    e.create("cc.ProgressTimer", "create", Obj("ccs.Skin"))
    e.add_child(Obj("ccs.Skin"), Obj("cc.ProgressTimer"))


# a node running the repeating action that is its user object
@seed("node-runs-its-user-object")
def _(e):
    e.create("cc.Node", "create")
    e.create("cc.MoveBy", "create", 1, Struct(1, 0))
    e.create("cc.RepeatForever", "create", Obj("cc.MoveBy"))
    e.call(Obj("cc.Node"), "setUserObject", Obj("cc.RepeatForever"))
    e.action("run", Obj("cc.Node"), Obj("cc.RepeatForever"))


# a node taking as its own the action manager that already runs its action
@seed("node-takes-the-manager-running-it")
def _(e):
    e.create("cc.ActionManager", "new")
    e.create("cc.Node", "create")
    e.create("cc.MoveBy", "create", 1, Struct(1, 0))
    e.call(Obj("cc.ActionManager"), "addAction", Obj("cc.MoveBy"), Obj("cc.Node"), False)
    e.call(Obj("cc.Node"), "setActionManager", Obj("cc.ActionManager"))


# a render component showing the node it is added to
@seed("render-component-showing-its-owner")
def _(e):
    e.create("cc.Node", "create")
    e.create("ccs.ComRender", "create", Obj("cc.Node"), "fuzz.png")
    e.call(Obj("cc.Node"), "addComponent", Obj("ccs.ComRender"))


# a char map whose cells are wider than any texture
@seed("char-map-past-the-int-range")
def _(e):
    e.create("cc.Texture2D", "new")
    e.create("cc.Label", "createWithCharMap", Obj("cc.Texture2D"), 2147483647, 65535, 0)


# Handlers that call the engine function whose event they serve, and handler levels nesting deep
# trees past the stack.

def owner_calls(*calls):
    """A body calling each (lua_type, name, *args) on the handler's owner."""
    def write(b):
        for lua_type, name, *args in calls:
            b.owner("call")
            b.owner_call(lua_type, name, *args)
    return write


def table_view_handler_calling(e, kind, *calls):
    """A table view whose data-source handler of `kind` (6 size, 8 count, as offsets from the scroll
    handler) makes `calls` on the table at every call, while the table reloads and inserts."""
    e.create("cc.TableViewCell", "create")
    e.retain(Obj("cc.TableViewCell"))
    e.create("cc.TableView", "create", Struct(0, 0, 100, 100))
    e.add_child(None, Obj("cc.TableView"))
    # Bodies without steps: they answer however deep the handlers nest.
    e.call(Obj("cc.TableView"), "registerScriptHandler", Handler(body=lambda b: None, answer=3), 8)
    e.call(Obj("cc.TableView"), "registerScriptHandler",
           Handler(body=lambda b: None, answer=Obj("cc.TableViewCell")), 7)
    e.call(Obj("cc.TableView"), "reloadData")
    e.call(Obj("cc.TableView"), "registerScriptHandler", Handler(body=owner_calls(*calls), answer=3), kind)
    e.call(Obj("cc.TableView"), "insertCellAtIndex", 0)
    e.call(Obj("cc.TableView"), "reloadData")
    e.frames(1)


seed("table-view-count-handler-reloads")(
    lambda e: table_view_handler_calling(e, 8, ("cc.TableView", "reloadData")))
seed("table-view-size-handler-removes-and-inserts")(
    lambda e: table_view_handler_calling(e, 6, ("cc.TableView", "removeCellAtIndex", 0),
                                         ("cc.TableView", "insertCellAtIndex", 1)))


def director_listener_calling(e, event, *calls):
    """A listener of the Director's `event` that makes `calls` (name, *args) on the Director at every
    call; the Director's call `calls[0]` then raises the event."""
    e.create("cc.Director", "getInstance")
    e.call(Obj("cc.Director"), "getEventDispatcher", result="cc.EventDispatcher")

    def body(b):
        # When it runs, the listener (made after the body is written) is live, and the event the
        # handler is called with is the most recent object.
        b.remember("cc.EventListenerCustom")
        b.remember("cc.EventCustom")
        for name, *args in calls:
            b.call(Obj("cc.Director"), name, *args)
    e.create("cc.EventListenerCustom", "create", event, Handler(body=body), form="any")
    e.call(Obj("cc.EventDispatcher"), "addEventListenerWithFixedPriority", Obj("cc.EventListenerCustom"), 1)
    e.call(Obj("cc.Director"), *calls[0])
    e.frames(2)


seed("projection-listener-sets-the-projection")(
    lambda e: director_listener_calling(e, "director_projection_changed", ("setProjection", 1)))
seed("after-draw-listener-draws-a-frame")(
    lambda e: director_listener_calling(e, "director_after_draw", ("drawScene",), ("mainLoop",)))


@seed("stepper-value-handler-sets-the-value")
def _(e):
    e.create("cc.Sprite", "create", "fuzz.png")
    e.create("cc.Sprite", "create", "fuzz.png")
    in_scene(e, "cc.ControlStepper", "create", Obj("cc.Sprite", 1), Obj("cc.Sprite"))
    e.call(Obj("cc.ControlStepper"), "registerControlEventHandler",
           Handler(body=owner_calls(("cc.ControlStepper", "setValue", 1))), 256)
    e.call(Obj("cc.ControlStepper"), "setValue", 0)


@seed("text-field-event-handler-raises-its-event")
def _(e):
    in_scene(e, "ccui.TextField", "create")
    e.call(Obj("ccui.TextField"), "addEventListener",
           Handler(body=owner_calls(("ccui.TextField", "setAttachWithIME", True), ("ccui.TextField", "update", 0))))
    e.call(Obj("ccui.TextField"), "setAttachWithIME", True)
    e.call(Obj("ccui.TextField"), "update", 0)


# a child's exit handler takes its container off its parent each time it runs, while the container is
# being taken off: the container's exit ran the child's exit again, nested to the bound
@seed("exit-handler-removes-its-container-again")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.create("cc.Node", "create")
    e.call(Obj("cc.Node", 1), "addChild", Obj("cc.Node"))
    e.frames(1)
    e.call(Obj("cc.Node"), "registerScriptHandler", Handler(body=lambda b: b.owner("removeFromParent", up=1)),
           form="any")
    e.call(Obj("cc.Node", 1), "removeFromParent")
    e.frames(1)


@seed("enter-and-exit-chains-past-the-stack")
def _(e):
    e.frames(1)
    e.deep("enterChains", 4000)
    e.frames(1)


# GL state a script leaves before the engine's own reads and uploads, frame sizes GL cannot render,
# and ease parameters that would put a node at NaN.

# The pixel store's unpack (0x0CF2-0x0CF5) and pack (0x0D02-0x0D05) settings, at values that take a
# tightly sized read or upload far past its memory.
PIXEL_STORE_SETTINGS = [(3314, 1000), (3315, 1000), (3316, 1000), (3317, 8),
                        (3330, 1000), (3331, 1000), (3332, 1000), (3333, 8)]


def pixel_store_before_engine_work(e, setting, value):
    """A pixel-store setting, then a render texture read back and a label's and an image's uploads."""
    in_scene(e, "cc.RenderTexture", "create", 16, 8)
    e.frames(1)
    e.plain("gl.pixelStorei", setting, value)
    e.call(Obj("cc.RenderTexture"), "newImage", result="cc.Image")
    e.call(Obj("cc.RenderTexture"), "saveToFile", "abc")
    in_scene(e, "cc.Label", "createWithSystemFont", "abc", "Arial", 16)
    in_scene(e, "cc.Sprite", "create", "fuzz.png")
    e.frames(2)


for _setting, _value in PIXEL_STORE_SETTINGS:
    seed(f"gl-pixel-store-{_setting:#06x}-before-engine-reads-and-uploads")(
        lambda e, s=_setting, v=_value: pixel_store_before_engine_work(e, s, v))


@seed("gl-pixel-buffers-bound-before-engine-reads-and-uploads")
def _(e):
    in_scene(e, "cc.RenderTexture", "create", 16, 8)
    e.frames(1)
    e.plain("gl._bindBuffer", 35051, 1)
    e.plain("gl._bindBuffer", 35052, 1)
    e.call(Obj("cc.RenderTexture"), "newImage", result="cc.Image")
    in_scene(e, "cc.Sprite", "create", "fuzz.png")
    e.frames(2)


@seed("gl-state-left-between-frames")
def _(e):
    """A script's program, texture unit, blending, arrays and framebuffer left for the next frame."""
    in_scene(e, "cc.Sprite", "create", "fuzz.png")
    e.frames(1)
    e.plain("gl._useProgram", 1)
    e.plain("gl.activeTexture", 33984)
    e.plain("gl._bindTexture", 3553, 1)
    e.plain("gl.blendFunc", 0, 0)
    e.plain("gl.enableVertexAttribArray", 5)
    e.plain("gl._bindFramebuffer", 36160, 1)
    e.plain("gl._bindBuffer", 34963, 1)
    e.frames(2)


@seed("frame-sizes-gl-cannot-render-then-read-back")
def _(e):
    e.create("cc.Director", "getInstance")
    e.call(Obj("cc.Director"), "getOpenGLView", result="cc.GLView")
    in_scene(e, "cc.RenderTexture", "create", 16, 8)
    for width, height in [(NAN, 100), (2 ** 31, 2 ** 31), (1e300, 1e300), (-1, 480), (INF, 10), (320, 480)]:
        e.call(Obj("cc.GLView"), "setFrameSize", width, height)
        e.call(Obj("cc.RenderTexture"), "newImage", result="cc.Image")
        e.frames(1)


def ease_with_parameter(e, lua_type, parameter):
    in_scene(e, "cc.Node", "create")
    e.create("cc.MoveBy", "create", 0.25, Struct(10, 0))
    e.create(lua_type, "create", Obj("cc.MoveBy"), parameter)
    e.action("run", Obj("cc.Node"), Obj(lua_type))
    e.frames(3)
    e.call(Obj(lua_type), "clone")
    e.call(Obj(lua_type), "reverse")


for _lua_type, _parameter, _name in [("cc.EaseIn", -1, "ease-in-rate-minus-one"),
                                     ("cc.EaseOut", NAN, "ease-out-rate-nan"),
                                     ("cc.EaseInOut", 0, "ease-in-out-rate-zero"),
                                     ("cc.EaseElasticOut", NAN, "ease-elastic-out-period-nan"),
                                     ("cc.EaseElasticIn", 1e300, "ease-elastic-in-period-1e300"),
                                     ("cc.EaseElasticInOut", -1, "ease-elastic-in-out-period-minus-one")]:
    seed(_name)(lambda e, t=_lua_type, p=_parameter: ease_with_parameter(e, t, p))


@seed("eases-nested-in-eases")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.create("cc.MoveBy", "create", 1, Struct(10, 0))
    e.create("cc.EaseIn", "create", Obj("cc.MoveBy"), 2)
    for _ in range(60):
        e.create("cc.EaseIn", "create", Obj("cc.EaseIn"), 2)
    e.call(Obj("cc.EaseIn"), "clone")
    e.action("run", Obj("cc.Node"), Obj("cc.EaseIn"))
    e.frames(2)


# Conversions whose reads raise events.

def read_raising_events(e, name, value):
    """A call on a node in the running scene given a table whose reads dispatch events."""
    in_scene(e, "cc.Node", "create")
    e.frames(1)
    e.call(Obj("cc.Node"), name, value)
    e.frames(1)


seed("read-dispatches-its-listener-calling-again")(
    lambda e: read_raising_events(e, "setPosition", EventTable(10)))
seed("read-dispatches-its-listener-calling-again-size")(
    lambda e: read_raising_events(e, "setContentSize", EventTable(10)))
seed("read-dispatches-a-listener-reentering")(
    lambda e: read_raising_events(e, "setPosition", EventTable(10, Handler(body=lambda b: b.reenter()))))


# GL state set before the engine draws, in a file of its own.
import gl_state_seeds  # noqa: E402,F401


# Actions that start themselves again (the driver's restarting step), on the running scene: each
# frame must end while the chain goes on.
for _shape, _count, _name in [(0, 0, "restarting-call-then-wait-runs-itself-again"),
                              (1, 0, "restarting-bare-call-runs-itself-anew"),
                              (2, 1e9, "restarting-repeat-of-a-call-a-billion-times"),
                              (3, 2 ** 31, "restarting-repeat-of-no-time-and-a-call-2-31-times"),
                              (4, 10001, "restarting-repeat-of-a-repeat-of-a-call"),
                              (5, 2 ** 32 - 1, "restarting-sequence-after-a-repeat-of-a-call"),
                              (6, 0, "restarting-endless-repeat-of-calls")]:
    seed(_name)(lambda e, s=_shape, c=_count: (e.restarting(s, c), e.frames(4), e.frames(4)))


# Chains held outside the child lists, and links that would hold their holder back.

for _kind, _name in (("userObjects", "user-objects"), ("multiplexLayers", "multiplex-layers"),
                     ("itemModels", "item-models"), ("gridTargets", "grid-targets")):
    seed(f"held-chain-of-{_name}")(lambda e, k=_kind: (e.frames(1), e.deep(k, 4000), e.frames(1)))


@seed("grid-targets-holding-the-grid")
def _(e):
    in_scene(e, "cc.Node", "create")
    e.create("cc.NodeGrid", "create")
    e.call(Obj("cc.Node"), "addChild", Obj("cc.NodeGrid"))
    e.call(Obj("cc.NodeGrid"), "setTarget", Obj("cc.NodeGrid"))
    e.call(Obj("cc.NodeGrid"), "setTarget", Obj("cc.Node"))
    e.frames(1)


def sprite_freed_entering_batch(e, place, form):
    """A sprite held by the script alone whose enter handler releases it and takes it off the
    batch it is being added to."""
    in_scene(e, "cc.SpriteBatchNode", "create", "fuzz.png")
    e.create("cc.Sprite", "create", "fuzz.png")
    e.call(Obj("cc.Sprite"), "retain")
    e.frames(1)
    e.call(Obj("cc.Sprite"), "registerScriptHandler",
           Handler(body=lambda b: (b.owner("release"), b.owner("removeFromParent"))), form="any")
    e.call(Obj("cc.SpriteBatchNode"), "addChild", Obj("cc.Sprite"), 0, place, form=form)
    e.frames(1)


seed("sprite-freed-entering-batch-by-tag")(lambda e: sprite_freed_entering_batch(e, 7, 2))
seed("sprite-freed-entering-batch-by-name")(lambda e: sprite_freed_entering_batch(e, "abc", 3))
