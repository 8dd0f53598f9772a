/*
 * Turns font names, families and single characters into font file paths by asking fontconfig. A
 * name is tried as a readable file, then as a family, then as a PostScript name; the default font
 * falls back to sans-serif. Named lookups go through remembered, which holds the one lock and
 * keeps the answers, while the character lookup takes the lock itself and keeps nothing.
 * Fontconfig has to be running before it is asked, so startFontconfig comes first on each of these
 * paths.
 */
#include "platform/linux/FontLocator.h"

#include "core/Log.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace tesmo::platform
{

namespace
{

struct PatternDeleter
{
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter
{
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

struct ObjectSetDeleter
{
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};

bool startFontconfig()
{
    // The initialisation of a static runs once even when two threads arrive together, so no lock
    // is needed here. A failed start is kept too and not tried again.
    static const bool started = []
    {
        if (FcInit() != FcTrue)
            return false;
        // fontconfig holds its configuration where leak checkers cannot see it; ending
        // it at exit keeps their reports to real leaks.
        std::atexit(FcFini);
        return true;
    }();
    if (!started)
        log("Cannot start fontconfig; no system fonts");
    return started;
}

const FcChar8* asFcText(const std::string& text)
{
    return reinterpret_cast<const FcChar8*>(text.c_str());
}

std::string fileOf(const FcPattern* pattern)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return {};
    // The text belongs to the pattern, so it is copied out before the caller lets the pattern go.
    return reinterpret_cast<const char*>(file);
}

bool hasValueIgnoringCase(const FcPattern* pattern, const char* object, const std::string& wanted)
{
    FcChar8* value = nullptr;
    // A font can carry several values for one property, such as family names in different
    // languages; the index walks them until fontconfig has no more.
    for (int index = 0; FcPatternGetString(pattern, object, index, &value) == FcResultMatch; ++index)
    {
        if (strcasecmp(reinterpret_cast<const char*>(value), wanted.c_str()) == 0)
            return true;
    }
    return false;
}

// fontconfig's best regular font for a pattern, after its usual substitutions.
Pattern bestMatch(FcPattern* request)
{
    // Both substitutions write into the request itself, and FcFontMatch expects them to have been
    // done first.
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, request, &result));
}

std::string findPostScriptName(const std::string& name)
{
    Pattern request(FcPatternCreate());
    FcPatternAddString(request.get(), FC_POSTSCRIPT_NAME, asFcText(name));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FILE, FC_POSTSCRIPT_NAME, nullptr));
    // Unlike a match, a list holds only fonts that fit the pattern, so an unknown name gives an
    // empty set rather than the nearest font.
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, request.get(), objects.get()));
    if (!fonts || fonts->nfont < 1)
        return {};
    return fileOf(fonts->fonts[0]);
}

// Held across every question to fontconfig, so the warm-up thread and the main thread never ask at once.
std::mutex& fontconfigLock()
{
    static std::mutex lock;
    return lock;
}

// fontconfig reads its configuration once per run and is never asked to look again, so the file it
// names for a request stays the same; labels ask for the same few fonts over and over, and each match
// costs fontconfig over a million instructions.
template<typename Find>
std::string remembered(const std::string& request, const Find& find)
{
    // Being static in a template, the map exists once for each lambda type passed in, so each call
    // site has its own answers. The lock guards the map as well as fontconfig.
    static std::map<std::string, std::string, std::less<>> answers;
    const std::lock_guard<std::mutex> held(fontconfigLock());
    if (const auto known = answers.find(request); known != answers.end())
        return known->second;
    // The lock is still held and is not recursive, so find must not call remembered or a function
    // that does. An empty answer is kept as well, so a missing font is searched for only once.
    std::string file = find();
    answers.emplace(request, file);
    return file;
}

bool isReadableFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    return std::ifstream(path, std::ios::binary).good();
}

} // namespace

std::string FontLocator::familyOfName(const std::string& name)
{
    return std::filesystem::path(name).stem().string();
}

std::string FontLocator::findFontFile(const std::string& name)
{
    if (name.empty())
        return {};
    if (isReadableFile(name))
        return name;
    std::string family = familyOfName(name);
    if (family.empty())
        return {};
    std::string file = findFamily(family);
    // findFamily has released the lock by now, so remembered can take it again.
    if (file.empty() && startFontconfig())
        file = remembered("postscript:" + family, [&] { return findPostScriptName(family); });
    return file;
}

std::string FontLocator::findFamily(const std::string& family)
{
    if (family.empty() || !startFontconfig())
        return {};
    return remembered("family:" + family,
                      [&]
                      {
                          Pattern request(FcPatternCreate());
                          FcPatternAddString(request.get(), FC_FAMILY, asFcText(family));
                          Pattern match = bestMatch(request.get());
                          // fontconfig always answers with something; only the family asked for counts.
                          if (!match || !hasValueIgnoringCase(match.get(), FC_FAMILY, family))
                              return std::string();
                          return fileOf(match.get());
                      });
}

std::string FontLocator::findDefaultFontFile()
{
    std::string file = findFamily(kDefaultFamily);
    if (!file.empty() || !startFontconfig())
        return file;
    return remembered("sans-serif",
                      []
                      {
                          Pattern request(FcPatternCreate());
                          FcPatternAddString(request.get(), FC_FAMILY, asFcText("sans-serif"));
                          Pattern match = bestMatch(request.get());
                          return match ? fileOf(match.get()) : std::string();
                      });
}

std::string FontLocator::findFontFileForCharacter(char32_t character)
{
    if (!startFontconfig())
        return {};
    const std::lock_guard<std::mutex> held(fontconfigLock());
    Pattern request(FcPatternCreate());
    FcCharSet* characters = FcCharSetCreate();
    FcCharSetAddChar(characters, character);
    FcPatternAddCharSet(request.get(), FC_CHARSET, characters);
    // The pattern keeps its own hold on the set, so ours is given up here.
    FcCharSetDestroy(characters);
    FcPatternAddString(request.get(), FC_FAMILY, asFcText(kDefaultFamily));
    Pattern match = bestMatch(request.get());
    FcCharSet* covered = nullptr;
    // A match is only the nearest font and may lack the character, so its coverage is checked. The
    // set belongs to the match and is not destroyed here.
    if (!match || FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &covered) != FcResultMatch ||
        !FcCharSetHasChar(covered, character))
        return {};
    return fileOf(match.get());
}

void FontLocator::warmUp()
{
    // The path itself is dropped; what stays is the started library and the remembered answers
    // that later calls find.
    findDefaultFontFile();
}

} // namespace tesmo::platform
