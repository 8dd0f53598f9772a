#!/usr/bin/env python3
"""Writes the C++ sources of the generated Lua bindings from the declarative class tables.

Every class of a script module has one table file (<Class>.table, a Python literal) that says
how the class is bound: its Lua and native names, its base, whether it is reference-counted,
its constructor and, in registration order, each Lua function with its argument forms. Two
more files describe the module: _module.table (the module name, the order in which the entry
registers its classes, the headers every binding needs) and _types.table (object types that no
table of this module binds: the other modules' classes and the types nobody registers).

The output is one source per class, the module entry and a header declaring them. Files whose
text did not change are left alone, so a build only recompiles what a table edit touched.

Several modules are generated in one run, each from its own tables folder into its own output
folder, listed in the order their entries register at run time. Their types are resolved across
the folders: a table may name any bound class of any folder, and a base bound in a folder listed
earlier. A _types.table entry stands in for a type only while no folder binds it.

Usage: bindgen.py --tables DIR --out DIR [--tables DIR --out DIR ...]
       bindgen.py --functions FILE --out DIR   (a module of plain functions: plain_functions.py)
"""

import argparse
import os
import sys

import plain_functions
from binding_support import (BANNER, SUPPORT_HEADER, TableError, Writer, emit_guarded, read_literal, require,
                             write_if_changed)

# Scalar and value argument kinds: C++ variable type, conversion, and how the converted value
# is passed on ("{}" is the variable).
VALUE_KINDS = {
    # Numbers take a short road for plain Lua numbers and meet luaval_to_int32 and
    # luaval_to_number for everything else.
    "int": ("int", "tesmo::bindings::intArgument", "{}"),
    "uint": ("unsigned int", "luaval_to_uint32", "{}"),
    # Flag words: the number modulo 2^32, so negative numbers give their two's complement bits.
    "wrapped uint": ("uint32_t", "tesmo::bindings::wrappedUint32Argument", "{}"),
    "ushort": ("uint16_t", "luaval_to_uint16", "{}"),
    # An unsigned byte parameter gets the low 8 bits of the 16-bit conversion.
    "ubyte": ("uint16_t", "luaval_to_uint16", "static_cast<uint8_t>({})"),
    # A short parameter gets the low 16 bits of the int conversion, as a signed value.
    "short": ("int", "luaval_to_int32", "static_cast<short>({})"),
    "ssize": ("ssize_t", "luaval_to_ssize", "{}"),
    "long": ("long", "luaval_to_long", "{}"),
    "number": ("double", "tesmo::bindings::numberArgument", "{}"),
    "float": ("double", "tesmo::bindings::numberArgument", "static_cast<float>({})"),
    "bool": ("bool", "luaval_to_boolean", "{}"),
    "string": ("std::string", "luaval_to_std_string", "{}"),
    # The characters live in the converted string until the wrapper returns.
    "cstring": ("std::string", "luaval_to_std_string", "{}.c_str()"),
    # A key as a C string, null (refused, with a log line) when a zero byte would cut it short.
    "key": ("std::string", "luaval_to_std_string", "tesmo::bindings::keyWithoutZeroByte({})"),
    "Vec2": ("tesmo::Vec2", "luaval_to_vec2", "{}"),
    "Vec3": ("tesmo::Vec3", "luaval_to_vec3", "{}"),
    "Vec4": ("tesmo::Vec4", "luaval_to_vec4", "{}"),
    "Size": ("tesmo::Size", "luaval_to_size", "{}"),
    "Rect": ("tesmo::Rect", "luaval_to_rect", "{}"),
    "Color3B": ("tesmo::Color3B", "luaval_to_color3b", "{}"),
    "Color4B": ("tesmo::Color4B", "luaval_to_color4b", "{}"),
    "Color4F": ("tesmo::Color4F", "luaval_to_color4f", "{}"),
    "AffineTransform": ("tesmo::AffineTransform", "luaval_to_affinetransform", "{}"),
    "Mat4": ("tesmo::Mat4", "luaval_to_mat4", "{}"),
    "BlendFunc": ("tesmo::BlendFunc", "luaval_to_blendfunc", "{}"),
    "FontDefinition": ("tesmo::FontDefinition", "luaval_to_fontdefinition", "{}"),
    "TTFConfig": ("tesmo::TTFConfig", "luaval_to_ttfconfig", "{}"),
    "Value": ("tesmo::Value", "luaval_to_ccvalue", "{}"),
    "ValueMap": ("tesmo::ValueMap", "luaval_to_ccvaluemap", "{}"),
    "ValueMapIntKey": ("tesmo::ValueMapIntKey", "luaval_to_ccvaluemapintkey", "{}"),
    "ValueVector": ("tesmo::ValueVector", "luaval_to_ccvaluevector", "{}"),
    "string list": ("std::vector<std::string>", "luaval_to_std_vector_string", "{}"),
    "int list": ("std::vector<int>", "luaval_to_std_vector_int", "{}"),
    "float list": ("std::vector<float>", "luaval_to_std_vector_float", "{}"),
}

