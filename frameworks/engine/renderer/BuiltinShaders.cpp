/*
 * Holds the GLSL sources of the built-in shaders and exports them through the cc pointers at the
 * end. Several pointers share one array, so an edit to an array reaches every name that points at
 * it. The sources use CC_MVPMatrix, CC_PMatrix and CC_Texture0 without declaring them, so the text
 * put in front at compile time has to. A vertex and a fragment source can be linked only when the
 * varyings they share agree in name and type.
 */
#include "renderer/BuiltinShaders.h"

namespace tesmo
{

namespace
{

// The line breaks inside the string are needed: a preprocessor directive must stand on a line of
// its own. ES fragment shaders have no default float precision, so one is set here, while desktop
// GL skips the statement.
constexpr char kPositionUColorFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_fragmentColor; void main() { "
    "gl_FragColor = v_fragmentColor; }";

// Copies the uniform colour into the varying, so the same fragment source serves uniform and
// per-vertex colour. gl_PointSize matters only when points are drawn.
constexpr char kPositionUColorVertex[] =
    "attribute vec4 a_position; uniform vec4 u_color; uniform float u_pointSize; \n#ifdef GL_ES\n"
    " varying lowp vec4 v_fragmentColor; \n#else\n varying vec4 v_fragmentColor; \n#endif\n"
    " void main() { gl_Position = CC_MVPMatrix * a_position; gl_PointSize = u_pointSize; "
    "v_fragmentColor = u_color; }";

// Takes the colour from each vertex, so it blends across a triangle whose corners differ.
constexpr char kPositionColorVertex[] =
    "attribute vec4 a_position; attribute vec4 a_color; \n#ifdef GL_ES\n"
    " varying lowp vec4 v_fragmentColor; \n#else\n varying vec4 v_fragmentColor; \n#endif\n"
    " void main() { gl_Position = CC_MVPMatrix * a_position; v_fragmentColor = a_color; }";

constexpr char kPositionTextureFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec2 v_texCoord; void main() { "
    "gl_FragColor = texture2D(CC_Texture0, v_texCoord); }";

// The varying is mediump here and takes the fragment source's lowp default there; GLSL ES lets the
// precision of a varying differ between the stages, but not its type.
constexpr char kPositionTextureVertex[] =
    "attribute vec4 a_position; attribute vec2 a_texCoord; \n#ifdef GL_ES\n"
    " varying mediump vec2 v_texCoord; \n#else\n varying vec2 v_texCoord; \n#endif\n void main() { "
    "gl_Position = CC_MVPMatrix * a_position; v_texCoord = a_texCoord; }";

// Reads only the alpha of the texture, because an alpha-only texture samples as black and
// multiplying by the whole texel would lose the colour. A vertex alpha of 0.5 over a texel alpha
// of 0.5 gives 0.25.
constexpr char kPositionTextureA8ColorFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_fragmentColor; "
    "varying vec2 v_texCoord; void main() { "
    "gl_FragColor = vec4( v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a ); "
    "}";

constexpr char kPositionTextureA8ColorVertex[] =
    "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color; \n#ifdef GL_ES\n"
    " varying lowp vec4 v_fragmentColor; varying mediump vec2 v_texCoord; \n#else\n"
    " varying vec4 v_fragmentColor; varying vec2 v_texCoord; \n#endif\n void main() { "
    "gl_Position = CC_MVPMatrix * a_position; v_fragmentColor = a_color; v_texCoord = a_texCoord; }";

// Multiplies all four channels, so a white vertex colour leaves the texel unchanged.
constexpr char kPositionTextureColorFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_fragmentColor; "
    "varying vec2 v_texCoord; void main() { "
    "gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord); }";

// Applies the projection alone, so the positions must already have been through the model-view
// transform. Using it with untransformed vertices would ignore the node's place.
constexpr char kPositionTextureColorNoMVPVertex[] =
    "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color; \n#ifdef GL_ES\n"
    " varying lowp vec4 v_fragmentColor; varying mediump vec2 v_texCoord; \n#else\n"
    " varying vec4 v_fragmentColor; varying vec2 v_texCoord; \n#endif\n void main() { "
    "gl_Position = CC_PMatrix * a_position; v_fragmentColor = a_color; v_texCoord = a_texCoord; }";

// Discards on the texel's own alpha, before the vertex colour is applied, so fading by vertex
// colour does not change which fragments remain. The limit itself is discarded too: at 0.5, a
// texel of 0.5 goes. A discarded fragment writes no depth or stencil either. Left at its initial
// 0, the uniform drops only fully transparent texels.
constexpr char kPositionTextureColorAlphaTestFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_fragmentColor; "
    "varying vec2 v_texCoord; uniform float CC_alpha_value; void main() { "
    "vec4 texColor = texture2D(CC_Texture0, v_texCoord); \n \n"
    " if ( texColor.a <= CC_alpha_value ) discard; gl_FragColor = texColor * v_fragmentColor; }";

// The colour enters in the fragment stage, so the vertex source needs to pass only the texture
// coordinate.
constexpr char kPositionTextureUColorFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n uniform vec4 u_color; "
    "varying vec2 v_texCoord; void main() { "
    "gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color; }";

// Cuts a disc out of a quad: step gives 1 up to a length of 1 and 0 beyond. A coordinate of (0.6,
// 0.8) has length 1 and is drawn, while (1, 1) has about 1.41 and becomes transparent black. Those
// outer fragments are still written, not discarded.
constexpr char kPositionColorLengthTextureFragment[] =
    "\n#ifdef GL_ES\n varying mediump vec4 v_color; varying mediump vec2 v_texcoord; \n#else\n"
    " varying vec4 v_color; varying vec2 v_texcoord; \n#endif\n void main() { "
    "gl_FragColor = v_color*step(0.0, 1.0 - length(v_texcoord)); }";

// Premultiplies the colour: (1, 0.5, 0) at alpha 0.5 goes out as (0.5, 0.25, 0), which calls for a
// blend function with a source factor of one. The attribute and varying are spelled with a small
// c, unlike a_texCoord elsewhere, so the names must be bound exactly so.
constexpr char kPositionColorLengthTextureVertex[] =
    "\n#ifdef GL_ES\n attribute mediump vec4 a_position; attribute mediump vec2 a_texcoord; "
    "attribute mediump vec4 a_color; varying mediump vec4 v_color; varying mediump vec2 v_texcoord; "
    "\n#else\n attribute vec4 a_position; attribute vec2 a_texcoord; attribute vec4 a_color; "
    "varying vec4 v_color; varying vec2 v_texcoord; \n#endif\n void main() { "
    "v_color = vec4(a_color.rgb * a_color.a, a_color.a); v_texcoord = a_texcoord; "
    "gl_Position = CC_MVPMatrix * a_position; }";

// Takes the texture's alpha as a distance with the glyph's edge at 0.5 and softens the edge over
// 0.04 to each side: 0.46 gives 0, 0.5 gives a half and 0.54 gives 1.
constexpr char kLabelDistanceFieldNormalFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_fragmentColor; "
    "varying vec2 v_texCoord; uniform vec4 u_textColor; void main() { "
    "vec4 color = texture2D(CC_Texture0, v_texCoord); float dist = color.a; float width = 0.04; "
    "float alpha = smoothstep(0.5-width, 0.5+width, dist) * u_textColor.a; "
    "gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb,alpha); }";

// Mixes from the effect colour outside the edge to the text colour inside. The glow's strength,
// mu, starts where the square root of the distance passes 0.5, at 0.25, and rises inward: a
// distance of 0.4 has alpha 0 but a mu of about 0.17. Taking the larger of the two keeps the glyph
// itself at full strength.
constexpr char kLabelDistanceFieldGlowFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_fragmentColor; "
    "varying vec2 v_texCoord; uniform vec4 u_effectColor; uniform vec4 u_textColor; void main() { "
    "float dist = texture2D(CC_Texture0, v_texCoord).a; float width = 0.04; "
    "float alpha = smoothstep(0.5-width, 0.5+width, dist); "
    "float mu = smoothstep(0.5, 1.0, sqrt(dist)); "
    "vec4 color = u_effectColor*(1.0-alpha) + u_textColor*alpha; "
    "gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha,mu)*color.a); }";

// Like the alpha-only source, but the text colour comes from a uniform, which leaves the vertex
// colour free to tint or fade the whole label.
constexpr char kLabelNormalFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_fragmentColor; "
    "varying vec2 v_texCoord; uniform vec4 u_textColor; void main() { "
    "gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(CC_Texture0, "
    "v_texCoord).a ); "
    "}";

// The texture carries two masks: alpha covers the glyph and red the glyph with its outline. At
// alpha 0.25 and red 1 the colour is a quarter text and three quarters effect. Fragments with red
// 0 are discarded whatever their alpha, so red must be set wherever the glyph is to show.
constexpr char kLabelOutlineFragment[] =
    "\n#ifdef GL_ES\n precision lowp float; \n#endif\n varying vec4 v_fragmentColor; "
    "varying vec2 v_texCoord; uniform vec4 u_effectColor; uniform vec4 u_textColor; void main() { "
    "vec4 sample = texture2D(CC_Texture0, v_texCoord); float fontAlpha = sample.a; "
    "float outlineAlpha = sample.r; if (outlineAlpha > 0.0){ "
    "vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha); "
    "gl_FragColor = v_fragmentColor * vec4( color.rgb,max(fontAlpha,outlineAlpha)*color.a); } else { "
    "discard; } }";

// Flips the vertical texture coordinate, so 0.25 becomes 0.75. Data already flipped when loaded
// would come out upside down.
constexpr char k3DPositionTexVertex[] =
    "attribute vec4 a_position; attribute vec2 a_texCoord; varying vec2 TextureCoordOut; "
    "void main(void) { gl_Position = CC_MVPMatrix * a_position; TextureCoordOut = a_texCoord; "
    "TextureCoordOut.y = 1.0 - TextureCoordOut.y; }";

// Gives a flat colour without lighting or texture. u_color names no precision and no default is
// set here, so on ES the text in front must supply one.
constexpr char k3DColorFragment[] =
    "\n#ifdef GL_ES\n varying lowp vec4 DestinationColor; \n#else\n varying vec4 DestinationColor; \n"
    "#endif\n uniform vec4 u_color; void main(void) { gl_FragColor = u_color; }";

constexpr char k3DColorTexFragment[] =
    "\n#ifdef GL_ES\n varying mediump vec2 TextureCoordOut; \n#else\n varying vec2 TextureCoordOut; "
    "\n#endif\n uniform vec4 u_color; void main(void) { "
    "gl_FragColor = texture2D(CC_Texture0, TextureCoordOut) * u_color; }";

// Each joint takes three vec4 of the palette, the rows of a 3 by 4 matrix, so joint 5 starts at
// entry 15 and the 60 joints use 180 uniform vectors of the driver's limit. The rows are blended
// by weight, then multiplied with the position. Weights are not normalised: a sum of 0.75 would
// shrink the vertex toward the origin. The first weight is used even at 0, so its index must be
// valid as well. Indices arrive as floats, as ES 2 has no integer attributes, hence the casts.
constexpr char k3DSkinPositionTexVertex[] =
    "attribute vec4 a_position; attribute vec4 a_blendWeight; attribute vec4 a_blendIndex; "
    "attribute vec2 a_texCoord; const int SKINNING_JOINT_COUNT = 60; "
    "uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3]; varying vec2 TextureCoordOut; "
    "vec4 getPosition() { int matrixIndex = int(a_blendIndex[0]) * 3; "
    "vec4 row0 = u_matrixPalette[matrixIndex] * a_blendWeight[0]; "
    "vec4 row1 = u_matrixPalette[matrixIndex + 1] * a_blendWeight[0]; "
    "vec4 row2 = u_matrixPalette[matrixIndex + 2] * a_blendWeight[0]; if (a_blendWeight[1] > 0.0) { "
    "matrixIndex = int(a_blendIndex[1]) * 3; "
    "row0 += u_matrixPalette[matrixIndex] * a_blendWeight[1]; "
    "row1 += u_matrixPalette[matrixIndex + 1] * a_blendWeight[1]; "
    "row2 += u_matrixPalette[matrixIndex + 2] * a_blendWeight[1]; } if (a_blendWeight[2] > 0.0) { "
    "matrixIndex = int(a_blendIndex[2]) * 3; "
    "row0 += u_matrixPalette[matrixIndex] * a_blendWeight[2]; "
    "row1 += u_matrixPalette[matrixIndex + 1] * a_blendWeight[2]; "
    "row2 += u_matrixPalette[matrixIndex + 2] * a_blendWeight[2]; } if (a_blendWeight[3] > 0.0) { "
    "matrixIndex = int(a_blendIndex[3]) * 3; "
    "row0 += u_matrixPalette[matrixIndex] * a_blendWeight[3]; "
    "row1 += u_matrixPalette[matrixIndex + 1] * a_blendWeight[3]; "
    "row2 += u_matrixPalette[matrixIndex + 2] * a_blendWeight[3]; "
    "} return vec4(dot(a_position, row0), dot(a_position, row1), dot(a_position, row2), a_position.w); "
    "} void main() { gl_Position = CC_MVPMatrix * getPosition(); TextureCoordOut = a_texCoord; "
    "TextureCoordOut.y = 1.0 - TextureCoordOut.y; }";

} // namespace

// A const pointer at namespace scope is private to its source file unless declared extern
// beforehand, so each name here needs such a declaration in the header to be linked from
// elsewhere.
const char* const ccPosition_uColor_frag = kPositionUColorFragment;
const char* const ccPositionColor_frag = kPositionUColorFragment;
const char* const ccPosition_uColor_vert = kPositionUColorVertex;
const char* const ccPositionColor_vert = kPositionColorVertex;
const char* const ccPositionTexture_frag = kPositionTextureFragment;
const char* const ccPositionTexture_vert = kPositionTextureVertex;
// The same source as the plain textured one, since the uniform colour is applied by
// ccPositionTexture_uColor_frag.
const char* const ccPositionTexture_uColor_vert = kPositionTextureVertex;
const char* const ccPositionTextureA8Color_frag = kPositionTextureA8ColorFragment;
const char* const ccPositionTextureA8Color_vert = kPositionTextureA8ColorVertex;
// This name, the A8 one and the label one share a source: all pass on position, colour and texture
// coordinate. A change meant for labels alone needs an array of its own.
const char* const ccPositionTextureColor_vert = kPositionTextureA8ColorVertex;
const char* const ccLabel_vert = kPositionTextureA8ColorVertex;
const char* const ccPositionTextureColor_frag = kPositionTextureColorFragment;
// Only the vertex stage differs without the model-view matrix, so the fragment source is the usual
// one.
const char* const ccPositionTextureColor_noMVP_frag = kPositionTextureColorFragment;
const char* const ccPositionTextureColor_noMVP_vert = kPositionTextureColorNoMVPVertex;
// Pairs with a vertex source that writes v_fragmentColor and v_texCoord, such as
// ccPositionTextureColor_vert or its noMVP form.
const char* const ccPositionTextureColorAlphaTest_frag = kPositionTextureColorAlphaTestFragment;
const char* const ccPositionTexture_uColor_frag = kPositionTextureUColorFragment;
const char* const ccPositionColorLengthTexture_frag = kPositionColorLengthTextureFragment;
const char* const ccPositionColorLengthTexture_vert = kPositionColorLengthTextureVertex;
// The four label fragments read the varyings ccLabel_vert writes and can be exchanged without
// touching the vertex layout; the uniforms to set differ.
const char* const ccLabelDistanceFieldNormal_frag = kLabelDistanceFieldNormalFragment;
const char* const ccLabelDistanceFieldGlow_frag = kLabelDistanceFieldGlowFragment;
const char* const ccLabelNormal_frag = kLabelNormalFragment;
const char* const ccLabelOutline_frag = kLabelOutlineFragment;
const char* const cc3D_PositionTex_vert = k3DPositionTexVertex;
const char* const cc3D_Color_frag = k3DColorFragment;
const char* const cc3D_ColorTex_frag = k3DColorTexFragment;
// Writes the same varying as cc3D_PositionTex_vert, so skinned and rigid meshes can share the cc3D
// fragment sources.
const char* const cc3D_SkinPositionTex_vert = k3DSkinPositionTexVertex;

} // namespace tesmo
