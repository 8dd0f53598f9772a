/*
 * Answers the engine's device queries and renders system-font text into an RGBA bitmap. DPI and
 * accelerometer calls are passed on to the platform classes, with the DPI remembered. For text,
 * getTextureDataForText finds a rasterizer through systemFont, lays the text out, drops lines that
 * do not fit, computes a box and its stroke padding, then has drawText paint each line. The loaded
 * font is kept between calls in a per-thread cache.
 */
#include "platform/Device.h"

#include "platform/FileUtils.h"
#include "platform/ios/CCAccelerometerDispatcher.h"
#include "platform/linux/DeviceInfo.h"
#include "platform/linux/FontLocator.h"
#include "platform/linux/RgbaBitmap.h"
#include "platform/linux/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tesmo
{

namespace
{

using platform::RgbaBitmap;
using platform::RgbColor;
using platform::TextLayout;
using platform::TextRasterizer;

enum class HorizontalAlign
{
    Left,
    Right,
    Centre,
};

enum class VerticalAlign
{
    Top,
    Bottom,
    Centre,
};

// Reads the low four bits of the alignment; a value other than 2 or 3 counts as left.
HorizontalAlign horizontalOf(Device::TextAlign align)
{
    switch (static_cast<uint8_t>(align) & 0x0F)
    {
    case 2:
        return HorizontalAlign::Right;
    case 3:
        return HorizontalAlign::Centre;
    default:
        return HorizontalAlign::Left;
    }
}

// Reads the high four bits; a value other than 1 or 3 counts as bottom. TOP_RIGHT, 0x12, therefore
// gives Top here and Right in horizontalOf.
VerticalAlign verticalOf(Device::TextAlign align)
{
    switch ((static_cast<uint8_t>(align) >> 4) & 0x0F)
    {
    case 1:
        return VerticalAlign::Top;
    case 3:
        return VerticalAlign::Centre;
    default:
        return VerticalAlign::Bottom;
    }
}

RgbColor rgbOf(const Color3B& colour)
{
    return {colour.r, colour.g, colour.b};
}

// A dimension as a whole number of pixels; 0 (unconstrained) for anything not positive. Sides beyond
// any bitmap stay beyond it, so the bitmap is refused rather than cut.
int wholeSide(float side)
{
    // Written as a negated comparison so that NaN also ends up as 0. Fractions below 1 do too,
    // while 99.9 becomes 99.
    if (!(side >= 1.0f))
        return 0;
    // The limit is applied before the cast because converting a float too large for an int is
    // undefined.
    return static_cast<int>(std::min(side, static_cast<float>(RgbaBitmap::kMaxSide + 1)));
}

int strokePadding(const FontStroke& stroke)
{
    if (!stroke._strokeEnabled || !(stroke._strokeSize > 0.0f))
        return 0;
    // Rounds up so that a fractional outline has room: a stroke of 1.5 needs 2 pixels on each
    // side.
    return static_cast<int>(std::ceil(std::min(stroke._strokeSize, TextRasterizer::kMaxStrokeSize)));
}

// The font files a name may stand for, best first: a font file among the resources, an installed font
// whose family is the name's last component without extension, the default family.
std::vector<std::string> fontFileCandidates(const std::string& fontName)
{
    // May come back empty when no lookup finds a file; systemFont then returns null.
    std::vector<std::string> candidates;
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fontName.empty() && fileUtils->isFileExist(fontName))
        candidates.push_back(fileUtils->fullPathForFilename(fontName));
    if (!fontName.empty())
    {
        std::string installed = platform::FontLocator::findFontFile(fontName);
        if (!installed.empty())
            candidates.push_back(std::move(installed));
    }
    std::string fallback = platform::FontLocator::findDefaultFontFile();
    if (!fallback.empty())
        candidates.push_back(std::move(fallback));
    return candidates;
}

// Labels render one font over and over: the last one stays loaded, with its glyphs.
struct LoadedFont
{
    std::string file;
    float size = 0.0f;
    std::unique_ptr<TextRasterizer> rasterizer;
};

// Returns a pointer owned by the thread's cache: it holds only until a later call on the same
// thread loads another font or size, so callers must not store or delete it.
TextRasterizer* systemFont(const std::string& fontName, int fontSize)
{
    const float size = static_cast<float>(fontSize);
    if (!(size > 0.0f && size <= TextRasterizer::kMaxPixelSize))
        return nullptr;
    thread_local LoadedFont loaded;
    for (const std::string& file : fontFileCandidates(fontName))
    {
        // Tested per candidate rather than before the loop, so a cached fallback font is used only
        // once the better candidates have failed to load.
        if (loaded.rasterizer != nullptr && loaded.file == file && loaded.size == size)
            return loaded.rasterizer.get();
        if (std::unique_ptr<TextRasterizer> rasterizer = TextRasterizer::create(file, size))
        {
            loaded = {file, size, std::move(rasterizer)};
            return loaded.rasterizer.get();
        }
    }
    return nullptr;
}

// With a height constraint, only whole lines that fit are kept (the first always).
void keepLinesWithin(TextLayout& layout, int constraintHeight)
{
    if (constraintHeight <= 0 || layout.height <= static_cast<float>(constraintHeight) ||
        !(layout.lineHeight > 0.0f))
        return;
    // Rounds down to whole lines: 50 pixels with a line height of 20 keep 2 lines, and the new
    // height is 40. The width is measured again below, since the widest line may have been
    // dropped.
    const auto fitting = static_cast<std::size_t>(static_cast<float>(constraintHeight) / layout.lineHeight);
    layout.lines.resize(std::max<std::size_t>(fitting, 1));
    layout.width = 0.0f;
    for (const platform::LineLayout& line : layout.lines)
        layout.width = std::max(layout.width, line.width);
    layout.height = static_cast<float>(layout.lines.size()) * layout.lineHeight;
}

int verticalStart(VerticalAlign align, int constraintHeight, int measuredHeight)
{
    // Also covers the unconstrained case, where the constraint is 0. Past this point there is
    // spare room: a constraint of 100 and a text of 41 start at 59 for Bottom and at 29 for
    // Centre, the half pixel being cut.
    if (constraintHeight <= measuredHeight)
        return 0;
    switch (align)
    {
    case VerticalAlign::Top:
        return 0;
    case VerticalAlign::Centre:
        return static_cast<int>((constraintHeight - measuredHeight) / 2.0);
    case VerticalAlign::Bottom:
        break;
    }
    return constraintHeight - measuredHeight;
}

// Where the text's lines go: a box of boxWidth at left, first line's top at top.
struct TextPlacement
{
    float left = 0.0f;
    float top = 0.0f;
    float boxWidth = 0.0f;
    HorizontalAlign align = HorizontalAlign::Left;
};

// Each line is aligned by its own width inside the shared box: in a box of 100 at left 2, a line
// of 60 starts at 42 when right-aligned and at 22 when centred.
float lineLeft(const TextPlacement& placement, float lineWidth)
{
    switch (placement.align)
    {
    case HorizontalAlign::Right:
        return placement.left + placement.boxWidth - lineWidth;
    case HorizontalAlign::Centre:
        return placement.left + (placement.boxWidth - lineWidth) / 2.0f;
    case HorizontalAlign::Left:
        break;
    }
    return placement.left;
}

// The outline pass first, under the fill.
void drawText(RgbaBitmap& bitmap, const TextRasterizer& font, const TextLayout& layout,
              const TextPlacement& placement, const FontDefinition& definition)
{
    const FontStroke& stroke = definition._stroke;
    // The same condition as in strokePadding, so an outline is drawn only when the bitmap has
    // padding for it.
    const bool stroked = stroke._strokeEnabled && stroke._strokeSize > 0.0f;
    for (std::size_t index = 0; index < layout.lines.size(); ++index)
    {
        const platform::LineLayout& line = layout.lines[index];
        const float left = lineLeft(placement, line.width);
        // Glyphs sit on the baseline, which lies the ascent below the line's top; each further
        // line adds one line height.
        const float baseline = placement.top + layout.ascent + static_cast<float>(index) * layout.lineHeight;
        if (stroked)
            font.strokeLine(bitmap, line.text, left, baseline, rgbOf(stroke._strokeColor),
                            stroke._strokeSize);
        font.fillLine(bitmap, line.text, left, baseline, rgbOf(definition._fontFillColor));
    }
}

// The value -1 means not asked yet.
int s_dpi = -1;

} // namespace