# Value kinds whose conversion reads a table with its metamethods: converting one may run script
# code, which may drop the last reference to an object the binding has already found.
TABLE_READ_KINDS = {"Vec2", "Vec3", "Vec4", "Size", "Rect", "Color3B", "Color4B", "Color4F", "AffineTransform",
                    "BlendFunc", "FontDefinition", "TTFConfig", "Value", "ValueMap", "ValueMapIntKey",
                    "ValueVector"}

# Result kinds with a plain push ("{}" is the result).
RESULT_PUSHES = {
    "number": "tolua_pushnumber(tolua_S, tesmo::bindings::toLuaNumber({}));",
    "bool": "tolua_pushboolean(tolua_S, {});",
    "string": "tesmo::bindings::pushText(tolua_S, {});",
    # A std::string result with all its bytes, zero bytes included (stored values).
    "whole string": "lua_pushlstring(tolua_S, {0}.data(), {0}.size());",
    "Vec2": "vec2_to_luaval(tolua_S, {});",
    "Vec3": "vec3_to_luaval(tolua_S, {});",
    "Size": "size_to_luaval(tolua_S, {});",
    "Rect": "rect_to_luaval(tolua_S, {});",
    "Color3B": "color3b_to_luaval(tolua_S, {});",
    "Color4B": "color4b_to_luaval(tolua_S, {});",
    "Color4F": "color4f_to_luaval(tolua_S, {});",
    "AffineTransform": "affinetransform_to_luaval(tolua_S, {});",
    "Mat4": "mat4_to_luaval(tolua_S, {});",
    "BlendFunc": "blendfunc_to_luaval(tolua_S, {});",
    "TTFConfig": "ttfconfig_to_luaval(tolua_S, {});",
    "FontDefinition": "fontdefinition_to_luaval(tolua_S, {});",
    "MeshVertexAttrib": "mesh_vertex_attrib_to_luaval(tolua_S, {});",
    "string list": "ccvector_std_string_to_luaval(tolua_S, {});",
    # A Value of an empty kind has no Lua form; the helper pushes nil for it.
    "Value": "tesmo::bindings::pushValue(tolua_S, {});",
    "ValueMap": "ccvaluemap_to_luaval(tolua_S, {});",
    "ValueMapIntKey": "ccvaluemapintkey_to_luaval(tolua_S, {});",
    "ValueVector": "ccvaluevector_to_luaval(tolua_S, {});",
}

CLASS_KEYS = {"class", "native", "headers", "base", "ref", "conversions", "self", "constructor",
              "functions"}
FUNCTION_KEYS = {"lua", "method", "wrapper", "static", "overloaded", "result", "forms", "instead", "base forms"}
FORM_KEYS = {"args", "defaults", "method", "call", "result", "guard"}


class TypeRegistry:
    """Lua type names of objects, with their native class and whether any module registers them."""

    def __init__(self):
        self._types = {}
        # Lua type -> the module that binds it.
        self._bound_by = {}

    def add(self, lua_type, native, registered, where, incomplete=False, header=None):
        require(lua_type not in self._types, where, f"type {lua_type} declared twice")
        require(not (incomplete and registered), where, f"{lua_type}: only unregistered types may be incomplete")
        self._types[lua_type] = (native, registered, incomplete, header)

    def bind(self, lua_type, native, header, module, where):
        """A class that a table binds; it replaces a stand-in declaration of the same type."""
        require(lua_type not in self._bound_by, where,
                f"type {lua_type} is bound twice (also by module {self._bound_by.get(lua_type, '')})")
        self._types.pop(lua_type, None)
        self.add(lua_type, native, True, where, header=header)
        self._bound_by[lua_type] = module

    def declare(self, lua_type, native, registered, where, incomplete=False, header=None):
        """A stand-in from a _types.table: ignored once a table binds the type; the same
        declaration in two folders is one."""
        if lua_type in self._bound_by:
            return
        entry = (native, registered, incomplete, header)
        if lua_type in self._types:
            require(self._types[lua_type] == entry, where, f"type {lua_type} declared twice, differently")
            return
        self.add(lua_type, native, registered, where, incomplete, header)

    def is_stand_in(self, lua_type):
        """Declared by a _types.table and bound by no table."""
        return lua_type in self._types and lua_type not in self._bound_by

    def bound_by(self, lua_type):
        """The module that binds the type, or None."""
        return self._bound_by.get(lua_type)

    def native(self, lua_type, where):
        require(lua_type in self._types, where, f"unknown object type {lua_type}")
        return self._types[lua_type][0]

    def registered(self, lua_type):
        return self._types[lua_type][1]

    def incomplete(self, lua_type):
        """Declared but not defined where the bindings are compiled; such an argument is only nil."""
        return self._types[lua_type][2]

    def header(self, lua_type):
        """The header that defines the type's class, when one is known."""
        return self._types[lua_type][3]


