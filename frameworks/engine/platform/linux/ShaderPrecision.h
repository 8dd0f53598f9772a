#pragma once

namespace tesmo::platform
{

// Put before every program's shaders on this platform: texels at full precision. A fragment shader's
// samplers are low-precision unless it says otherwise, and the software rasteriser that draws here
// headless lowers low and medium precision to half floats it does not have: it rounded every texel
// and every product with one, which made a textured sprite's pixels some 15 % dearer. With full-
// precision texels, what is computed from them is full precision too. Varyings and math without a
// texel keep the precision they ask for: turning them all to full precision as well cost a frame of
// many small sprites up to a tenth more. Only where fragment shaders have full precision at all.
inline constexpr const char* kShaderPrecisionPrologue = "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                                        "precision highp sampler2D;\n"
                                                        "precision highp samplerCube;\n"
                                                        "#endif\n";

} // namespace tesmo::platform
