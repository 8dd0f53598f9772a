/*
 * Reads the Director's view back from OpenGL ES as RGBA bytes, turns the rows top to bottom and
 * hands them to an Image to encode. glReadPixels takes from the framebuffer bound in the current
 * context, so the call belongs on the GL thread while the view's framebuffer is still bound.
 */
#include "FrameCapture.h"

#include "core/Director.h"
#include "core/Log.h"
#include "platform/Image.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

namespace tesmo
{

bool captureDrawnFrame(const std::string& filename)
{
    GLView* glview = Director::getInstance()->getOpenGLView();
    auto* view = glview != nullptr ? static_cast<CCEAGLView*>(glview->getEAGLView()) : nullptr;
    if (view == nullptr)
    {
        log("captureDrawnFrame: no view to read from");
        return false;
    }
    const int width = static_cast<int>(view->surfaceSize().width);
    const int height = static_cast<int>(view->surfaceSize().height);
    if (width <= 0 || height <= 0)
    {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
    // Rows are packed back to back, as rowBytes assumes; the setting stays in force for later
    // reads in this context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // GL gives the bottom row first; image files start at the top.
    std::vector<unsigned char> flipped(pixels.size());
    for (int row = 0; row < height; ++row)
    {
        // With height 3, output row 0 copies GL row 2, row 1 copies row 1 and row 2 copies row 0.
        std::memcpy(flipped.data() + static_cast<size_t>(row) * rowBytes,
                    pixels.data() + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);
    }
    Image* image = new Image();
    const bool saved =
        image->initWithRawData(flipped.data(), static_cast<ssize_t>(flipped.size()), width, height, 8) &&
        image->saveToFile(filename, false);
    image->release();
    if (!saved)
    {
        log("captureDrawnFrame: cannot write \"%s\"", filename.c_str());
    }
    return saved;
}

} // namespace tesmo
