// Fonts: distance maps of 50-pixel glyphs, cold preparation of 3,000 distinct DejaVu Sans glyphs
// (plain, outlined, distance field) with the pages made and bytes uploaded, of distinct letters
// large enough to take a page each or two, preparing a text whose glyphs are all defined, and
// parsing bitmap-font files of 1,000 characters and 1,000 kerning pairs in text and binary form.
// Runs on an offscreen GL surface.

#include "AllocationCounter.h"
#include "BenchSurface.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/math/Rect.h"
#include "platform/FileUtils.h"
#include "platform/linux/FontLocator.h"
#include "platform/linux/GLSurface.h"
#include "renderer/GLCallTable.h"
#include "sprites-text-menus/BMFontConfiguration.h"
#include "sprites-text-menus/DistanceMap.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontFreeType.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tesmo::FontAtlas;
using tesmo::FontFreeType;


// The family is looked up once and the path kept for the whole run. An empty path means the font
// was not found, which the benchmarks that need it check before making a font.
const std::string& fontFile()
{
    static const std::string file = tesmo::platform::FontLocator::findFamily("DejaVu Sans");
    return file;
}

// Texture uploads while a counter lives.
class UploadCounter
{
public:
    // Puts count in the GL call table in place of the function found there, so uploads made
    // through the table are seen. Only one counter may live at a time, because count finds it
    // through the single s_current.
    UploadCounter() : _driver(tesmo::glCalls.texSubImage2D)
    {
        s_current = this;
        tesmo::glCalls.texSubImage2D = &count;
    }
    ~UploadCounter()
    {
        tesmo::glCalls.texSubImage2D = _driver;
        s_current = nullptr;
    }
    // A copy would put the driver's function back and clear s_current when destroyed, while the
    // first counter still relied on both.
    UploadCounter(const UploadCounter&) = delete;
    UploadCounter& operator=(const UploadCounter&) = delete;

    int64_t uploads = 0;
    int64_t bytes = 0;

private:
    // Static because the table holds a plain function pointer. It adds up the upload and then
    // passes the call on unchanged, so the texture is still filled.
    static void count(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                      GLenum type, const void* pixels)
    {
        // Formats other than the two named count as 4 bytes a pixel: a 30 x 40 area is 1,200 bytes
        // in GL_ALPHA, 2,400 in GL_LUMINANCE_ALPHA and 4,800 otherwise.
        const int64_t bytesPerPixel = format == GL_LUMINANCE_ALPHA ? 2 : format == GL_ALPHA ? 1 : 4;
        s_current->uploads += 1;
        s_current->bytes += static_cast<int64_t>(width) * height * bytesPerPixel;
        s_current->_driver(target, level, x, y, width, height, format, type, pixels);
    }

    decltype(tesmo::glCalls.texSubImage2D) _driver;
    static UploadCounter* s_current;
};

UploadCounter* UploadCounter::s_current = nullptr;

FontFreeType* makeFont(float size, int outline, bool distanceField)
{
    return FontFreeType::create(fontFile(), size, tesmo::GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
}

// The first count code units from "!" on that the font draws with a glyph.
std::u16string distinctGlyphs(size_t count)
{
    FontFreeType* font = makeFont(24, 0, false);
    std::u16string text;
    if (font == nullptr)
        return text;
    // Stopping below 0xD800, where the surrogates begin, lets every code fit in one char16_t.
    // Glyph index 0 means the font has no glyph for the code. If the range runs out first, the
    // text is shorter than count.
    for (char32_t code = 0x21; code < 0xD800 && text.size() < count; ++code)
        if (FT_Get_Char_Index(font->getFTFace(), code) != 0)
            text += static_cast<char16_t>(code);
    font->release();
    return text;
}

// Times makeDistanceMap alone: the glyph is drawn by the font once, before the loop, and the same
// pixels go in each time.
void BM_MakeDistanceMapOf50PixelGlyph(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr || fontFile().empty())
        return state.SkipWithError("no GL surface or no DejaVu Sans");
    FontFreeType* font = makeFont(50, 0, true);
    long width = 0;
    long height = 0;
    tesmo::Rect rect;
    int advance = 0;
    const unsigned char* pixels = font->getGlyphBitmap(u'W', width, height, rect, advance);
    // The pixels are copied before the font is released, so the loop does not depend on memory the
    // font may own.
    const std::vector<unsigned char> glyph(pixels, pixels + width * height);
    font->release();
    for (auto _ : state)
    {
        unsigned char* map = tesmo::makeDistanceMap(glyph.data(), width, height);
        benchmark::DoNotOptimize(map);
        // The map is the caller's to release, with free and not delete. This is part of the
        // measured time.
        std::free(map);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " glyph");
}
BENCHMARK(BM_MakeDistanceMapOf50PixelGlyph)->Unit(benchmark::kMicrosecond);