class Argument:
    """One argument of a form: a parsed kind."""

    def __init__(self, spec, types, where):
        require(isinstance(spec, str) and spec, where, f"bad argument kind {spec!r}")
        self.spec = spec
        self.required = spec.endswith("!")
        kind = spec[:-1] if self.required else spec
        self.kind = kind
        self.enum = None
        self.object_type = None
        self.vector_type = None
        if kind == "callback":
            require(not self.required, where, "a callback is never read, so it cannot be required")
        elif kind == "nolua":
            # A parameter no Lua value converts to (a byte buffer): a form with one never applies.
            require(not self.required, where, "a nolua argument is never read, so it cannot be required")
        elif kind.startswith("int:"):
            self.enum = kind[len("int:"):]
            self.kind = "int"
        elif kind.startswith("vector of "):
            self.vector_type = kind[len("vector of "):]
            self.native = types.native(self.vector_type, where)
            require(not self.required, where, "only object arguments can be required")
        elif "." in kind:
            self.object_type = kind
            self.native = types.native(kind, where)
            self.incomplete = types.incomplete(kind)
        else:
            require(kind in VALUE_KINDS, where, f"unknown argument kind {kind!r}")
            require(not self.required, where, "only object arguments can be required")

    def declaration(self, name):
        if self.kind in ("callback", "nolua"):
            return None
        if self.object_type:
            return f"{'void' if self.incomplete else self.native}* {name} = nullptr;"
        if self.vector_type:
            return f"tesmo::Vector<{self.native}*> {name};"
        cpp_type = VALUE_KINDS[self.kind][0]
        initial = {"bool": " = false", "int": " = 0", "unsigned int": " = 0", "uint16_t": " = 0",
                   "ssize_t": " = 0", "long": " = 0", "double": " = 0.0", "uint32_t": " = 0"}.get(cpp_type, "")
        return f"{cpp_type} {name}{initial};"

    def may_run_script(self):
        """Its conversion may run script code: a table it reads, or an instance table standing for
        an object, whose object is read with metamethods too."""
        return self.kind in TABLE_READ_KINDS or self.object_type is not None

    def conversion(self, name, index, holds=False):
        if self.kind == "callback":
            return None
        if self.kind == "nolua":
            return "tesmo::bindings::noLuaForm()"
        if self.object_type:
            held = "void" if self.incomplete else self.native
            conversion = f'luaval_to_object<{held}>(tolua_S, {index}, "{self.object_type}", &{name})'
            # Held from the moment it is found, since a later argument's conversion may run script code.
            return f"holds.holdConverted({conversion}, {name})" if holds else conversion
        if self.vector_type:
            return f"luaval_to_ccvector(tolua_S, {index}, &{name})"
        return f"{VALUE_KINDS[self.kind][1]}(tolua_S, {index}, &{name})"

    def passed(self, name):
        if self.kind in ("callback", "nolua"):
            # Scripts cannot hand a native callback over: the method gets an empty one.
            return "nullptr"
        if self.enum:
            return f"static_cast<{self.enum}>({name})"
        if self.object_type and self.incomplete:
            return f"static_cast<{self.native}*>({name})"
        if self.object_type or self.vector_type:
            return name
        return VALUE_KINDS[self.kind][2].format(name)


class Result:
    def __init__(self, spec, types, where):
        require(isinstance(spec, str), where, f"bad result kind {spec!r}")
        self.spec = spec
        self.object_type = None
        self.vector_type = None
        self.map_type = None
        self.no_lua_form = False
        if spec == "none":
            return
        if spec == "nolua":
            self.no_lua_form = True
        elif spec.startswith("vector of "):
            self.vector_type = spec[len("vector of "):]
            types.native(self.vector_type, where)
            # Only elements of a registered type reach the script, so a vector of a type nobody
            # registers is always an empty table.
            self.no_lua_form = not types.registered(self.vector_type)
        elif spec.startswith("map of "):
            # A tesmo::Map from std::string to objects: a table from each key to its object.
            self.map_type = spec[len("map of "):]
            types.native(self.map_type, where)
            require(types.registered(self.map_type), where, "a map result of an unregistered type")
        elif "." in spec:
            self.object_type = spec
            types.native(spec, where)
            # A pointer whose type nobody registers has no Lua form.
            self.no_lua_form = not types.registered(spec)
        else:
            require(spec in RESULT_PUSHES, where, f"unknown result kind {spec!r}")

    def is_none(self):
        return self.spec == "none"

    def push(self, value):
        if self.no_lua_form and self.vector_type:
            return "lua_newtable(tolua_S);"
        if self.no_lua_form:
            return "lua_pushnil(tolua_S);"
        if self.object_type:
            return f'object_to_luaval(tolua_S, "{self.object_type}", {value});'
        if self.vector_type:
            return f"ccvector_to_luaval(tolua_S, {value});"
        if self.map_type:
            return f"ccmap_string_key_to_luaval(tolua_S, {value});"
        return RESULT_PUSHES[self.spec].format(value)


class Form:
    def __init__(self, data, function, types, where):
        require(isinstance(data, dict), where, "a form is a dict")
        unknown = set(data) - FORM_KEYS
        require(not unknown, where, f"unknown form keys {sorted(unknown)}")
        self.arguments = [Argument(spec, types, where) for spec in data.get("args", [])]
        self.defaults = list(data.get("defaults", []))
        self.method = data.get("method", function.method)
        self.call = data.get("call")
        # A condition on the converted arguments ($0, $self, ...) without which no call is made.
        self.guard = data.get("guard")
        require(self.call is None or not self.defaults, where, "a form gives either a call or defaults")
        self.result = Result(data.get("result", function.result_spec), types, where)

    def count(self):
        return len(self.arguments)

    def may_run_script(self):
        return any(argument.may_run_script() for argument in self.arguments)

    def signature(self):
        return tuple(argument.spec for argument in self.arguments)


