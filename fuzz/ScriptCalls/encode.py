#!/usr/bin/env python3
"""Writes the seed corpus of the script-call fuzz target (fuzz/corpus/ScriptCalls).

Each seed is a readable list of steps (seeds.py beside this file); this encoder turns them into the
bytes driver.lua reads. The numbering of steps, pools, classes and functions comes from the target
itself (SCRIPT_CALLS_DUMP), so seeds follow the binding tables as they change: run this again after
a table changes.

Reproductions (seeds.REPROS) of faults not mended yet are written apart (--repros DIR, with a README
naming each), so the corpus holds only inputs that run clean.

Usage: encode.py --target build/asan/fuzz/fuzz_ScriptCalls [--out fuzz/corpus/ScriptCalls] [--show NAME]
                 [--repros DIR]
"""

import argparse
import os
import subprocess
import sys
import tempfile

import seeds
from arguments import NIL, EventTable, Handler, IndexedTable, New, Obj, Struct

MAX_MODE_WITH_FORMS = 232
ANY_VALUE = 240
ANY_INDEXED_TABLE = 250  # an any-value byte from here on: a table with an __index handler
INDEXED_FIELDS = 15  # a struct argument's choice byte: a table with an __index handler
EVENT_FIELDS = 14  # a struct argument's choice byte: a table whose reads dispatch events
ANY_EVENT_TABLE = 249  # an any-value byte: a table whose reads dispatch events
BODY_MODE = 128  # a handler's mode byte: a body of steps follows, run at every call
BODY_ONCE_MODE = 192  # a body run at the first call only
STRUCT_KINDS = ("Vec2", "Vec3", "Vec4", "Size", "Rect", "Color3B", "Color4B", "Color4F", "AffineTransform", "BlendFunc")


class Numbering:
    """The target's numbering, read from its dump."""

    def __init__(self, text):
        self.steps, self.numbers, self.integers, self.strings, self.glenums = {}, [], [], [], []
        self.plain_functions = []  # (key, forms), in the order a plain step picks from
        self.creator_classes = []
        self.any_functions = []  # every function, in the order a call step's "any function" picks from
        self.on_class = set()  # functions called on their class table (static ones, creators)
        self.bases, self.creators, self.functions = {}, {}, {}
        # The glState step's setters (keys, in the order it picks from) and its pools of values.
        self.gl_state_setters, self.gl_hostile_enums, self.gl_hostile_numbers = [], [], []
        for line in text.splitlines():
            fields = line.split("\t")
            kind = fields[0]
            if kind == "step":
                self.steps.setdefault(fields[2], int(fields[1]))
            elif kind == "number":
                self.numbers.append(float(fields[2]))
            elif kind == "integer":
                self.integers.append(float(fields[2]))
            elif kind == "glenum":
                self.glenums.append(float(fields[2]))
            elif kind == "plain":
                self.plain_functions.append((fields[2], parse_forms(fields[3])))
            elif kind == "string":
                self.strings.append(fields[2].replace("\\n", "\n"))
            elif kind == "creatorClass":
                self.creator_classes.append(fields[2])
            elif kind == "any":
                self.any_functions.append((fields[2], parse_forms(fields[3])))
                if fields[4] == "true":
                    self.on_class.add(fields[2])
            elif kind == "class":
                self.bases[fields[1]] = None if fields[2] == "-" else fields[2]
                self.creators[fields[1]] = []
                self.functions[fields[1]] = []
            elif kind == "creator":
                self.creators[fields[1]].append((fields[3], parse_forms(fields[4])))
            elif kind == "function":
                self.functions[fields[1]].append((fields[3], parse_forms(fields[4])))
            elif kind == "glStateSetter":
                self.gl_state_setters.append(fields[2])
            elif kind == "glHostileEnum":
                self.gl_hostile_enums.append(float(fields[2]))
            elif kind == "glHostileNumber":
                self.gl_hostile_numbers.append(float(fields[2]))

    def is_a(self, lua_type, wanted):
        while lua_type is not None:
            if lua_type == wanted:
                return True
            lua_type = self.bases.get(lua_type)
        return False