// Arguments: outline size, distance field (0 or 1).
void BM_PrepareThousandsOfGlyphsCold(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr || fontFile().empty())
        return state.SkipWithError("no GL surface or no DejaVu Sans");
    const int outline = static_cast<int>(state.range(0));
    const bool distanceField = state.range(1) != 0;
    const std::u16string glyphs = distinctGlyphs(3000);
    int64_t pages = 0;
    int64_t uploads = 0;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        // Making the font and its atlas anew in each iteration is what keeps the preparation cold,
        // and it is timed too. The counter starts only afterwards, so uploads made while creating
        // the atlas are left out.
        FontAtlas* atlas = makeFont(distanceField ? 50 : 24, outline, distanceField)->createFontAtlas();
        UploadCounter counter;
        atlas->prepareLetterDefinitions(glyphs);
        // Inside the timing on purpose: the uploads have to be finished, not just queued, before
        // the iteration ends.
        glFinish();
        pages += static_cast<int64_t>(atlas->getTextures().size());
        uploads += counter.uploads;
        bytes += counter.bytes;
        state.PauseTiming();
        atlas->release();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
    // The totals cover all iterations, so the division gives the figures for one cold preparation.
    state.counters["pages"] = static_cast<double>(pages) / iterations;
    state.counters["uploads"] = static_cast<double>(uploads) / iterations;
    state.counters["bytes_uploaded"] = static_cast<double>(bytes) / iterations;
}
BENCHMARK(BM_PrepareThousandsOfGlyphsCold)
    ->ArgNames({"outline", "distance_field"})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// A text of n distinct letters at 400 pixels, a page for every letter or two: the pages made and
// the bytes they hold (the atlas's peak) stop growing at FontAtlas::kMaxPages.
void BM_PrepareLargeDistinctGlyphs(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr || fontFile().empty())
        return state.SkipWithError("no GL surface or no DejaVu Sans");
    const std::u16string glyphs = distinctGlyphs(static_cast<size_t>(state.range(0)));
    size_t pages = 0;
    for (auto _ : state)
    {
        FontAtlas* atlas = makeFont(400, 0, false)->createFontAtlas();
        atlas->prepareLetterDefinitions(glyphs);
        glFinish();
        // Overwritten and not added up, so the counter shows the page count of a single atlas.
        pages = atlas->getTextures().size();
        state.PauseTiming();
        atlas->release();
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
    // Counts one byte for each pixel of a page.
    state.counters["page_bytes"] =
        static_cast<double>(pages) * FontAtlas::CacheTextureWidth * FontAtlas::CacheTextureHeight;
}
BENCHMARK(BM_PrepareLargeDistinctGlyphs)->Arg(256)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond);

// Times the case where there is nothing left to define: the same text is prepared again and again
// on one atlas.
void BM_PrepareDefinedText(benchmark::State& state)
{
    if (tesmo::bench::sharedSurface() == nullptr || fontFile().empty())
        return state.SkipWithError("no GL surface or no DejaVu Sans");
    const std::u16string glyphs = distinctGlyphs(100);
    std::u16string text;
    // Five rounds of 100 letters give 500. With fewer letters in the font the last round
    // overshoots, as 90 would give 540, and the resize cuts the text back to 500.
    while (text.size() < 500)
        text += glyphs;
    text.resize(500);
    FontAtlas* atlas = makeFont(24, 0, false)->createFontAtlas();
    // This first call defines every glyph. Both counts start after it, so what they report comes
    // from the repeated calls alone.
    atlas->prepareLetterDefinitions(text);
    UploadCounter counter;
    const size_t allocationsBefore = tesmo::bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(atlas->prepareLetterDefinitions(text));
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(tesmo::bench::allocationCount() - allocationsBefore) / iterations;
    state.counters["uploads"] = static_cast<double>(counter.uploads) / iterations;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    atlas->release();
}
BENCHMARK(BM_PrepareDefinedText)->Unit(benchmark::kMicrosecond);

