#pragma once

namespace tesmo::test
{

// Lua that builds programs through the module "gl": compile(kind, source) gives a compiled shader,
// makeProgram(vertexSource, fragmentSource, attributes) a linked program whose attributes take the
// locations 0, 1, ... in the order named. Each raises the info log when GL refuses.
inline constexpr const char* kGLProgramScript = R"(
function compile(kind, source)
    local shader = gl._createShader(kind)
    gl._shaderSource(shader, source)
    gl._compileShader(shader)
    assert(gl._getShaderParameter(shader, 0x8B81) == 1, gl._getShaderInfoLog(shader))
    return shader
end
function makeProgram(vertexSource, fragmentSource, attributes)
    local program = gl._createProgram()
    gl._attachShader(program, compile(0x8B31, vertexSource))
    gl._attachShader(program, compile(0x8B30, fragmentSource))
    for index, name in ipairs(attributes) do gl._bindAttribLocation(program, index - 1, name) end
    gl._linkProgram(program)
    assert(gl._getProgramParameter(program, 0x8B82) == 1, gl._getProgramInfoLog(program))
    return program
end
)";

} // namespace tesmo::test
