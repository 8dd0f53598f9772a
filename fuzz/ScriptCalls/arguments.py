"""The argument values a seed writes: seeds.py names them, encode.py turns them into bytes."""


class Obj:
    """A live object: the `back`-th most recent one of the class (0: the most recent)."""

    def __init__(self, lua_type, back=0):
        self.lua_type, self.back = lua_type, back


class New:
    """A new object made for the argument through the named creator."""

    def __init__(self, lua_type, creator, *args, form=None):
        self.lua_type, self.creator, self.args, self.form = lua_type, creator, args, form


class Handler:
    """A Lua function running `steps` steps of the input when called, or, given a body (a function
    writing steps to an encoder), those steps at every call (with once, at the first only); answers
    `answer`: None, True, False, an integer of the pool, or Obj(...) (a live object, counted over
    every class)."""

    def __init__(self, steps=0, answer=None, body=None, once=False):
        self.steps, self.answer, self.body, self.once = steps, answer, body, once


class IndexedTable:
    """A table argument whose fields are read through an __index handler (a Handler, whose owner is
    the object called) that answers `value`, a number of the pool."""

    def __init__(self, value, handler):
        self.value, self.handler = value, handler


class EventTable:
    """A table argument whose every field read dispatches an event to a listener of its own, which
    makes the call being converted again (handler None) or runs the Handler; reads answer `value`,
    a number of the pool."""

    def __init__(self, value, handler=None):
        self.value, self.handler = value, handler


class Struct:
    def __init__(self, *values):
        self.values = values


NIL = object()