// A font of 1,000 characters and 1,000 kerning pairs in the text form.
std::string largeTextFont()
{
    std::string text = "info face=\"Bench\" size=32 padding=0,0,0,0\ncommon lineHeight=36 base=30 scaleW=1024 "
                       "scaleH=1024 pages=1\npage id=0 file=\"bench.png\"\nchars count=1000\n";
    // Ids run from 32 to 1,031. The factors only scatter the positions: id 32 gets x 992 and y
    // 544.
    for (int id = 32; id < 1032; ++id)
        text += "char id=" + std::to_string(id) + " x=" + std::to_string((id * 31) % 1000) +
                " y=" + std::to_string((id * 17) % 1000) + " width=20 height=30 xoffset=1 yoffset=2 xadvance=22 "
                "page=0 chnl=15\n";
    text += "kernings count=1000\n";
    // Every pair is different, since the second id gives the hundreds and tens of the number and
    // the first gives its last digit. Pair 123 is first 55, second 44, amount -3.
    for (int pair = 0; pair < 1000; ++pair)
        text += "kerning first=" + std::to_string(32 + pair % 100) + " second=" + std::to_string(32 + pair / 10) +
                " amount=-" + std::to_string(pair % 4) + "\n";
    return text;
}

// The same characters and kerning pairs as largeTextFont, as blocks of a type byte, a 32-bit
// length and the data. Each length must match the bytes written after it. The whole comes to
// 30,049 bytes, 30,000 of them characters and pairs.
std::string largeBinaryFont()
{
    std::string bytes("BMF\3", 4);
    // Numbers are written low byte first, each width built from the one before: 20,000, or 0x4E20,
    // becomes 20 4E 00 00.
    const auto u8 = [&](unsigned value) { bytes += static_cast<char>(value & 0xFF); };
    const auto u16 = [&](unsigned value) { u8(value); u8(value >> 8); };
    const auto u32 = [&](uint32_t value) { u16(value & 0xFFFF); u16(value >> 16); };
    u8(3);
    // Nine letters and the closing zero, which the explicit length in the next line keeps in the
    // string.
    u32(10);
    bytes += std::string("bench.png", 10);
    u8(2);
    // Two bytes of line height and 13 zero bytes for the other fields of the block.
    u32(15);
    u16(36);
    bytes += std::string(13, '\0');
    u8(4);
    // A character takes 20 bytes: a 32-bit id, seven 16-bit values and two single bytes.
    u32(1000 * 20);
    for (unsigned id = 32; id < 1032; ++id)
    {
        u32(id);
        u16((id * 31) % 1000);
        u16((id * 17) % 1000);
        u16(20);
        u16(30);
        u16(1);
        u16(2);
        u16(22);
        u8(0);
        u8(15);
    }
    u8(5);
    // A pair takes 10 bytes: two 32-bit ids and a 16-bit amount.
    u32(1000 * 10);
    for (unsigned pair = 0; pair < 1000; ++pair)
    {
        u32(32 + pair % 100);
        u32(32 + pair / 10);
        // The low 16 bits of the negative number are its two's complement form: -3 is stored as
        // 0xFFFD.
        u16(static_cast<unsigned>(-static_cast<int>(pair % 4)));
    }
    return bytes;
}

// A control file in the first resource root, so its page passes the resource-folder check as a
// shipped font's does.
std::string controlFile()
{
    // Only a path is built and no file is written. There must be at least one search path, and it
    // is joined to the name without a separator.
    return tesmo::FileUtils::getInstance()->getSearchPaths().front() + "bench.fnt";
}

void BM_ParseBitmapFontText(benchmark::State& state)
{
    const std::string text = largeTextFont();
    const std::string file = controlFile();
    for (auto _ : state)
    {
        // A new configuration each time, so no parse finds characters left by the one before;
        // making and releasing it is part of the time.
        auto* configuration = new tesmo::BMFontConfiguration();
        benchmark::DoNotOptimize(configuration->parseText(text, file));
        configuration->release();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseBitmapFontText)->Unit(benchmark::kMicrosecond);

void BM_ParseBitmapFontBinary(benchmark::State& state)
{
    const std::string bytes = largeBinaryFont();
    const std::string file = controlFile();
    for (auto _ : state)
    {
        auto* configuration = new tesmo::BMFontConfiguration();
        benchmark::DoNotOptimize(configuration->parseBinaryConfigFile(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), file));
        configuration->release();
    }
    // The byte rate is relative to this form's own size. The text form spends far more bytes on
    // the same characters, so compare the two by time and not by rate.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseBitmapFontBinary)->Unit(benchmark::kMicrosecond);

} // namespace
