// Wraps arbitrary bytes as label text: with a fixed-width measure to check the
// line-breaking rules, and with the default font to measure and draw them.
#include "core/Utf8Decoding.h"
#include "platform/linux/FontLocator.h"
#include "platform/linux/TextRasterizer.h"
#include "platform/linux/TextWrapping.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace
{

using namespace tesmo::platform;
using tesmo::decodeUtf8At;

std::size_t countCharacters(std::string_view text)
{
    std::size_t count = 0;
    // decodeUtf8At moves offset on past what it decoded, so the loop header only counts; a call
    // that left offset where it was would never let the loop end.
    for (std::size_t offset = 0; offset < text.size(); ++count)
        decodeUtf8At(text, offset);
    return count;
}

// With every character 8 wide, the expected breaks follow from the count alone: a limit of 20
// takes two characters (16), while a third makes 24.
float eightPerCharacter(std::string_view text)
{
    return 8.0f * static_cast<float>(countCharacters(text));
}

void checkFixedWidthWrapping(std::string_view text, float maxWidth)
{
    for (const std::string& line : wrapText(text, maxWidth, eightPerCharacter))
    {
        if (line.find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
        // A line of one character may exceed the limit, since it can't be split further: at a
        // limit of 5, each 8-wide character still needs a line.
        if (maxWidth > 0.0f && eightPerCharacter(line) > maxWidth + 0.01f && countCharacters(line) > 1)
            __builtin_trap();
    }
}

// Made on the first call and kept for the whole process. A null result is kept too, and
// layOutAndDraw then returns early for every input.
TextRasterizer* defaultFont()
{
    static const std::unique_ptr<TextRasterizer> font =
        TextRasterizer::createForName(FontLocator::kDefaultFamily, 14.0f);
    return font.get();
}

void layOutAndDraw(std::string_view text, float maxWidth)
{
    TextRasterizer* font = defaultFont();
    if (font == nullptr)
        return;
    TextLayout layout = font->layoutText(text, maxWidth);
    RgbaBitmap bitmap;
    if (!bitmap.allocate(64, 32))
        return;
    float baseline = layout.ascent;
    // The loop doesn't stop at the bitmap's 32 rows, so long texts also pass baselines below its
    // edge to the drawing calls.
    for (const LineLayout& line : layout.lines)
    {
        font->strokeLine(bitmap, line.text, 1.0f, baseline, {0, 0, 0}, 1.5f);
        font->fillLine(bitmap, line.text, 1.0f, baseline, {255, 255, 255});
        baseline += layout.lineHeight;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    // The first byte picks the width: 0 means unconstrained.
    float maxWidth = static_cast<float>(data[0]);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    checkFixedWidthWrapping(text, maxWidth);
    if (size <= 512)
        layOutAndDraw(text, maxWidth);
    return 0;
}
