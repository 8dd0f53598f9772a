/*
 * Turns a bitmap-font control file into a font and its atlas. FNTConfigLoadFile keeps parsed
 * configurations in a map keyed by resolved file and drops those whose files its stamps report as
 * changed. FontFNT::create gives a font once both the configuration and its page image load;
 * createFontAtlas later fetches the page again and converts the parsed characters into letter
 * definitions. The map and the stamps are shared between fonts and have to be filled and cleared
 * together.
 */
#include "sprites-text-menus/FontFNT.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/Map.h"
#include "platform/FileStampedEntries.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/BMFontConfiguration.h"
#include "sprites-text-menus/FontAtlas.h"

namespace tesmo
{

namespace
{

const FileReader kBitmapFontPagesReader("FontFNT");

// Null until the first load and again after purgeCachedData, so it is created on demand.
Map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

FileStampedEntries& configurationStamps()
{
    static FileStampedEntries stamps;
    return stamps;
}

Texture2D* loadPageImage(const BMFontConfiguration& configuration)
{
    // The name is empty both when the file names no page and when the name was refused; create
    // tells the two apart.
    if (configuration.getAtlasName().empty())
        return nullptr;
    return Director::getInstance()->getTextureCache()->addImage(configuration.getAtlasName());
}

} // namespace

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile)
{
    if (s_configurations == nullptr)
        s_configurations = new Map<std::string, BMFontConfiguration*>();
    // Known by the resolved file, which every spelling of its name shares.
    const std::string key = Font::resolvedFile(fntFile);
    // Fonts made from a changed file keep the configuration they hold.
    for (const std::string& changed : configurationStamps().takeChanged())
        s_configurations->erase(changed);
    // Looked up after the changed files are dropped, otherwise an outdated configuration would be
    // returned.
    if (BMFontConfiguration* cached = s_configurations->at(key))
        return cached;
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    // A failed parse is neither cached nor stamped, so the next call reads the file again.
    if (configuration != nullptr)
    {
        s_configurations->insert(key, configuration);
        configurationStamps().stamp(key, {key});
    }
    return configuration;
}

void FontFNT::purgeCachedData()
{
    // Live fonts hold their own reference, taken in the constructor, and keep their configuration
    // when the map goes.
    delete s_configurations;
    s_configurations = nullptr;
    configurationStamps().clear();
}

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = FNTConfigLoadFile(fntFilePath);
    if (configuration == nullptr)
        return nullptr;
    // The image is loaded here to learn whether it can be; the font keeps no pointer to it.
    if (loadPageImage(*configuration) == nullptr)
    {
        // The page may come later (or be repaired): the font is read again then. A name the file
        // may not use was refused, with its reason, as it was read: nothing more is said of it.
        const std::string& page = configuration->getAtlasName();
        if (!page.empty())
            MissingFileLog::reportNotUsed(fntFilePath, kBitmapFontPagesReader,
                                          "its page image \"" + page + "\" cannot be loaded");
        else if (!configuration->namesPage())
            MissingFileLog::reportNotUsed(fntFilePath, kBitmapFontPagesReader,
                                          "it names no page image (a \"page id=0 file=...\" line)");
        return nullptr;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Pixels become points: an offset of 10 at a content scale of 2 is stored as 5.
    auto* font = new FontFNT(configuration, Vec2(imageOffset.x / scale, imageOffset.y / scale));
    font->autorelease();
    return font;
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration), _imageOffset(imageOffset)
{
    // Balanced by the release in the destructor.
    _configuration->retain();
}

FontFNT::~FontFNT()
{
    _configuration->release();
}

FontAtlas* FontFNT::createFontAtlas()
{
    // Checked before the atlas is allocated, so there is nothing to free on this return.
    if (_configuration->getFontDefinitions().empty() || _configuration->getCharacterSet().empty() ||
        _configuration->getCommonHeight() == 0)
    {
        return nullptr;
    }
    Texture2D* page = loadPageImage(*_configuration);
    if (page == nullptr)
        return nullptr;

    auto* atlas = new FontAtlas(*this);
    atlas->setCommonLineHeight(static_cast<float>(_configuration->getCommonHeight()));
    const float scale = Director::getInstance()->getContentScaleFactor();
    for (const _BMFontDef& character : _configuration->getFontDefinitions())
    {
        FontLetterDefinition definition;
        definition.letter = character.charID;
        // The rectangle is in page pixels: at a scale of 2 with an offset of 3 points, an x of 40
        // becomes 40 / 2 + 3 = 23.
        definition.U = character.rect.origin.x / scale + _imageOffset.x;
        definition.V = character.rect.origin.y / scale + _imageOffset.y;
        definition.width = character.rect.size.width / scale;
        definition.height = character.rect.size.height / scale;
        // Offsets and advance are taken as the configuration gives them, without the division by
        // the scale.
        definition.offsetX = character.xOffset;
        definition.offsetY = character.yOffset;
        definition.xAdvance = character.xAdvance;
        // There is one page, added below in slot 0.
        definition.textureID = 0;
        definition.validDefinition = true;
        definition.clipBottom = 0;
        atlas->addLetterDefinition(definition);
    }
    atlas->addTexture(page, 0);
    return atlas;
}

std::unique_ptr<int[]> FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                 int& outNumLetters) const
{
    // outNumLetters is left untouched here.
    if (text.empty())
        return nullptr;
    outNumLetters = static_cast<int>(text.size());
    auto kerning = std::make_unique<int[]>(text.size());
    // make_unique zeroes the array, so entry 0 needs no write. For "AVA", entry 1 gets the pair AV
    // and entry 2 the pair VA.
    for (size_t i = 1; i < text.size(); ++i)
        kerning[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    return kerning;
}

int FontFNT::getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const
{
    const auto& kerning = _configuration->getKerningDictionary();
    const auto found = kerning.find(BMFontConfiguration::kerningKey(firstChar, secondChar));
    // A pair the file does not list kerns by 0.
    return found != kerning.end() ? found->second : 0;
}

} // namespace tesmo