def parse_forms(text):
    if text == "?":
        return None
    return [[spec for spec in form.split("|") if spec] for form in text.split(";")]


def same(a, b):
    return a == b or (a != a and b != b)


class Encoder:
    def __init__(self, numbering, makers=None):
        self.n = numbering
        self.out = bytearray()
        self.live = []  # Lua types, oldest first, as the machine remembers them
        # Per class the creator, form and pool string that make an object in a sweep (found by probing).
        self.makers = makers or {}

    # Bytes.
    def byte(self, value):
        if not 0 <= value < 256:
            raise ValueError(f"byte {value}")
        self.out.append(value)

    def word(self, value):
        self.byte(value // 256)
        self.byte(value % 256)

    def index(self, pool, value, what):
        for i, item in enumerate(pool):
            if same(item, value):
                return i
        raise ValueError(f"{value!r} is not in the {what} pool")

    def step(self, name):
        self.byte(self.n.steps[name])

    # Objects.
    def live_index(self, lua_type, obj):
        """The byte picking obj (an Obj) among the live objects of lua_type, most recent first."""
        found = [t for t in reversed(self.live) if lua_type is None or self.n.is_a(t, lua_type)]
        seen = 0
        for index, t in enumerate(found):
            if self.n.is_a(t, obj.lua_type):
                if seen == obj.back:
                    return index
                seen += 1
        raise ValueError(f"no live {obj.lua_type} number {obj.back} among {lua_type}")

    def remember(self, lua_type):
        self.live.append(lua_type)

    def forget(self, lua_type, back=0):
        """The object died: the machine no longer counts it."""
        matches = [i for i in range(len(self.live) - 1, -1, -1) if self.n.is_a(self.live[i], lua_type)]
        del self.live[matches[back]]

    # Values.
    def value(self, spec, value):
        required = spec.endswith("!")
        kind = spec[:-1] if required else spec
        if value is NIL:
            if "." in kind and not required:
                self.byte(15)
                return
            self.byte(ANY_VALUE)
            self.byte(0)
            return
        if kind == "callback":
            self.byte(0)
            self.handler(value)
        elif kind.startswith("int:"):
            self.byte(int(value))
        elif kind == "glenum":
            self.byte(self.index(self.n.glenums, value, "GL enumeration"))
        elif kind == "glname":
            self.byte(value)
        elif kind == "float list":
            self.byte(0)
            for item in value:
                self.byte(self.index(self.n.numbers, item, "number"))
        elif kind in STRUCT_KINDS and isinstance(value, IndexedTable):
            self.byte(INDEXED_FIELDS)
            self.indexed_table(value)
        elif kind in STRUCT_KINDS and isinstance(value, EventTable):
            self.byte(EVENT_FIELDS)
            self.event_table(value)
        elif kind.startswith("vector of "):
            raise ValueError("vector arguments are not encoded")
        elif "." in kind:
            if isinstance(value, New):
                self.byte(7)
                self.make(value)
            else:
                index = self.live_index(kind, value)
                count = len([t for t in self.live if self.n.is_a(t, kind)])
                # 7 (mod 8) makes a new object, 240 and up reads any value.
                self.byte(next(v for v in range(index, 240, count) if v % 8 != 7))
        elif kind in ("int", "uint", "wrapped uint", "ushort", "ubyte", "short", "ssize", "long"):
            self.byte(self.index(self.n.integers, value, "integer"))
        elif kind in ("number", "float"):
            self.byte(self.index(self.n.numbers, value, "number"))
        elif kind == "bool":
            self.byte(1 if value else 0)
        elif kind in ("string", "cstring"):
            self.byte(self.index(self.n.strings, value, "string"))
        elif kind in STRUCT_KINDS:
            self.byte(0)
            for field in value.values:
                self.byte(self.index(self.n.numbers, field, "number"))
        else:
            raise ValueError(f"kind {kind} is not encoded")

    def any_value(self, value):
        """A value read without a form (hand-written functions)."""
        if value is NIL or value is None:
            self.byte(0)
        elif isinstance(value, bool):
            self.byte(3)
            self.byte(1 if value else 0)
        elif isinstance(value, int) and 0 <= value < 256:
            self.byte(6)
            self.byte(value)
        elif isinstance(value, (int, float)):
            self.byte(1)
            self.byte(self.index(self.n.numbers, value, "number"))
        elif isinstance(value, str):
            self.byte(2)
            self.byte(self.index(self.n.strings, value, "string"))
        elif isinstance(value, Handler):
            self.byte(4)
            self.handler(value)
        elif isinstance(value, Obj):
            self.byte(5)
            self.byte(self.any_index(value))
        elif isinstance(value, IndexedTable):
            self.byte(ANY_INDEXED_TABLE)
            self.indexed_table(value)
        elif isinstance(value, EventTable):
            self.byte(ANY_EVENT_TABLE)
            self.event_table(value)
        elif isinstance(value, Struct) and len(value.values) == 4:
            self.byte(7)
            for field in value.values:
                self.byte(self.index(self.n.numbers, field, "number"))
        else:
            raise ValueError(f"{value!r} cannot be given without a form")

    def any_index(self, obj):
        """The index among all live objects of the `back`-th most recent object of obj's class."""
        seen = 0
        for i, lua_type in enumerate(reversed(self.live)):
            if self.n.is_a(lua_type, obj.lua_type):
                if seen == obj.back:
                    return i
                seen += 1
        raise ValueError(f"no live {obj.lua_type} number {obj.back}")

    def handler(self, handler):
        if handler.body is None:
            self.byte(handler.steps)
        else:
            self.byte(BODY_ONCE_MODE if handler.once else BODY_MODE)
            self.body(handler.body)
        answer = handler.answer
        if answer is None:
            self.byte(0)
        elif answer is True:
            self.byte(1)
        elif answer is False:
            self.byte(2)
        elif isinstance(answer, Obj):
            self.byte(4 + 6 * self.any_index(answer))
        else:
            self.byte(3 + 6 * self.index(self.n.integers, answer, "integer"))

    def body(self, write):
        """A handler's body: its steps, written by write(e), behind a byte of length. They run when
        the handler is called, on the objects live then: name objects through owner steps."""
        inner = Encoder(self.n, self.makers)
        inner.live = list(self.live)
        write(inner)
        if len(inner.out) > 255:
            raise ValueError("a handler body is longer than 255 bytes")
        self.byte(len(inner.out))
        self.out.extend(inner.out)

    def indexed_table(self, table):
        self.handler(table.handler)
        self.byte(self.index(self.n.numbers, table.value, "number"))

    def event_table(self, table):
        self.byte(self.index(self.n.numbers, table.value, "number"))
        self.byte(1 if table.handler is None else 0)
        if table.handler is not None:
            self.handler(table.handler)

    def arguments(self, forms, args, form=None):
        if forms is None or form == "any":
            self.byte(len(args))
            for value in args:
                self.any_value(value)
            return
        if form is None:
            matching = [i for i, f in enumerate(forms) if len(f) == len(args)]
            if not matching:
                raise ValueError(f"no form of {len(args)} arguments in {forms}")
            form = matching[0]
        self.byte(form)
        for spec, value in zip(forms[form], args):
            self.value(spec, value)

    def make(self, new):
        """makeObject's bytes: which class (0: the class itself), which creator, its arguments."""
        self.byte(0)
        creators = self.n.creators[new.lua_type]
        names = [name for name, _ in creators]
        position = names.index(new.creator)
        self.byte(position)
        self.arguments(creators[position][1], new.args, new.form)
        self.remember(new.lua_type)

    # Sweeps: plain arguments, new objects for object arguments, made the way probing found to work.
    MAX_MAKE_DEPTH = 2
    ANY_FUNCTION = 0xF000

    def sweep_value(self, spec, depth, string=0):
        required = spec.endswith("!")
        kind = spec[:-1] if required else spec
        if kind == "callback":
            self.byte(0)
            self.handler(Handler())
        elif kind.startswith("vector of "):
            self.byte(0)  # an empty list: its items would be picked among objects live at run time
        elif "." in kind:
            self.byte(7)
            self.sweep_make(kind, depth + 1)
        elif kind in ("Mat4",):
            self.byte(0)
        elif kind in ("FontDefinition", "TTFConfig"):
            self.byte(0)
            self.out.extend(b"\0" * (8 if kind == "FontDefinition" else 4))
        elif kind in ("Vec2", "Vec3", "Vec4", "Size", "Rect", "Color3B", "Color4B", "Color4F", "AffineTransform",
                      "BlendFunc"):
            self.byte(0)
            fields = {"Vec2": 2, "Vec3": 3, "Vec4": 4, "Size": 2, "Rect": 4, "Color3B": 3, "Color4B": 4, "Color4F": 4,
                      "AffineTransform": 6, "BlendFunc": 2}[kind]
            self.out.extend(bytes([1] * fields))  # ones: sizes and scales that do something
        elif kind in ("Value", "ValueMap", "ValueMapIntKey", "ValueVector", "string list", "int list", "float list"):
            self.byte(0)
            reads = {"Value": 1, "int list": 3}.get(kind, 2)
            self.out.extend(b"\0" * reads)
        elif kind in ("string", "cstring"):
            self.byte(string)  # a file of the pool
        elif kind == "glname":
            self.byte(0)  # no object: the engine's own buffers and textures have the small names
        elif kind == "nolua":
            self.byte(1)
            self.byte(0)  # no Lua form: the target reads one value of any kind, here nil
        else:
            self.byte(1)  # numbers 1, flags true

    def maker_of(self, lua_type):
        """(class, creator, form, string) making an object of lua_type or of a class deriving from it."""
        candidates = ([lua_type] if self.n.creators.get(lua_type) else []) + [
            c for c in self.n.creator_classes if c != lua_type and self.n.is_a(c, lua_type)]
        for position, candidate in enumerate(candidates):
            if candidate in self.makers:
                return position, candidate, self.makers[candidate]
        if candidates:
            return 0, candidates[0], (0, 0, 0)
        return None, None, None

    def sweep_make(self, lua_type, depth):
        if depth > self.MAX_MAKE_DEPTH:
            return
        position, candidate, maker = self.maker_of(lua_type)
        self.byte(position or 0)
        if candidate is None:
            return
        creator, form, string = maker
        self.byte(creator)
        self.sweep_arguments(self.n.creators[candidate][creator][1], depth, form, string)
        self.remember(candidate)

    def sweep_arguments(self, forms, depth, form=0, string=0):
        self.byte(form)
        if forms is None:
            return
        for spec in forms[form % len(forms)]:
            self.sweep_value(spec, depth, string)

    def sweep_create(self, lua_type, creator=None, form=0, string=0):
        """Makes an object of the class; without a creator, the way probing found to work."""
        if creator is None:
            creator, form, string = self.makers.get(lua_type, (0, 0, 0))
        self.step("create")
        self.word(self.n.creator_classes.index(lua_type))
        self.byte(0)
        self.byte(creator)
        self.sweep_arguments(self.n.creators[lua_type][creator][1], 0, form, string)
        self.remember(lua_type)

    def sweep_call(self, key):
        """Calls the function (any class's, by key) on the most recent object."""
        self.step("call")
        self.byte(0)
        keys = [k for k, _ in self.n.any_functions]
        position = keys.index(key)
        count = len(keys)
        self.word(next(v for v in range(self.ANY_FUNCTION, 0x10000) if v % count == position))
        if key in ("cc.Ref.retain", "cc.Ref.release"):
            return
        self.sweep_arguments(self.n.any_functions[position][1], 0)

    # Steps.
    def create(self, lua_type, creator, *args, form=None):
        self.step("create")
        self.word(self.n.creator_classes.index(lua_type))
        self.make(New(lua_type, creator, *args, form=form))

    def call(self, obj, name, *args, form=None, result=None):
        """Calls name on the live object obj (an Obj): its own class's function or an inherited one."""
        self.step("call")
        self.byte(self.any_index(obj))
        actual = [t for t in reversed(self.live) if self.n.is_a(t, obj.lua_type)][obj.back]
        chain = self.n.functions[actual]
        keys = [key.rsplit(".", 1)[1] for key, _ in chain]
        position = keys.index(name)
        self.word(position)
        if chain[position][0] in ("cc.Ref.retain", "cc.Ref.release"):
            return
        self.arguments(chain[position][1], args, form)
        if result:
            self.remember(result)

    def add_child(self, parent, child, order=0):
        """parent: an Obj, or None for the running scene."""
        self.step("addChild")
        self.byte(3 if parent is None else self.node_index(parent, lambda v: v % 4 == 3))
        self.byte(self.node_index(child))
        self.byte(self.index(self.n.integers, order, "integer"))

    def node_index(self, obj, avoid=lambda v: False):
        """The byte picking obj among the live nodes (most recent first), skipping bytes `avoid` refuses."""
        nodes = [t for t in reversed(self.live) if self.n.is_a(t, "cc.Node")]
        seen = 0
        for index, lua_type in enumerate(nodes):
            if self.n.is_a(lua_type, obj.lua_type):
                if seen == obj.back:
                    for value in range(index, 256, len(nodes)):
                        if not avoid(value):
                            return value
                seen += 1
        raise ValueError(f"no live node {obj.lua_type} number {obj.back}")

    def remove(self, how, obj=None):
        """how: "self" removeFromParent, "parent" the parent's removeFromParent, "children"
        removeAllChildren, "fromParent" parent:removeChild; obj None: the handler's sender."""
        self.step("remove")
        if obj is None:
            self.byte(0)
        else:
            self.byte(self.node_index(obj, lambda v: v == 0))
        self.byte({"self": 0, "parent": 1, "children": 2, "fromParent": 3}[how])

    def retain(self, obj):
        self.step("retain")
        self.byte(self.any_index(obj))

    def drop(self, obj):
        """The machine lets go of its handles of obj (n = nil), retains included."""
        self.step("forget")
        self.byte(self.any_index(obj))
        self.forget(obj.lua_type, obj.back)

    def release(self, held_index=0):
        self.step("release")
        self.byte(held_index)

    def frames(self, count):
        self.step("frames")
        self.byte(count - 1)

    def gc(self):
        self.step("gc")

    def scene(self, how, obj=None):
        """how: "push", "pop", "replace"; obj None: a new scene."""
        self.step("scene")
        if obj is None:
            self.byte(255)
            self.remember("cc.Scene")
        else:
            self.byte(self.live_index_of("cc.Scene", obj))
        self.byte({"push": 0, "pop": 1, "replace": 2}[how])

    def live_index_of(self, lua_type, obj):
        seen = 0
        index = 0
        for t in reversed(self.live):
            if self.n.is_a(t, lua_type):
                if self.n.is_a(t, obj.lua_type):
                    if seen == obj.back:
                        return index
                    seen += 1
                index += 1
        raise ValueError(f"no live {obj.lua_type}")

    def action(self, how, node, action=None):
        """how: "run", "stop", "stopAll"."""
        self.step("action")
        self.byte(self.node_index(node))
        self.byte({"run": 0, "stop": 2, "stopAll": 3}[how])
        self.byte(0 if action is None else self.live_index_of("cc.Action", action))

    def touch(self, phase, x, y, finger=0):
        self.step("touch")
        self.byte({"began": 0, "moved": 1, "ended": 2, "cancelled": 3}[phase])
        self.byte(finger)
        self.byte(self.index(self.n.numbers, x, "number"))
        self.byte(self.index(self.n.numbers, y, "number"))

    def reenter(self):
        """Calls again the call the running handler was called from."""
        self.step("reenter")

    OWNER_ACTIONS = ("remember", "removeFromParent", "release", "removeAllChildren", "call")

    def owner(self, what, whom=0, up=0):
        """In a handler: acts on its subject `whom` (0 its owner, then the objects it was called
        with), `up` parents up. what: one of OWNER_ACTIONS; "call" is followed by e.owner_call."""
        self.step("owner")
        self.byte(whom)
        self.byte(up)
        self.byte(self.OWNER_ACTIONS.index(what))

    def owner_call(self, lua_type, name, *args, form=None):
        """The call of an owner step: name on the subject, which is of class lua_type."""
        keys = [key.rsplit(".", 1)[1] for key, _ in self.n.functions[lua_type]]
        position = keys.index(name)
        self.word(position)
        self.arguments(self.n.functions[lua_type][position][1], args, form)

    CHAIN_KINDS = ("nodes", "widgets", "sequences", "arrays", "bones", "enterChains")
    # Chains held outside the child lists (the driver's heldChain).
    CHAIN_KINDS += ("userObjects", "multiplexLayers", "itemModels", "gridTargets")
    CHAIN_DEPTHS = (3, 40, 400, 4000)

    def deep(self, kind, depth):
        """A chain of `kind` (CHAIN_KINDS) `depth` links deep (CHAIN_DEPTHS), remembered."""
        self.step("deep")
        self.byte(self.CHAIN_KINDS.index(kind))
        self.byte(self.CHAIN_DEPTHS.index(depth))
        self.remember("cc.Node")

    GL_STATE_PLACES = ("now", "glNode", "afterDraw")

    def gl_state(self, key, place, *args):
        """Calls a state setter of "gl" ("gl.viewport") with values of the hostile pools, at once, from
        a GL node's draw handler or after a frame (GL_STATE_PLACES); two frames follow from the top.
        A float list argument is given as the one number each of its four entries takes."""
        self.step("glState")
        self.byte(self.n.gl_state_setters.index(key))
        self.byte(self.GL_STATE_PLACES.index(place))
        forms = dict(self.n.plain_functions)[key]
        kinds = forms[0] if forms else []
        if len(kinds) != len(args):
            raise ValueError(f"{key} takes {len(kinds)} arguments")
        for kind, value in zip(kinds, args):
            pool = self.n.gl_hostile_enums if kind == "glenum" else self.n.gl_hostile_numbers
            self.byte(self.index(pool, value, f"hostile GL {kind}"))


    RESTART_COUNTS = (0, 1, 2, 3, 10000, 10001, 1e9, 2 ** 31, 2 ** 32 - 1)

    def restarting(self, shape, count=0, node=0):
        """Actions that start themselves again: shape of the driver's RESTART_SHAPES, count of
        RESTART_COUNTS, on the node-th most recent live node (the running scene when there is none)."""
        self.step("restarting")
        self.byte(shape)
        self.byte(node)
        self.byte(self.RESTART_COUNTS.index(count))

    def plain(self, key, *args, form=None):
        """Calls a plain function ("gl.bufferData", "tolua.takeownership") by key."""
        self.step("plain")
        keys = [k for k, _ in self.n.plain_functions]
        self.word(keys.index(key))
        self.arguments(self.n.plain_functions[keys.index(key)][1], args, form)


def dump_numbering(target):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "numbering.txt")
        environment = dict(os.environ, SCRIPT_CALLS_DUMP=path)
        subprocess.run([target, "-runs=0"], env=environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(path, encoding="utf-8") as f:
            return Numbering(f.read())


PROBES_PER_INPUT = 190  # two steps each, within the machine's steps per input
RESOURCE_STRINGS = 7  # the pool's first strings name the fuzz resources


def probe_makers(target, numbering):
    """Per creator class the first (creator, form, pool string) that makes an object of it, found by
    running every creator with every form and resource name through the traced target."""
    probes = []
    for lua_type in numbering.creator_classes:
        for creator, (_, forms) in enumerate(numbering.creators[lua_type]):
            for form, specs in enumerate(forms or [[]]):
                strings = RESOURCE_STRINGS if any(s.rstrip("!") in ("string", "cstring") for s in specs) else 1
                for string in range(strings):
                    probes.append((lua_type, creator, form, string))
    makers = {}
    with tempfile.TemporaryDirectory() as folder:
        for start in range(0, len(probes), PROBES_PER_INPUT):
            chunk = probes[start:start + PROBES_PER_INPUT]
            encoder = Encoder(numbering)
            for lua_type, creator, form, string in chunk:
                encoder.sweep_create(lua_type, creator, form, string)
                encoder.gc()
            path = os.path.join(folder, "probe")
            with open(path, "wb") as f:
                f.write(bytes(encoder.out))
            environment = dict(os.environ, SCRIPT_CALLS_TRACE="1")
            trace = subprocess.run([target, "-runs=1", path], env=environment, check=True, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL).stdout.decode("latin-1")
            # One segment per probe: the creation's trace up to the collection after it.
            segments = trace.split("collectgarbage()\n")
            for (lua_type, creator, form, string), segment in zip(chunk, segments):
                lines = segment.splitlines()
                name = numbering.creators[lua_type][creator][0]
                for i in range(len(lines) - 1, -1, -1):
                    if lines[i].startswith(f"{lua_type}:{name}("):
                        result = lines[i + 1] if i + 1 < len(lines) else ""
                        made = result.split("--[[", 1)[1].split("]]", 1)[0] if "--[[" in result else None
                        if made is not None and made in numbering.bases and numbering.is_a(made, lua_type):
                            makers.setdefault(lua_type, (creator, form, string))
                        break
    return makers


def write_repros(numbering, folder):
    os.makedirs(folder, exist_ok=True)
    lines = []
    for name, what, write in seeds.REPROS:
        encoder = Encoder(numbering)
        write(encoder)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes(encoder.out))
        lines.append(f"{name}: {what}")
    with open(os.path.join(folder, "README"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{len(seeds.REPROS)} reproductions written to {folder}")


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", required=True)
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "corpus", "ScriptCalls"))
    parser.add_argument("--show", help="print the numbering's functions of a class and stop")
    parser.add_argument("--repros", help="write the reproductions of faults not mended yet here and stop")
    options = parser.parse_args(argv)
    numbering = dump_numbering(options.target)
    if options.show:
        for key, forms in numbering.functions[options.show]:
            print(key, forms)
        for name, forms in numbering.creators[options.show]:
            print("creator", name, forms)
        return 0
    if options.repros:
        write_repros(numbering, options.repros)
        return 0
    makers = probe_makers(options.target, numbering)
    print(f"{len(makers)} of {len(numbering.creator_classes)} classes with creators made in a sweep")
    os.makedirs(options.out, exist_ok=True)
    for stale in os.listdir(options.out):
        if stale.startswith("sweep-"):
            os.remove(os.path.join(options.out, stale))
    for name, write in seeds.SEEDS + list(seeds.sweep_seeds(numbering, makers)):
        encoder = Encoder(numbering, makers)
        write(encoder)
        with open(os.path.join(options.out, name), "wb") as f:
            f.write(bytes(encoder.out))
    print(f"seeds written to {options.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
