/*
 * Defines the old shader, uniform and attribute names as pointers to the strings GLProgram already
 * holds, one definition for each extern in the header. Since the pointer is copied and not the
 * text, code using an old name and code using the current one meet the same string. Pointer and
 * characters are both const, so nothing can be changed through these names.
 */
#include "core/DeprecatedConstants.h"

#include "renderer/GLProgram.h"

namespace tesmo
{

// The program's names are constant-initialised, so they are set before these copies are made.
const char* const kCCShader_PositionTextureColor = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
// A const at namespace scope is private to its source file by default; the extern declarations in
// the included header are what make these visible to the rest of the program.
const char* const kCCShader_PositionTextureColorAlphaTest = GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
const char* const kCCShader_PositionColor = GLProgram::SHADER_NAME_POSITION_COLOR;
const char* const kCCShader_PositionTexture = GLProgram::SHADER_NAME_POSITION_TEXTURE;
const char* const kCCShader_PositionTexture_uColor = GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR;
const char* const kCCShader_PositionTextureA8Color = GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
const char* const kCCShader_Position_uColor = GLProgram::SHADER_NAME_POSITION_U_COLOR;
const char* const kCCShader_PositionLengthTexureColor = GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;

const char* const kCCUniformPMatrix_s = GLProgram::UNIFORM_NAME_P_MATRIX;
const char* const kCCUniformMVMatrix_s = GLProgram::UNIFORM_NAME_MV_MATRIX;
const char* const kCCUniformMVPMatrix_s = GLProgram::UNIFORM_NAME_MVP_MATRIX;
const char* const kCCUniformTime_s = GLProgram::UNIFORM_NAME_TIME;
const char* const kCCUniformSinTime_s = GLProgram::UNIFORM_NAME_SIN_TIME;
const char* const kCCUniformCosTime_s = GLProgram::UNIFORM_NAME_COS_TIME;
const char* const kCCUniformRandom01_s = GLProgram::UNIFORM_NAME_RANDOM01;
const char* const kCCUniformSampler_s = GLProgram::UNIFORM_NAME_SAMPLER0;
const char* const kCCUniformAlphaTestValue = GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE;
const char* const kCCAttributeNameColor = GLProgram::ATTRIBUTE_NAME_COLOR;
const char* const kCCAttributeNamePosition = GLProgram::ATTRIBUTE_NAME_POSITION;
const char* const kCCAttributeNameTexCoord = GLProgram::ATTRIBUTE_NAME_TEX_COORD;

} // namespace tesmo
