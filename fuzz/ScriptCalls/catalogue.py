#!/usr/bin/env python3
"""Writes the call catalogue of the script-call fuzz target from the binding tables.

Reads every module's tables with the binding generator's own reader and writes a C++ header that
holds two Lua chunks as string literals: the catalogue (per bound class its module group, base,
constructor forms and functions with their argument forms, by kind; the plain functions of the
"gl" module as a class of their own) and the step machine (driver.lua beside this file), and the
reader inputs the target writes to its folder at start-up, so it needs no files at run time.

Usage: catalogue.py --bindgen DIR --driver FILE --out FILE --tables DIR [--tables DIR ...]
                    [--functions FILE] [--resource NAME=FILE ...]
"""

import argparse
import os
import sys


def lua_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def lua_form(form):
    return "{" + ", ".join(lua_string(argument.spec) for argument in form.arguments) + "}"


def lua_class(group, cls):
    lines = [f"  {{name = {lua_string(cls.lua_type)}, group = {lua_string(group)}, base = {lua_string(cls.base)},"]
    lines.append("    new = {" + ", ".join(lua_form(form) for form in cls.constructor_forms) + "},")
    lines.append("    functions = {")
    for function in cls.functions:
        forms = ", ".join(lua_form(form) for form in function.forms)
        lines.append(f"      {{name = {lua_string(function.lua)}, static = {str(function.static).lower()}, "
                     f"forms = {{{forms}}}}},")
    lines.append("    },")
    lines.append("  },")
    return lines


# The argument kinds of plain functions, as the catalogue names the kinds of class functions; GL
# enumerations and bit masks come from a pool of GL's own values, object names are small numbers.
PLAIN_KINDS = {"enum": "glenum", "uint": "glname", "int": "int", "bitfield": "glenum", "sizei": "int", "intptr": "int",
               "float": "number", "clampf": "number", "boolean": "bool", "string": "string"}

# The argument kinds of hand-written plain functions that move data in and out of GL's buffers.
MANUAL_KINDS = {"bufferData": ["glenum", "int", "float list", "glenum"],
                "bufferSubData": ["glenum", "int", "int", "float list"],
                "_deleteBuffer": ["glname"], "_deleteFramebuffer": ["glname"], "_deleteRenderbuffer": ["glname"],
                "_deleteTexture": ["glname"],
                # Those that go through the engine's GL state cache take what the plain rule gives them.
                "activeTexture": ["glenum"], "_bindBuffer": ["glenum", "glname"],
                "_bindFramebuffer": ["glenum", "glname"], "_bindTexture": ["glenum", "glname"],
                "blendFunc": ["glenum", "glenum"], "blendFuncSeparate": ["glenum", "glenum", "glenum", "glenum"],
                "_deleteProgram": ["glname"], "disable": ["glenum"], "enable": ["glenum"],
                "disableVertexAttribArray": ["glname"], "enableVertexAttribArray": ["glname"],
                "pixelStorei": ["glenum", "int"], "_useProgram": ["glname"],
                "vertexAttrib1fv": ["glname", "int", "float list"], "vertexAttrib2fv": ["glname", "int", "float list"],
                "vertexAttrib3fv": ["glname", "int", "float list"], "vertexAttrib4fv": ["glname", "int", "float list"],
                "glEnableVertexAttribs": ["int"]}


def lua_plain_module(functions):
    module = functions.name
    lines = [f"  {{name = {lua_string(module)}, group = {lua_string(module)}, base = \"\", plain = true, new = {{}},"]
    lines.append("    functions = {")
    for function in functions.functions:
        if function.manual is not None:
            kinds = MANUAL_KINDS.get(function.lua) if module == "gl" else None
            forms = "{" + ", ".join(lua_string(kind) for kind in kinds) + "}" if kinds else ""
        else:
            kinds = [PLAIN_KINDS.get(kind, "int") for kind in function.arguments]
            forms = "{" + ", ".join(lua_string(kind) for kind in kinds) + "}"
        # The group of GL state it changes, for the machine's steps that set state before the engine draws.
        changes = f", changes = {lua_string(function.changes)}" if function.changes else ""
        lines.append(f"      {{name = {lua_string(function.lua)}, static = true, forms = {{{forms}}}{changes}}},")
    lines.append("    },")
    lines.append("  },")
    return lines


def group_of(tables_dir, module):
    """The group a module's classes are counted in: the folder's own name past "tables-" where the
    module shares its name with another folder's ("cc" for extension, encrypt and deprecated)."""
    folder = os.path.basename(tables_dir.rstrip("/"))
    if folder.startswith("tables-") and module.name == "cc":
        return folder[len("tables-"):]
    return module.name


def c_bytes(data):
    # Octal escapes take at most three digits, so no following byte can join one.
    return '"' + "".join(f"\\{b:03o}" for b in data) + '"'


def resources_header(resources):
    entries = []
    for item in resources:
        # NAME=FILE[:SKIP]: the file's bytes past SKIP, which a fuzz target's own framing takes.
        name, path = item.split("=", 1)
        skip = 0
        if ":" in path:
            path, skip = path.rsplit(":", 1)
            skip = int(skip)
        with open(path, "rb") as f:
            data = f.read()[skip:]
        chunks = [c_bytes(data[i:i + 64]) for i in range(0, len(data), 64)] or ['""']
        entries.append(f"    {{{lua_string(name)}, " + "\n        ".join(chunks) + f", {len(data)}}},")
    return ["struct ScriptCallsResource", "{", "    const char* name;", "    const char* bytes;", "    size_t size;", "};",
            "inline constexpr ScriptCallsResource kScriptCallsResources[] = {"] + entries + [
            '    {nullptr, "", 0},', "};"]


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--bindgen", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--tables", action="append", required=True)
    parser.add_argument("--functions", action="append", default=[])
    parser.add_argument("--resource", action="append", default=[])
    options = parser.parse_args(argv)
    sys.path.insert(0, options.bindgen)
    import bindgen
    import plain_functions

    modules, _ = bindgen.load_modules(options.tables)
    lines = ["return {"]
    for tables_dir, (module, classes) in zip(options.tables, modules):
        group = group_of(tables_dir, module)
        for cls in classes:
            lines.extend(lua_class(group, cls))
    for path in options.functions:
        lines.extend(lua_plain_module(plain_functions.load_functions(path)))
    lines.append("}")
    catalogue = "\n".join(lines) + "\n"
    with open(options.driver, encoding="utf-8") as f:
        driver = f.read()
    header = ["// Generated by fuzz/ScriptCalls/catalogue.py from the binding tables and driver.lua; do not edit.",
              "#pragma once",
              "#include <cstddef>",
              f'inline constexpr const char kScriptCallsCatalogue[] = R"catalogue({catalogue})catalogue";',
              f'inline constexpr const char kScriptCallsDriver[] = R"driver({driver})driver";']
    header += resources_header(options.resource) + [""]
    text = "\n".join(header)
    if os.path.exists(options.out):
        with open(options.out, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    os.makedirs(os.path.dirname(options.out), exist_ok=True)
    with open(options.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