class Function:
    def __init__(self, data, cls, types, where):
        require(isinstance(data, dict), where, "a function is a dict")
        unknown = set(data) - FUNCTION_KEYS
        require(not unknown, where, f"unknown function keys {sorted(unknown)}")
        require("lua" in data, where, "a function needs its Lua name")
        self.lua = data["lua"]
        where = f"{where} {self.lua}"
        self.method = data.get("method", self.lua)
        self.static = bool(data.get("static", False))
        self.overloaded = bool(data.get("overloaded", False))
        self.result_spec = data.get("result", "none")
        self.wrapper = f"lua_{cls.prefix}_{data.get('wrapper', self.method)}"
        forms = data.get("forms", [{}])
        require(isinstance(forms, list) and forms, where, "forms must be a non-empty list")
        self.forms = [Form(form, self, types, where) for form in forms]
        seen = set()
        for form in self.forms:
            require(form.signature() not in seen, where, f"form {form.signature()} listed twice")
            seen.add(form.signature())
        # A form without arguments always applies, so a later form of the same count never would.
        counts = [form.count() for form in self.forms]
        require(counts.count(0) <= 1, where, "two forms without arguments")
        # What a script should use instead of a callback argument the binding never reads.
        self.instead = data.get("instead")
        require(not self.unread_callbacks() or isinstance(self.instead, str) and self.instead, where,
                "a function with a callback argument says what scripts use instead ('instead')")
        require(self.instead is None or self.unread_callbacks(), where, "'instead' without a callback argument")
        # A base class binds the name by hand with more forms: calls that none of these forms takes
        # go on to the base's function, as if this one were not there.
        self.base_forms = bool(data.get("base forms", False))
        require(not (self.base_forms and self.static), where, "'base forms' on a static function")

    def unread_callbacks(self):
        """(stack values after the receiver, stack position) of each callback argument."""
        return [(form.count(), index + 2) for form in self.forms
                for index, argument in enumerate(form.arguments) if argument.kind == "callback"]

    def converts_every_argument(self, cls):
        """Single-declaration methods of such classes convert every argument before deciding."""
        return cls.conversions == "all" and not self.overloaded


class BoundClass:
    def __init__(self, data, module, types, where):
        require(isinstance(data, dict), where, "a class table is a dict")
        unknown = set(data) - CLASS_KEYS
        require(not unknown, where, f"unknown class keys {sorted(unknown)}")
        for key in ("class", "native", "headers", "base", "ref"):
            require(key in data, where, f"missing {key!r}")
        self.name = data["class"]
        self.module = module
        self.lua_type = f"{module.name}.{self.name}"
        self.native = data["native"]
        self.headers = list(data["headers"])
        self.base = data["base"]
        self.ref = bool(data["ref"])
        self.conversions = data.get("conversions", "first")
        require(self.conversions in ("all", "first"), where, "conversions is 'all' or 'first'")
        self.live_self = None
        self.owned_by_new = False
        self_spec = data.get("self", "checked")
        self_kinds = "self is 'checked', 'ref', {'live': expression} or {'live': expression, 'new': 'owned'}"
        if isinstance(self_spec, dict):
            require(set(self_spec) in ({"live"}, {"live", "new"}), where, self_kinds)
            self.live_self = self_spec["live"]
            # A shared instance that scripts may also make objects of with new: those handles
            # hold their own object (deleted when collected), the shared handles the live one.
            require(self_spec.get("new", "owned") == "owned", where, self_kinds)
            self.owned_by_new = "new" in self_spec
            require(not (self.owned_by_new and self.ref), where, "only classes without Ref own what new makes")
        else:
            require(self_spec in ("checked", "ref"), where, self_kinds)
        # The handles of a class that is no Ref hold the Ref of the derived object they stand for.
        self.self_held_as_ref = self_spec == "ref"
        self.prefix = f"{module.prefix}_{self.name}"
        self.register_function = f"lua_register_{self.prefix}"
        self._data = data
        self._where = where

    def resolve(self, types):
        """Parses the functions once every class's type is known."""
        data, where = self._data, self._where
        constructor = data.get("constructor")
        self.constructor = None
        self.constructor_forms = []
        if constructor is not None:
            require(self.ref or self.owned_by_new, where,
                    "only reference-counted classes, or those whose self is owned by new, are made with new")
            # {"forms": [...]}: one form per argument count, the native constructor's defaults
            # standing for the arguments a shorter form leaves out.
            specs = constructor["forms"] if set(constructor) == {"forms"} else [constructor]
            self.constructor_forms = [Form(spec, self._constructor_function(), types, where + " new")
                                      for spec in specs]
            counts = [form.count() for form in self.constructor_forms]
            require(len(set(counts)) == len(counts), where, "constructor forms need different argument counts")
            self.constructor = self.constructor_forms[0]
        self.functions = [Function(f, self, types, where) for f in data.get("functions", [])]
        require(self.base or not any(f.base_forms for f in self.functions), where, "'base forms' without a base")
        names = [function.lua for function in self.functions]
        duplicates = {name for name in names if names.count(name) > 1}
        require(not duplicates, where, f"Lua names listed twice: {sorted(duplicates)}")
        require("new" not in names, where, "'new' is the constructor, not a function")
        wrappers = [function.wrapper for function in self.functions]
        clashes = {name for name in wrappers if wrappers.count(name) > 1}
        require(not clashes, where, f"wrapper names clash, give one a 'wrapper': {sorted(clashes)}")

    def may_run_script(self):
        """Some argument of a function or constructor may run script code while it is converted."""
        forms = [form for function in self.functions for form in function.forms] + self.constructor_forms
        return any(form.may_run_script() for form in forms)

    def object_types(self):
        """Every object type its arguments and results name."""
        forms = [form for function in self.functions for form in function.forms]
        forms.extend(self.constructor_forms)
        found = set()
        for form in forms:
            for argument in form.arguments:
                found.add(argument.object_type or argument.vector_type)
            found.add(form.result.object_type or form.result.vector_type or form.result.map_type)
        found.discard(None)
        return found

    def _constructor_function(self):
        class Constructor:
            method = "constructor"
            result_spec = "none"
        return Constructor()


