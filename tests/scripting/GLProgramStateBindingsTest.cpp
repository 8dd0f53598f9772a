// A script's uniform values reach the program its state applies, set by the uniform's name or by
// the location GL gives it, for every kind of value.

#include "scripting/ScriptedViewTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace gl_program_state_bindings
{
namespace
{

// Every uniform takes part in the colour, so that none is compiled away.
constexpr const char* kPrelude = R"(
cc.Director:getInstance():runWithScene(cc.Scene:create())
vertexShader = 'attribute vec4 a_position; void main() { gl_Position = a_position; }'
fragmentShader = 'uniform float u_f; uniform vec2 u_f2; uniform vec3 u_f3; uniform vec4 u_f4; ' ..
    'uniform int u_i; uniform mat4 u_m4; ' ..
    'void main() { gl_FragColor = vec4(u_f) + vec4(u_f2, u_f3.xy) + u_f4 + vec4(float(u_i), u_f3.z, 0.0, 0.0) ' ..
    '+ u_m4[0] + u_m4[1] + u_m4[2] + u_m4[3]; }'
identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
-- A new program (its uniforms all 0) and its state; `set` sets one value on the state by the
-- uniform's name or location, and what GL then holds for the uniform comes back as text.
function appliedValue(name, set)
    local program = cc.GLProgram:createWithByteArrays(vertexShader, fragmentShader)
    local state = cc.GLProgramState:create(program)
    local location = gl._getUniformLocation(program:getProgram(), name)
    set(state, location)
    state:apply(identity)
    return table.concat(gl._getUniform(program:getProgram(), location), ' ')
end
)";

class GLProgramStateBindingsTest : public ScriptedViewTest
{
protected:
    GLProgramStateBindingsTest() : ScriptedViewTest("tesmo-program-state-bindings", kPrelude) {}
};

struct UniformCase
{
    const char* uniform;
    // The call on `state`, with `where` standing for the name (a string) or the location (a number).
    const char* call;
    // What GL holds then, each value the script's own.
    const char* applied;
};

const std::vector<UniformCase> kUniforms = {
    {"u_f", "state:setUniformFloat(where, 0.75)", "0.75"},
    {"u_f2", "state:setUniformVec2(where, {x = 2.5, y = -0.5})", "2.5 -0.5"},
    {"u_f3", "state:setUniformVec3(where, {x = 1, y = -2, z = 0.25})", "1 -2 0.25"},
    {"u_f4", "state:setUniformVec4(where, {x = 0.5, y = 1.5, z = -3, w = 4})", "0.5 1.5 -3 4"},
    {"u_i", "state:setUniformInt(where, -7)", "-7"},
    {"u_m4", "state:setUniformMat4(where, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})",
     "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
};

TEST_F(GLProgramStateBindingsTest, EveryUniformValueIsAppliedByNameAndByLocation)
{
    for (const UniformCase& c : kUniforms)
    {
        for (const bool byLocation : {false, true})
        {
            SCOPED_TRACE(std::string(c.call) + (byLocation ? " by location" : " by name"));
            const std::string where = byLocation ? "location" : "'" + std::string(c.uniform) + "'";
            EXPECT_EQ(eval("return appliedValue('" + std::string(c.uniform) +
                           "', function(state, location) local where = " + where + " " + c.call + " end)"),
                      c.applied);
        }
    }
}

} // namespace
} // namespace gl_program_state_bindings
} // namespace tesmo::test
