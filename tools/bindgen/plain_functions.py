"""Writes the Lua bindings of a module of plain functions (no classes) from one declarative table.

The table (a Python literal) names the module's Lua table, the entry that fills it, the headers
the wrappers need, the name of the argument checker and the argument error's text, and, in
registration order, every function of the module. A function is either bound by the plain rule
(its native function, its parameter kinds, its result kind) or handed over to a wrapper written
by hand ("manual"), which the entry only registers. A module may name a hook ("change_hook", a
statement with one {} for a group's name) that a plain function marked "changes" runs, with the group
it names, before its native function: how the module tells the engine which state its callers
change. A hand-written function may be marked too; its wrapper tells the engine itself.

A plain wrapper tests every argument position and that nothing follows the last one through the
table's checker, which raises the argument error naming the native function; then it converts
the arguments, calls the native function and pushes its result.

Usage: bindgen.py --functions FILE --out DIR
"""

import os

from binding_support import (BANNER, SUPPORT_HEADER, TableError, Writer, emit_guarded, read_literal, require,
                             write_if_changed)

# Parameter kinds: the letter the checker tests ("n" number, "s" string that is not nil, "b"
# boolean or nil) and the conversion of stack position {i}.
PARAMETER_KINDS = {
    # The number's whole part modulo 2^32, cast to the parameter's type.
    "enum": ("n", "tesmo::bindings::gl::integerAt<GLenum>(tolua_S, {i})"),
    "uint": ("n", "tesmo::bindings::gl::integerAt<GLuint>(tolua_S, {i})"),
    "int": ("n", "tesmo::bindings::gl::integerAt<GLint>(tolua_S, {i})"),
    "sizei": ("n", "tesmo::bindings::gl::integerAt<GLsizei>(tolua_S, {i})"),
    "bitfield": ("n", "tesmo::bindings::gl::integerAt<GLbitfield>(tolua_S, {i})"),
    "float": ("n", "static_cast<GLfloat>(lua_tonumber(tolua_S, {i}))"),
    # A number standing for a GL boolean: the low 8 bits of its whole part.
    "glboolean": ("n", "tesmo::bindings::gl::glBooleanAt(tolua_S, {i})"),
    "boolean": ("b", "static_cast<GLboolean>(lua_toboolean(tolua_S, {i}) != 0 ? GL_TRUE : GL_FALSE)"),
    "string": ("s", "lua_tostring(tolua_S, {i})"),
}

RESULT_KINDS = {
    "none": None,
    "number": "lua_pushnumber(tolua_S, static_cast<lua_Number>({}));",
    "boolean": "lua_pushboolean(tolua_S, {} != 0 ? 1 : 0);",
}

MODULE_KEYS = {"module", "prefix", "entry", "headers", "checker", "error", "functions"}
OPTIONAL_MODULE_KEYS = {"change_hook"}
FUNCTION_KEYS = {"lua", "native", "args", "result", "manual", "changes"}


class PlainFunction:
    def __init__(self, data, module, where):
        require(isinstance(data, dict), where, "a function is a dict")
        unknown = set(data) - FUNCTION_KEYS
        require(not unknown, where, f"unknown function keys {sorted(unknown)}")
        require(isinstance(data.get("lua"), str) and data["lua"], where, "a function needs its Lua name")
        self.lua = data["lua"]
        where = f"{where} {self.lua}"
        self.manual = data.get("manual")
        self.changes = data.get("changes")
        require(self.changes is None or (isinstance(self.changes, str) and self.changes.isidentifier()), where,
                f"bad group name {self.changes!r}")
        if self.manual is not None:
            # The group of a hand-written one is what its wrapper tells, written down for the readers
            # of the table (the script-call fuzzer's catalogue).
            require(set(data) <= {"lua", "manual", "changes"}, where,
                    "a manual function names only its wrapper and the group it changes")
            require(isinstance(self.manual, str) and self.manual, where, "bad manual wrapper name")
            self.wrapper = self.manual
            return
        self.native = data.get("native", native_by_rule(self.lua))
        self.arguments = list(data.get("args", []))
        for kind in self.arguments:
            require(kind in PARAMETER_KINDS, where, f"unknown parameter kind {kind!r}")
        self.result = data.get("result", "none")
        require(self.result in RESULT_KINDS, where, f"unknown result kind {self.result!r}")
        if self.changes is not None:
            require(module.change_hook is not None, where, "a function that changes state needs the module's change_hook")
        self.wrapper = f"lua_{module.prefix}_{self.lua.lstrip('_')}"


def native_by_rule(lua_name):
    """"gl" and the Lua name without its leading underscores, first letter in upper case."""
    bare = lua_name.lstrip("_")
    return "gl" + bare[:1].upper() + bare[1:]