class Module:
    def __init__(self, data, where):
        for key in ("module", "prefix", "entry", "headers", "order"):
            require(key in data, where, f"missing {key!r}")
        self.name = data["module"]
        self.prefix = data["prefix"]
        self.entry = data["entry"]
        self.headers = list(data["headers"])
        self.order = list(data["order"])
        self.header_path = data.get("header", f"scripting/lua-bindings/auto/lua_{self.prefix}_auto.hpp")


def read_module(tables_dir):
    """The module and its class tables, not yet resolved."""
    module_path = os.path.join(tables_dir, "_module.table")
    module = Module(read_literal(module_path), module_path)
    classes = {}
    for file_name in sorted(os.listdir(tables_dir)):
        if not file_name.endswith(".table") or file_name.startswith("_"):
            continue
        path = os.path.join(tables_dir, file_name)
        cls = BoundClass(read_literal(path), module, None, path)
        require(file_name == f"{cls.name}.table", path, f"the table of {cls.name} is {cls.name}.table")
        require(cls.headers, path, "the first header defines the class")
        classes[cls.name] = cls
    return module, classes


def read_types(tables_dir, types):
    types_path = os.path.join(tables_dir, "_types.table")
    if not os.path.exists(types_path):
        return
    for lua_type, entry in sorted(read_literal(types_path).items()):
        require(set(entry) <= {"native", "registered", "incomplete", "header"}, types_path,
                f"bad entry for {lua_type}")
        types.declare(lua_type, entry["native"], bool(entry.get("registered", False)), types_path,
                      bool(entry.get("incomplete", False)), entry.get("header"))


def load_modules(tables_dirs):
    """Every module of the given folders, in their registration order, with one type registry:
    a list of (module, classes in registration order), and the registry."""
    types = TypeRegistry()
    modules = []
    for tables_dir in tables_dirs:
        module, classes = read_module(tables_dir)
        for other, _ in modules:
            where = os.path.join(tables_dir, "_module.table")
            require(other.prefix != module.prefix, where, f"prefix {module.prefix} used by two modules")
            require(other.entry != module.entry, where, f"entry {module.entry} used by two modules")
        for cls in classes.values():
            types.bind(cls.lua_type, cls.native, cls.headers[0], module, cls._where)
        modules.append((module, classes))
    for tables_dir in tables_dirs:
        read_types(tables_dir, types)
    earlier = set()
    result = []
    for module, classes in modules:
        for cls in classes.values():
            cls.resolve(types)
        ordered = order_classes(module, classes, earlier, types)
        earlier |= {cls.lua_type for cls in ordered}
        result.append((module, ordered))
    return result, types


def load(tables_dir):
    """One module alone: its tables, classes in registration order, and its types."""
    [(module, classes)], types = load_modules([tables_dir])
    return module, classes, types


def order_classes(module, classes, registered_before=frozenset(), types=None):
    """The bound classes in the module's registration order, each after its base; a base may
    also be a class of a module that registers earlier, or a type that a _types.table declares and
    nobody binds (the class then has no base at run time)."""
    where = f"module {module.name}"
    unknown = set(classes) - set(module.order)
    require(not unknown, where, f"classes missing from the registration order: {sorted(unknown)}")
    ordered = [classes[name] for name in module.order if name in classes]
    registered = set(registered_before)
    for cls in ordered:
        if cls.base and not (types is not None and types.is_stand_in(cls.base)):
            require(cls.base in registered, where,
                    f"{cls.lua_type} is registered before its base {cls.base}, or its base is not bound")
        registered.add(cls.lua_type)
    return ordered


def self_is_held(cls):
    """The object a method is called on is held by reference count; a shared object's handle is
    resolved again instead, since script code may have replaced the shared object."""
    return not (cls.owned_by_new or cls.live_self)


def live_self_expression(cls):
    if cls.owned_by_new:
        return (f'tesmo::bindings::ownedOrShared<{cls.native}>(tolua_S, "{cls.lua_type}", '
                f'[] {{ return {cls.live_self}; }})')
    return cls.live_self


