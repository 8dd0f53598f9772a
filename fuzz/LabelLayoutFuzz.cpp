// Lays out arbitrary bytes as label text, with arbitrary box, line width, alignments, break flag
// and kerning, in a bitmap font of fixed boxes (one kerning pair, one CJK letter) written at
// start or, by a flag, in DejaVu Sans (kerned, with letters past U+FFFF), on an offscreen GL
// context of its own. Whatever comes in, the layout must not crash,
// records must stay in step with the text, and every drawn letter must have its quad.
#include "FuzzRequire.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/math/Rect.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/ios/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Label.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using tesmo::fuzz::require;

namespace
{

std::string g_fontFile;
std::string g_trueTypeFile;

// The font of the layout tests: 10 x 10 boxes advancing 10 on lines 12 high.
std::string writeFont(const std::filesystem::path& folder)
{
    std::vector<unsigned char> pixels(128 * 128 * 4, 0xFF);
    auto* image = new tesmo::Image();
    require(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 128, 128, 8, false));
    require(image->saveToFile((folder / "boxes.png").string(), false));
    image->release();

    std::string text = "info face=\"Boxes\" size=10\ncommon lineHeight=12 base=10 scaleW=128 scaleH=128 pages=1\n"
                       "page id=0 file=\"boxes.png\"\n";
    const std::u16string letters = u"abcdefghijklmnopqrstuvwxyz 0123456789\u4E00";
    text += "chars count=" + std::to_string(letters.size()) + "\n";
    int cell = 0;
    for (const char16_t letter : letters)
    {
        text += "char id=" + std::to_string(static_cast<int>(letter)) + " x=" + std::to_string((cell % 10) * 12) +
                " y=" + std::to_string((cell / 10) * 12) +
                " width=10 height=10 xoffset=0 yoffset=1 xadvance=10 page=0\n";
        ++cell;
    }
    text += "kernings count=1\nkerning first=97 second=98 amount=-3\n";
    const std::filesystem::path file = folder / "boxes.fnt";
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

template <typename T>
T take(const uint8_t*& data, size_t& size)
{
    T value{};
    if (size >= sizeof(T))
    {
        std::memcpy(&value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    tesmo::GLView* view = tesmo::GLView::createWithRect("LabelLayoutFuzz", tesmo::Rect(0, 0, 64, 64));
    require(view != nullptr);
    tesmo::Director::getInstance()->setOpenGLView(view);
    char folder[] = "/tmp/label-layout-fuzz-XXXXXX";
    require(mkdtemp(folder) != nullptr);
    // Files a font names are read only from the resource folders.
    tesmo::FileUtils::getInstance()->addSearchPath(folder);
    g_fontFile = writeFont(folder);
    // Named by its Debian path (fonts-dejavu-core): asking fontconfig leaves blocks the leak check reports.
    const char* const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::filesystem::exists(dejaVu))
        g_trueTypeFile = dejaVu;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto width = take<uint32_t>(data, size);
    const auto height = take<uint32_t>(data, size);
    const auto maxLineWidth = take<uint32_t>(data, size);
    const auto flags = take<uint8_t>(data, size);
    const auto kerning = take<float>(data, size);
    const auto lineHeight = take<float>(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    const bool trueType = (flags & 0x10) != 0 && !g_trueTypeFile.empty();
    tesmo::Label* label = trueType ? tesmo::Label::createWithTTF("", g_trueTypeFile, 12)
                                   : tesmo::Label::createWithBMFont(g_fontFile, "");
    require(label != nullptr);
    if ((flags & 0x40) != 0)
        label->setMaxLineWidth(maxLineWidth);
    label->setDimensions(width, height);
    if ((flags & 0x40) == 0)
        label->setMaxLineWidth(maxLineWidth);
    label->setAlignment(static_cast<tesmo::TextHAlignment>(flags % 3), static_cast<tesmo::TextVAlignment>((flags / 3) % 3));
    label->setLineBreakWithoutSpace((flags & 0x80) != 0);
    label->setAdditionalKerning(kerning);
    if ((flags & 0x20) != 0)
        label->setLineHeight(lineHeight);
    label->setString(text);
    label->getContentSize();

    const int shown = label->getShownLetterCount();
    require(shown >= 0 && shown <= label->getStringLength());
    require(static_cast<size_t>(shown) <= label->getLetterInfos().size());
    const ssize_t quads = label->getTextureAtlas()->getTotalQuads();
    ssize_t drawn = 0;
    for (int index = 0; index < shown; ++index)
    {
        const tesmo::Label::LetterInfo& info = label->getLetterInfos()[static_cast<size_t>(index)];
        // Quads of later glyph pages are the page batch nodes' own.
        if (!info.def.validDefinition || info.def.textureID != 0)
            continue;
        require(info.atlasIndex >= 0 && info.atlasIndex < quads);
        ++drawn;
    }
    require(drawn == quads);
    if (shown > 0)
        label->getLetter(shown - 1);

    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    label->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
