// The floor under the bunnymark: the same quads moved the same way on the CPU and drawn by plain
// GLES 2.0, with one upload a frame and as few draw calls as 16-bit indices allow. No engine.
#include "BunnyScene.h"
#include "platform/linux/ShaderPrecision.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace
{

// The engine's vertex: position, colour, texture coordinate.
struct Vertex
{
    // The fields pack into 24 bytes without padding: 12 of position, 4 of colour, 8 of texture
    // coordinate. The attribute offsets 0, 12 and 16 and the stride are taken from this struct, so
    // its field types must match those given to GL.
    float x, y, z;
    std::uint8_t r, g, b, a;
    float u, v;
};

// Four corners a quad make 65536 vertices, numbered 0 to 65535, which is all a 16-bit index can
// reach. One quad more would wrap round to vertex 0.
constexpr int kQuadsPerDraw = 16384;

const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentShader = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main()
{
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// After the engine's precision prologue, as the engine compiles its own.
GLuint compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    // GL joins the two strings in this order, so the prologue's text stands before any declaration
    // in the source. The null lengths mean that both end with a zero byte. A failed compile
    // surfaces later, as a failed link.
    const char* const parts[] = {tesmo::platform::kShaderPrecisionPrologue, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint program()
{
    const GLuint made = glCreateProgram();
    glAttachShader(made, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(made, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    // Locations take effect only at the next link, so they are bound before it. The numbers must
    // match those in pointAttributesAt.
    glBindAttribLocation(made, 0, "a_position");
    glBindAttribLocation(made, 1, "a_color");
    glBindAttribLocation(made, 2, "a_texCoord");
    glLinkProgram(made);
    GLint linked = 0;
    glGetProgramiv(made, GL_LINK_STATUS, &linked);
    return linked != 0 ? made : 0;
}

struct Bunny
{
    float x, y, vx, vy;
};

void move(Bunny& bunny)
{
    bunny.x += bunny.vx;
    bunny.y += bunny.vy;
    if (bunny.x < 0)
    {
        bunny.x = -bunny.x;
        bunny.vx = -bunny.vx;
    }
    else if (bunny.x > bunnymark::kWidth)
    {
        bunny.x = 2.0f * bunnymark::kWidth - bunny.x;
        bunny.vx = -bunny.vx;
    }
    if (bunny.y < 0)
    {
        bunny.y = -bunny.y;
        bunny.vy = -bunny.vy;
    }
    else if (bunny.y > bunnymark::kHeight)
    {
        bunny.y = 2.0f * bunnymark::kHeight - bunny.y;
        bunny.vy = -bunny.vy;
    }
}

// The quad with its bottom-left corner on the bunny, as the scene's sprites; its corners in the
// engine's order: top-left, bottom-left, top-right, bottom-right.
void writeQuad(const Bunny& bunny, float size, Vertex* quad)
{
    // Only the corner is kept inside the bounds by move, so a quad may reach past the right and
    // top edges by up to its size.
    const float left = bunny.x, right = bunny.x + size, bottom = bunny.y, top = bunny.y + size;
    quad[0] = {left, top, 0, 255, 255, 255, 255, 0, 0};
    quad[1] = {left, bottom, 0, 255, 255, 255, 255, 0, 1};
    quad[2] = {right, top, 0, 255, 255, 255, 255, 1, 0};
    quad[3] = {right, bottom, 0, 255, 255, 255, 255, 1, 1};
}

void pointAttributesAt(std::size_t firstQuad)
{
    // With a buffer bound to GL_ARRAY_BUFFER the pointer is read as a byte offset into it. GLES
    // 2.0 has no base vertex for indexed draws, so the attributes are shifted instead: quad 16384
    // starts at 16384 * 4 * 24 = 1572864 bytes.
    const auto* base = reinterpret_cast<const char*>(firstQuad * 4 * sizeof(Vertex));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, x));
    // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), base + offsetof(Vertex, r));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, u));
}

} // namespace

int main()
{
    const bunnymark::Settings settings = bunnymark::readSettings();
    if (settings.sprites == 0)
        return 1;
    // A driver already chosen in the environment wins. SDL reads the variable while it starts
    // video, so it has to be set before SDL_Init.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr)
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    // The GL attributes shape the window and context made after them, so they all come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The engine's surface: RGBA8, double-buffered, no multisampling.
    for (SDL_GLattr channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE, SDL_GL_ALPHA_SIZE})
        SDL_GL_SetAttribute(channel, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, bunnymark::kWidth, bunnymark::kHeight, SDL_WINDOW_OPENGL);
    // A null window gives a null context, and that gives program 0, so the one test below catches
    // a failure at any of these steps.
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    const GLuint shaders = context != nullptr ? program() : 0;
    if (shaders == 0)
    {
        std::fprintf(stderr, "floor: no GLES 2.0 context: %s\n", SDL_GetError());
        return 1;
    }
    // No waiting for the display's refresh, which would otherwise hide the cost of a frame.
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, bunnymark::kWidth, bunnymark::kHeight);
    glUseProgram(shaders);
    // Column by column, as GL reads it: x from 0 to kWidth maps to -1..1, since 2 / kWidth *
    // kWidth - 1 = 1, and y likewise with 0 at the bottom.
    const float projection[16] = {2.0f / bunnymark::kWidth, 0, 0, 0, 0, 2.0f / bunnymark::kHeight, 0, 0,
                                  0, 0, -1, 0, -1, -1, 0, 1};
    // Uniforms are set on the program in use, so glUseProgram has to come first.
    glUniformMatrix4fv(glGetUniformLocation(shaders, "u_projection"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(shaders, "u_texture"), 0);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<unsigned char> pixels = bunnymark::texturePixels(settings.size);
    // The default minifying filter needs mipmaps, and none are uploaded; without this the texture
    // would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, settings.size, settings.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glEnable(GL_BLEND);
    // The source colour is added as it is, which suits colours already multiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    std::vector<GLushort> indices(static_cast<std::size_t>(kQuadsPerDraw) * 6);
    for (std::size_t quad = 0; quad < static_cast<std::size_t>(kQuadsPerDraw); ++quad)
    {
        // Quad 1 gives 4, 5, 6 and 7, 6, 5: two triangles sharing the diagonal, both wound
        // counter-clockwise. The last quad starts at 65532 and ends at 65535, so the cast loses
        // nothing.
        const auto first = static_cast<GLushort>(quad * 4);
        const GLushort six[6] = {first, static_cast<GLushort>(first + 1), static_cast<GLushort>(first + 2),
                                 static_cast<GLushort>(first + 3), static_cast<GLushort>(first + 2),
                                 static_cast<GLushort>(first + 1)};
        std::copy(six, six + 6, &indices[quad * 6]);
    }
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    // Stays bound from here on: the upload in each frame and the offsets in pointAttributesAt both
    // refer to the bound buffer.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    for (GLuint attribute = 0; attribute < 3; ++attribute)
        glEnableVertexAttribArray(attribute);

    // The fixed seed gives a build the same bunnies in every run. The braces below evaluate left
    // to right, so the draws always go to x, y, vx, vy in that order; speeds lie between -2 and 2
    // units a frame on each axis.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto count = static_cast<std::size_t>(settings.sprites);
    std::vector<Bunny> bunnies(count);
    for (Bunny& bunny : bunnies)
        bunny = {unit(random) * bunnymark::kWidth, unit(random) * bunnymark::kHeight, unit(random) * 4 - 2,
                 unit(random) * 4 - 2};
    std::vector<Vertex> vertices(count * 4);
    const auto size = static_cast<float>(settings.size);

    bunnymark::FrameClock clock(settings.frames);
    for (long frame = 1; frame <= settings.frames; ++frame)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            move(bunnies[i]);
            writeQuad(bunnies[i], size, &vertices[i * 4]);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Respecifies the whole store, so the driver may hand out fresh memory instead of waiting
        // for draws that still read the last frame's.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_DYNAMIC_DRAW);
        for (std::size_t first = 0; first < count; first += kQuadsPerDraw)
        {
            // The last draw takes what is left: 40000 sprites go out as 16384, 16384 and 7232
            // quads. Each draw starts at index 0 again, because the attributes have moved on to
            // its first quad.
            const std::size_t quads = std::min(count - first, static_cast<std::size_t>(kQuadsPerDraw));
            pointAttributesAt(first);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
        }
        SDL_GL_SwapWindow(window);
        clock.frameDone(frame);
    }
    bunnymark::printResult(settings, clock.millisecondsPerFrame());

    // The texture, buffers and program go with the context, which is deleted while its window
    // still exists.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