def emit_self(w, cls):
    if cls.owned_by_new:
        # Handles of the shared object hold a mark, never its address: they reach whichever
        # object is shared now. Handles made by new hold their own object while it lives.
        w(f'auto* cobj = tesmo::bindings::ownedOrShared<{cls.native}>(tolua_S, "{cls.lua_type}", '
          f'[] {{ return {cls.live_self}; }});', 1)
    elif cls.live_self:
        # The handle's address is never read: the shared object may have been replaced.
        w(f'if (!tesmo::bindings::isSelfOfClass(tolua_S, "{cls.lua_type}"))', 1)
        w("return 0;", 2)
        w(f"{cls.native}* cobj = {cls.live_self};", 1)
    elif cls.self_held_as_ref:
        w(f'auto* cobj = tesmo::bindings::selfObjectHeldAsRef<{cls.native}>(tolua_S, "{cls.lua_type}");', 1)
    else:
        w(f'auto* cobj = tesmo::bindings::selfObject<{cls.native}>(tolua_S, "{cls.lua_type}");', 1)
    w("if (cobj == nullptr)", 1)
    w("return 0;", 2)


def substitute(cls, function, template, passed):
    text = template
    for index in reversed(range(len(passed))):
        text = text.replace(f"${index}", passed[index])
    text = text.replace("$args", ", ".join(passed))
    text = text.replace("$self", "cobj").replace("$native", cls.native)
    require("$" not in text, f"{cls.lua_type}.{function.lua}", f"unknown placeholder in {template!r}")
    return text


def call_expression(cls, function, form, names):
    passed = [argument.passed(name) for argument, name in zip(form.arguments, names)]
    if form.call is not None:
        text = form.call
        for index in reversed(range(len(passed))):
            text = text.replace(f"${index}", passed[index])
        text = text.replace("$args", ", ".join(passed))
        text = text.replace("$self", "cobj").replace("$native", cls.native)
        require("$" not in text, f"{cls.lua_type}.{function.lua}", f"unknown placeholder in {form.call!r}")
        return text
    arguments = ", ".join(passed + form.defaults)
    if function.static:
        return f"{cls.native}::{form.method}({arguments})"
    return f"cobj->{form.method}({arguments})"


def emit_form(w, cls, function, form, indent, holds=False):
    """holds: the form's group holds its objects in `holds` (see ArgumentHolds)."""
    names = [f"arg{i}" for i in range(form.count())]
    for argument, name in zip(form.arguments, names):
        declaration = argument.declaration(name)
        if declaration:
            w(declaration, indent)
    conversions = [(argument.conversion(name, index + 2, holds), name, argument)
                   for index, (argument, name) in enumerate(zip(form.arguments, names))]
    conversions = [c for c in conversions if c[0] is not None]
    required = [f"{name} != nullptr" for _, name, argument in conversions if argument.required]
    conditions = []
    if function.converts_every_argument(cls) and len(conversions) > 1:
        # Every argument is converted, also after one has failed.
        for conversion, name, _ in conversions:
            w(f"const bool {name}Converted = {conversion};", indent)
        conditions = [f"{name}Converted" for _, name, _ in conversions]
    else:
        conditions = [conversion for conversion, _, _ in conversions]
    conditions += required
    if holds and not function.static and not self_is_held(cls):
        # The shared object may have been replaced while the arguments were converted.
        conditions.append(f"(cobj = {live_self_expression(cls)}) != nullptr")
    if form.guard is not None:
        passed = [argument.passed(name) for argument, name in zip(form.arguments, names)]
        conditions.append(substitute(cls, function, form.guard, passed))
    call = call_expression(cls, function, form, names)
    body = indent
    if conditions:
        w("if (" + " &&\n".join(conditions).replace("\n", "\n" + "    " * (indent + 1)) + ")", indent)
        w("{", indent)
        body = indent + 1
    if form.result.is_none():
        w(f"{call};", body)
        w("return 0;", body)
    elif form.result.no_lua_form:
        w(f"static_cast<void>({call});", body)
        w(form.result.push(None), body)
        w("return 1;", body)
    else:
        w(f"const auto& ret = {call};", body)
        w(form.result.push("ret"), body)
        w("return 1;", body)
    if conditions:
        w("}", indent)


def group_by_count(forms):
    groups = {}
    for form in forms:
        groups.setdefault(form.count(), []).append(form)
    return groups.items()


CLASS_HEADER = "scripting/lua-bindings/manual/LuaClassRegistration.h"
HOLDS_HEADER = "scripting/lua-bindings/manual/LuaArgumentHolds.h"
# The handles of shared objects without Ref that new also makes.
OWNED_HEADER = "scripting/lua-bindings/manual/LuaOwnedObjects.h"


UNREAD_HEADER = "scripting/lua-bindings/manual/UnreadCallbacks.h"


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emit_unread_callbacks(w, cls, function):
    """A script function handed to a callback argument is never called: the log says so, before
    anything else is read."""
    sites = function.unread_callbacks()
    if not sites:
        return
    w("{", 1)
    w("const int given = lua_gettop(tolua_S) - 1;", 2)
    conditions = [f"(given == {count} && lua_isfunction(tolua_S, {position}))" for count, position in sites]
    w("if (" + " ||\n".join(conditions).replace("\n", "\n" + "    " * 3) + ")", 2)
    w(f'tesmo::bindings::UnreadCallbacks::tell(tolua_S, "{cls.lua_type}:{function.lua}", '
      f'{c_string(function.instead)});', 3)
    w("}", 1)