class FunctionModule:
    def __init__(self, data, where):
        require(isinstance(data, dict), where, "a function table is a dict")
        unknown = set(data) - MODULE_KEYS - OPTIONAL_MODULE_KEYS
        require(not unknown, where, f"unknown module keys {sorted(unknown)}")
        for key in MODULE_KEYS:
            require(key in data, where, f"missing {key!r}")
        self.name = data["module"]
        self.prefix = data["prefix"]
        self.entry = data["entry"]
        self.headers = list(data["headers"])
        self.checker = data["checker"]
        self.error = data["error"]
        require(self.error.count("{}") == 1, where, "the error text holds one {} for the native name")
        self.change_hook = data.get("change_hook")
        require(self.change_hook is None or (isinstance(self.change_hook, str) and self.change_hook.count("{}") == 1),
                where, "the change hook holds one {} for the group")
        self.header_path = f"scripting/lua-bindings/auto/{self.prefix}/lua_{self.prefix}_auto.hpp"
        self.functions = [PlainFunction(f, self, where) for f in data["functions"]]
        names = [f.lua for f in self.functions]
        duplicates = sorted({name for name in names if names.count(name) > 1})
        require(not duplicates, where, f"Lua names listed twice: {duplicates}")
        wrappers = [f.wrapper for f in self.functions if f.manual is None]
        clashes = sorted({name for name in wrappers if wrappers.count(name) > 1})
        require(not clashes, where, f"wrapper names clash: {clashes}")


def load_functions(path):
    return FunctionModule(read_literal(path), path)


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emit_plain(w, module, function):
    def body(w):
        letters = "".join(PARAMETER_KINDS[kind][0] for kind in function.arguments)
        message = module.error.format(function.native)
        # The checker raises the argument error and does not come back when a position is wrong.
        w(f"{module.checker}(tolua_S, {c_string(letters)}, {c_string(message)});", 1)
        passed = [PARAMETER_KINDS[kind][1].format(i=index + 1) for index, kind in enumerate(function.arguments)]
        if function.changes is not None:
            w(module.change_hook.format(function.changes), 1)
        call = f"{function.native}({', '.join(passed)})"
        push = RESULT_KINDS[function.result]
        if push is None:
            w(f"{call};", 1)
            w("return 0;", 1)
        else:
            w(f"const auto result = {call};", 1)
            w(push.format("result"), 1)
            w("return 1;", 1)

    emit_guarded(w, function.wrapper, f"{module.name}.{function.lua}", body)


def registered(function):
    """A wrapper written by hand gets the same exception boundary as the generated ones."""
    if function.manual is None:
        return function.wrapper
    return f"tesmo::bindings::guarded<{function.wrapper}>"


def functions_header(module):
    w = Writer()
    w(BANNER.format(f"the function table of module {module.name}"))
    w("#pragma once")
    w()
    w("#include <lua.hpp>")
    w()
    w(f'// Adds the table "{module.name}" with its functions to the table on top of the stack.')
    w(f"int {module.entry}(lua_State* tolua_S);")
    return w.text()


def functions_source(module, table_name):
    w = Writer()
    w(BANNER.format(table_name))
    w(f'#include "{module.header_path}"')
    w()
    for header in sorted(set(module.headers + [SUPPORT_HEADER])):
        w(f'#include "{header}"')
    w()
    w("#include <exception>")
    w("#include <tolua++.h>")
    w()
    w("namespace")
    w("{")
    w()
    for function in module.functions:
        if function.manual is None:
            emit_plain(w, module, function)
    w("} // namespace")
    w()
    w(f"int {module.entry}(lua_State* tolua_S)")
    w("{")
    w(f'tolua_module(tolua_S, "{module.name}", 0);', 1)
    w(f'tolua_beginmodule(tolua_S, "{module.name}");', 1)
    for function in module.functions:
        w(f'tolua_function(tolua_S, "{function.lua}", {registered(function)});', 1)
    w("tolua_endmodule(tolua_S);", 1)
    w("return 1;", 1)
    w("}")
    return w.text()


def function_outputs(module, table_name):
    """File name → text of every generated file."""
    return {os.path.basename(module.header_path): functions_header(module),
            f"lua_{module.prefix}_auto.cpp": functions_source(module, table_name)}


def generate(table_path, out_dir, list_only=False):
    module = load_functions(table_path)
    files = function_outputs(module, os.path.basename(table_path))
    if list_only:
        return files
    os.makedirs(out_dir, exist_ok=True)
    for name, text in files.items():
        write_if_changed(os.path.join(out_dir, name), text)
    return files


__all__ = ["TableError", "generate", "load_functions", "function_outputs", "native_by_rule"]
