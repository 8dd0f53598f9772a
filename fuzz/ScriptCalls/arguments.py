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
    """A Lua function running `steps` steps when called; answers `answer`: None, True, False, an
    integer of the pool, or Obj(...) (a live object, counted over every class)."""

    def __init__(self, steps=0, answer=None):
        self.steps, self.answer = steps, answer


class Struct:
    def __init__(self, *values):
        self.values = values


NIL = object()
