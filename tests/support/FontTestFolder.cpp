/*
 * Gives each font test a folder of its own with a known font in it, writes further files and
 * images there, and reads back page texels and font metrics for the test to compare. SetUp starts
 * the view before it fills the folder, and TearDown ends the view before it removes the folder. GL
 * ES 2.0 cannot read a texture directly, so texels are drawn one to one into the frame buffer and
 * read from there. Metrics come from FreeType opened on the font file itself.
 */
#include "support/FontTestFolder.h"

#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/linux/FontLocator.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>

namespace tesmo::test
{

namespace fs = std::filesystem;

namespace
{

// Positions pass through as clip coordinates, so a quad from -1 to 1 fills the viewport whatever
// its size.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
})";

// Red: the texture's alpha (A8 coverage, or the glyph of AI88); green: its luminance (the outline).
const char* const kFragmentShader = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_page;
void main()
{
    vec4 texel = texture2D(u_page, v_texCoord);
    gl_FragColor = vec4(texel.a, texel.r, 0.0, 1.0);
})";

GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Made for each read: every test has a GL context of its own, so no program outlives one.
GLuint makePageProgram()
{
    const GLuint program = glCreateProgram();
    const GLuint shaders[] = {compile(GL_VERTEX_SHADER, kVertexShader), compile(GL_FRAGMENT_SHADER, kFragmentShader)};
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    // Attribute locations take effect at the next link, so they are bound before it; readPage
    // feeds its vertices to 0 and 1 by number.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    // The shaders go with the program.
    for (GLuint shader : shaders)
        glDeleteShader(shader);
    return program;
}

} // namespace

void FontTestFolder::SetUp()
{
    HeadlessView::SetUp();
    folder = fs::path(::testing::TempDir()) /
             ("fonts-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left files under the same name.
    fs::remove_all(folder);
    // A parameterised test has slashes in its names, which makes this path several folders deep;
    // create_directories makes them all.
    fs::create_directories(folder);
    const std::string installed = platform::FontLocator::findFamily(platform::FontLocator::kDefaultFamily);
    // A failure here ends SetUp and skips the test's body, but TearDown still runs.
    ASSERT_FALSE(installed.empty()) << "DejaVu Sans is not installed";
    fs::copy_file(installed, folder / kFontFile, fs::copy_options::overwrite_existing);
    FileUtils::getInstance()->setSearchPaths({folder.string() + "/"});
}

void FontTestFolder::TearDown()
{
    HeadlessView::TearDown();
    std::error_code ignored;
    // The error_code overload does not throw on a file system error, so a folder that cannot be
    // removed does not fail the test.
    fs::remove_all(folder, ignored);
}

std::string FontTestFolder::writeFile(const std::string& name, const std::string& bytes) const
{
    const fs::path path = folder / name;
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string FontTestFolder::writePng(const std::string& name, int width, int height) const
{
    const fs::path path = folder / name;
    fs::create_directories(path.parent_path());
    // Four bytes per pixel, all 0xFF, make opaque white: 2 x 3 pixels take 24 bytes.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xFF);
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8, false));
    EXPECT_TRUE(image->saveToFile(path.string(), false));
    image->release();
    return path.string();
}

std::vector<std::uint8_t> FontTestFolder::readPage(Texture2D* page, int x, int y, int width, int height,
                                                   int channel)
{
    const float pageWidth = static_cast<float>(page->getPixelsWide());
    const float pageHeight = static_cast<float>(page->getPixelsHigh());
    // Texel edges become fractions of the page: on a page 256 wide, x = 64 and width = 32 give
    // 0.25 to 0.375.
    const float left = static_cast<float>(x) / pageWidth;
    const float right = static_cast<float>(x + width) / pageWidth;
    const float top = static_cast<float>(y) / pageHeight;
    const float bottom = static_cast<float>(y + height) / pageHeight;
    // Window row r (from the bottom) shows page row y + r.
    const GLfloat vertices[] = {-1, -1, left, top, 1, -1, right, top, -1, 1, left, bottom, 1, 1, right, bottom};

    // The viewport has the rectangle's size, so each window pixel samples the centre of one texel.
    // The rectangle must fit in the bound frame buffer, since pixels read outside it are
    // undefined.
    glViewport(0, 0, width, height);
    // Blending would mix the texels with what the frame buffer already holds.
    glDisable(GL_BLEND);
    const GLuint program = makePageProgram();
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, page->getName());
    // Nearest filtering returns texels unmixed, and lets a page without mipmaps be sampled. Both
    // filters stay set on the page's texture after the call.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "u_page"), 0);
    // With no buffer bound, the pointers below are addresses in client memory; with one bound they
    // would be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), vertices);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), vertices + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const std::vector<std::uint8_t> rgba = HeadlessGL::readPixels(0, 0, width, height);
    glUseProgram(0);
    glDeleteProgram(program);
    // The calls above went to GL directly, so what the engine's state cache remembers may no
    // longer hold.
    GL::invalidateStateCache();

    // Keeps one byte of each four: pixel 5 in channel 1 is byte 21.
    std::vector<std::uint8_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = rgba[i * 4 + static_cast<size_t>(channel)];
    return values;
}

float FontTestFolder::advanceInFont(char32_t character, float pixelSize, const std::string& fontFile) const
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float advance = -1.0f;
    const std::string file = fontFile.empty() ? (folder / kFontFile).string() : fontFile;
    // The steps run in order and stop at the first failure, which leaves the advance at -1.
    // Unscaled loading gives font units: 1024 units of 2048 per EM at 20 pixels make 10.
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
        FT_Load_Char(face, character, FT_LOAD_NO_SCALE) == 0)
        advance = static_cast<float>(face->glyph->advance.x) * pixelSize / static_cast<float>(face->units_per_EM);
    // The face goes before the library that owns it; the null checks cover a failure at either
    // opening step.
    if (face != nullptr)
        FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
    return advance;
}

} // namespace tesmo::test