def emit_function(w, cls, function):
    def body(w):
        emit_unread_callbacks(w, cls, function)
        if not function.static:
            emit_self(w, cls)
        w("const int argc = lua_gettop(tolua_S) - 1;", 1)
        for count, forms in group_by_count(function.forms):
            w(f"if (argc == {count})", 1)
            w("{", 1)
            holds = any(form.may_run_script() for form in forms)
            if holds:
                w("tesmo::bindings::ArgumentHolds holds(tolua_S);", 2)
                if not function.static and self_is_held(cls):
                    w("holds.hold(cobj);", 2)
            for form in forms:
                if len(forms) > 1:
                    w("{", 2)
                    emit_form(w, cls, function, form, 3, holds)
                    w("}", 2)
                else:
                    emit_form(w, cls, function, form, 2, holds)
            w("}", 1)
        if function.base_forms:
            w(f'return tesmo::bindings::callBaseFunction(tolua_S, "{cls.base}", "{function.lua}");', 1)
        else:
            w("return 0;", 1)

    emit_guarded(w, function.wrapper, f"{cls.lua_type}:{function.lua}", body)


def emit_constructor_form(w, cls, form, indent):
    names = [f"arg{i}" for i in range(form.count())]
    conversions = []
    holds = form.may_run_script()
    if holds:
        w("tesmo::bindings::ArgumentHolds holds(tolua_S);", indent)
    for index, (argument, name) in enumerate(zip(form.arguments, names)):
        declaration = argument.declaration(name)
        if declaration:
            w(declaration, indent)
            conversions.append((argument.conversion(name, index + 2, holds), name))
    for conversion, name in conversions:
        w(f"const bool {name}Converted = {conversion};", indent)
    if conversions:
        w("if (!(" + " && ".join(f"{name}Converted" for _, name in conversions) + "))", indent)
        w("return 0;", indent + 1)
    passed = ", ".join(argument.passed(name) for argument, name in zip(form.arguments, names))
    w(f"auto* cobj = new {cls.native}({passed});", indent)
    if cls.owned_by_new:
        # Plain user data of its own, deleted by the class's collector.
        w(f'tesmo::bindings::pushOwnedObject(tolua_S, "{cls.lua_type}", cobj);', indent)
    else:
        w("cobj->autorelease();", indent)
        w(f'object_to_luaval(tolua_S, "{cls.lua_type}", cobj);', indent)
    w("return 1;", indent)


def emit_constructor(w, cls):
    def body(w):
        w("const int argc = lua_gettop(tolua_S) - 1;", 1)
        if len(cls.constructor_forms) == 1:
            form = cls.constructor
            w(f"if (argc != {form.count()})", 1)
            w("return 0;", 2)
            emit_constructor_form(w, cls, form, 1)
        else:
            for form in cls.constructor_forms:
                w(f"if (argc == {form.count()})", 1)
                w("{", 1)
                emit_constructor_form(w, cls, form, 2)
                w("}", 1)
            w("return 0;", 1)

    emit_guarded(w, f"lua_{cls.prefix}_constructor", f"{cls.lua_type}:new", body)


def emit_register(w, cls):
    w(f"int {cls.register_function}(lua_State* tolua_S)")
    w("{")
    collector = f"tesmo::bindings::collectOwnedObject<{cls.native}>" if cls.owned_by_new else "nullptr"
    # The class table is made with room for every function it gets below.
    function_count = len(cls.functions) + (1 if cls.constructor is not None else 0)
    w(f'tesmo::bindings::registerClass(tolua_S, "{cls.name}", "{cls.lua_type}", "{cls.base}", {collector}, '
      f'{function_count});', 1)
    w(f'tolua_beginmodule(tolua_S, "{cls.name}");', 1)
    if cls.constructor is not None:
        w(f'tolua_function(tolua_S, "new", lua_{cls.prefix}_constructor);', 1)
    instance_functions = [f for f in cls.functions if not f.static]
    if instance_functions:
        # Instance functions know their class table, which makes the check of self cheap.
        w("tesmo::bindings::beginInstanceFunctions(tolua_S);", 1)
        for function in instance_functions:
            registration = "instanceFunctionTakingBaseForms" if function.base_forms else "instanceFunction"
            w(f'tesmo::bindings::{registration}(tolua_S, "{function.lua}", {function.wrapper});', 1)
        w("tesmo::bindings::endInstanceFunctions(tolua_S);", 1)
    for function in cls.functions:
        if function.static:
            w(f'tolua_function(tolua_S, "{function.lua}", {function.wrapper});', 1)
    w("tolua_endmodule(tolua_S);", 1)
    for function in cls.functions:
        for count, position in function.unread_callbacks():
            w(f'tesmo::bindings::UnreadCallbacks::record({{"{cls.lua_type}", "{function.lua}", {count}, {position}, '
              f'{function.wrapper}}});', 1)
    w(f'g_luaType[typeid({cls.native}).name()] = "{cls.lua_type}";', 1)
    w(f'g_typeCast["{cls.name}"] = "{cls.lua_type}";', 1)
    if cls.ref or cls.self_held_as_ref:
        # The test of an object's dynamic class, for casts of handles that carry another type.
        w(f'g_luaClassTest["{cls.lua_type}"] = &isObjectOfClass<{cls.native}>;', 1)
    w("return 1;", 1)
    w("}")