int Device::getDPI()
{
    if (s_dpi == -1)
        s_dpi = platform::DeviceInfo::getDpi();
    return s_dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled)
{
    CCAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval)
{
    CCAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                   int& width, int& height, bool& hasPremultipliedAlpha)
{
    if (text == nullptr || *text == '\0')
        return Data();
    const int constraintWidth = wholeSide(textDefinition._dimensions.width);
    const int constraintHeight = wholeSide(textDefinition._dimensions.height);

    TextRasterizer* font = systemFont(textDefinition._fontName, textDefinition._fontSize);
    if (font == nullptr)
        return Data();
    // A width of 0 leaves the lines unwrapped. Dropping lines must follow directly, as the
    // measured sizes below have to describe what is really drawn.
    TextLayout layout = font->layoutText(text, static_cast<float>(constraintWidth));
    keepLinesWithin(layout, constraintHeight);
    const int measuredWidth = static_cast<int>(std::ceil(layout.width));
    const int measuredHeight = static_cast<int>(std::ceil(layout.height));

    const int start = verticalStart(verticalOf(align), constraintHeight, measuredHeight);
    // The box is never smaller than the text, so a word wider than the constraint widens the
    // bitmap instead of being cut.
    const int boxWidth = std::max(constraintWidth, measuredWidth);
    const int boxHeight = std::max(constraintHeight, measuredHeight);
    // Added on both sides: a box of 100 with a stroke of 1.5 makes a bitmap 104 wide.
    const int padding = strokePadding(textDefinition._stroke);

    RgbaBitmap bitmap;
    // Sides are at most kMaxSide + 1 plus padding, far from overflowing an int.
    if (!bitmap.allocate(boxWidth + 2 * padding, boxHeight + 2 * padding))
        return Data();
    // The padding goes round the box on every side, so left- and right-aligned outlines are whole.
    const TextPlacement placement{static_cast<float>(padding), static_cast<float>(start + padding),
                                  static_cast<float>(boxWidth), horizontalOf(align)};
    drawText(bitmap, *font, layout, placement, textDefinition);

    Data pixels;
    pixels.copy(bitmap.getPixels(), static_cast<int32_t>(bitmap.getByteCount()));
    if (pixels.isNull())
        return Data();
    // The outputs are set only after the last step that can fail, which keeps them untouched on
    // every early return.
    width = bitmap.getWidth();
    height = bitmap.getHeight();
    hasPremultipliedAlpha = true;
    return pixels;
}

} // namespace tesmo
