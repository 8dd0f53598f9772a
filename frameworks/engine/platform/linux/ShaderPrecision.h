#pragma once

namespace tesmo::platform
{

// Put before every program's shaders on this platform: every float and sampler at full precision,
// as a desktop GL build would have them (the qualifiers only mean something in GL ES). The lower
// precisions save a mobile GPU work; the software rasteriser that draws here headless instead
// rounds each such result to a half float, which made a textured sprite's pixels some 15 % dearer.
// Only where fragment shaders have full precision at all; elsewhere the sources stay as written.
inline constexpr const char* kShaderPrecisionPrologue = "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                                        "#define lowp highp\n"
                                                        "#define mediump highp\n"
                                                        "precision highp sampler2D;\n"
                                                        "precision highp samplerCube;\n"
                                                        "#endif\n";

} // namespace tesmo::platform