def class_source(module, cls, types):
    w = Writer()
    w(BANNER.format(f"{cls.name}.table"))
    w(f'#include "{module.header_path}"')
    w()
    # The conversions of object types need their classes defined.
    type_headers = {types.header(t) for t in cls.object_types() if not types.incomplete(t)}
    type_headers.discard(None)
    support = [SUPPORT_HEADER, CLASS_HEADER] + ([OWNED_HEADER] if cls.owned_by_new else [])
    if cls.may_run_script():
        support.append(HOLDS_HEADER)
    if any(function.unread_callbacks() for function in cls.functions):
        support.append(UNREAD_HEADER)
    for header in sorted(set(module.headers + cls.headers + support) | type_headers):
        w(f'#include "{header}"')
    w()
    w("#include <exception>")
    w("#include <string>")
    w("#include <typeinfo>")
    w()
    w("namespace")
    w("{")
    w()
    if cls.constructor is not None:
        emit_constructor(w, cls)
    for function in cls.functions:
        emit_function(w, cls, function)
    w("} // namespace")
    w()
    emit_register(w, cls)
    return w.text()


def module_header(module, classes):
    w = Writer()
    w(BANNER.format("the tables of module " + module.name))
    w("#pragma once")
    w()
    w("#include <lua.hpp>")
    w()
    w(f'// Registers the classes of module "{module.name}" into the table on top of the stack.')
    w(f"int {module.entry}(lua_State* tolua_S);")
    w()
    for cls in classes:
        w(f"int {cls.register_function}(lua_State* tolua_S);")
    return w.text()


def module_source(module, classes):
    w = Writer()
    w(BANNER.format("_module.table"))
    w(f'#include "{module.header_path}"')
    w()
    w("#include <tolua++.h>")
    w()
    w(f"int {module.entry}(lua_State* tolua_S)")
    w("{")
    w("tolua_open(tolua_S);", 1)
    w(f'tolua_module(tolua_S, "{module.name}", 0);', 1)
    w(f'tolua_beginmodule(tolua_S, "{module.name}");', 1)
    if classes:
        w()
        for cls in classes:
            w(f"{cls.register_function}(tolua_S);", 1)
        w()
    w("tolua_endmodule(tolua_S);", 1)
    w("return 1;", 1)
    w("}")
    return w.text()


def outputs(module, classes, types):
    """File name → text of every generated file."""
    files = {os.path.basename(module.header_path): module_header(module, classes),
             f"lua_{module.prefix}_auto.cpp": module_source(module, classes)}
    for cls in classes:
        files[f"lua_{cls.prefix}_auto.cpp"] = class_source(module, cls, types)
    return files


def write_module(out, files, prefix):
    os.makedirs(out, exist_ok=True)
    for name, text in files.items():
        write_if_changed(os.path.join(out, name), text)
    # Sources of classes whose table is gone.
    ours = f"lua_{prefix}_"
    stale = {n for n in os.listdir(out) if n.startswith(ours) and n.endswith((".cpp", ".hpp"))}
    stale -= set(files)
    for name in stale:
        os.remove(os.path.join(out, name))


def main(argv):
    if argv[:1] == ["--functions"]:
        return main_functions(argv)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tables", required=True, action="append",
                        help="folder of one module's class tables; modules in registration order")
    parser.add_argument("--out", required=True, action="append",
                        help="folder that module's sources are written to (one per --tables)")
    parser.add_argument("--list", action="store_true", help="print the names of the files it would write")
    args = parser.parse_args(argv)
    if len(args.tables) != len(args.out):
        print("bindgen: give one --out for each --tables", file=sys.stderr)
        return 2
    outs = [os.path.realpath(out) for out in args.out]
    if len(set(outs)) != len(outs):
        # One module's sweep would delete another's sources.
        print("bindgen: every module needs an output folder of its own", file=sys.stderr)
        return 2
    try:
        modules, types = load_modules(args.tables)
        generated = [(module, outputs(module, classes, types)) for module, classes in modules]
    except TableError as error:
        print(f"bindgen: {error}", file=sys.stderr)
        return 1
    if args.list:
        for (module, files), out in zip(generated, args.out):
            print("\n".join(os.path.join(out, name) for name in sorted(files)))
        return 0
    for (module, files), out in zip(generated, args.out):
        write_module(out, files, module.prefix)
    return 0


def main_functions(argv):
    """A module of plain functions, from its one table (see plain_functions.py)."""
    parser = argparse.ArgumentParser(description=plain_functions.__doc__.splitlines()[0])
    parser.add_argument("--functions", required=True, help="the module's function table")
    parser.add_argument("--out", required=True, help="folder the sources are written to")
    parser.add_argument("--list", action="store_true", help="print the names of the files it would write")
    args = parser.parse_args(argv)
    try:
        files = plain_functions.generate(args.functions, args.out, list_only=args.list)
    except TableError as error:
        print(f"bindgen: {error}", file=sys.stderr)
        return 1
    if args.list:
        print("\n".join(sorted(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
