/*
 * Declares the source strings of vertex and fragment shaders, so that code building programs can
 * name them without holding the text itself. Each name is a constant pointer to constant
 * characters, so neither the text nor the pointer can be changed through it.
 */
#pragma once

namespace tesmo
{

// GLSL sources of the built-in programs, without the precision line and the built-in
// uniform header that GLProgram puts in front of every shader.

extern const char* const ccPosition_uColor_frag;
// The extern is needed: a const object at namespace scope otherwise has internal linkage and would
// want an initializer here. Exactly one source file has to define each name used.
extern const char* const ccPositionColor_frag;
extern const char* const ccPosition_uColor_vert;
extern const char* const ccPositionColor_vert;
extern const char* const ccPositionTexture_frag;
extern const char* const ccPositionTexture_vert;
extern const char* const ccPositionTexture_uColor_vert;
extern const char* const ccPositionTextureA8Color_frag;
extern const char* const ccPositionTextureA8Color_vert;
extern const char* const ccPositionTextureColor_vert;
extern const char* const ccLabel_vert;
extern const char* const ccPositionTextureColor_frag;
extern const char* const ccPositionTextureColor_noMVP_frag;
extern const char* const ccPositionTextureColor_noMVP_vert;
extern const char* const ccPositionTextureColorAlphaTest_frag;
extern const char* const ccPositionTexture_uColor_frag;
extern const char* const ccPositionColorLengthTexture_frag;
extern const char* const ccPositionColorLengthTexture_vert;
extern const char* const ccLabelDistanceFieldNormal_frag;
extern const char* const ccLabelDistanceFieldGlow_frag;
extern const char* const ccLabelNormal_frag;
extern const char* const ccLabelOutline_frag;
extern const char* const cc3D_PositionTex_vert;
extern const char* const cc3D_Color_frag;
extern const char* const cc3D_ColorTex_frag;
extern const char* const cc3D_SkinPositionTex_vert;

} // namespace tesmo
