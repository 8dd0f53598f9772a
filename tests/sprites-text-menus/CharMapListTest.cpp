/*
 * Checks that four readers, which each take an image's name from a document, load an image lying
 * beside that document and refuse one outside the resource folders. Each reader is a function that
 * writes a document naming the image, reads it back and tells whether it loaded. The test runs
 * every reader over the same three names and, for the refused ones, also looks for the reason in
 * the captured log.
 */
#include "platform/FileUtils.h"
#include "sprites-text-menus/CharMapFixtures.h"
#include "sprites-text-menus/LabelAtlas.h"
#include "sprites-text-menus/LabelFixtures.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

// Readers of this folder that take a file's name from another file (a char-map list's image, a
// bitmap font's page, a sheet's texture): the name is taken beside that file and may not leave the resource folders.
class ReferencedFileTest : public LabelTest
{
protected:
    // A char-map list of 16-pixel cells naming the image.
    std::string writeList(const std::string& name, const std::string& image) const
    {
        // The first character, 48, is '0', so the text "00" has its cells in the image.
        return writeCharMapListFile(folder / name, image, 16, 16, 48);
    }

    std::string writeFont(const std::string& name, const std::string& page) const
    {
        return writeFile(name, "common lineHeight=16 base=12 scaleW=64 scaleH=64 pages=1\npage id=0 file=\"" + page +
                                   "\"\nchar id=48 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n");
    }
};

TEST_F(ReferencedFileTest, EveryReaderRefusesANameLeavingTheResourceFoldersAndTakesOneBesideTheFile)
{
    // The image lies in d, where the documents are written too, so the bare name loads only if it
    // is looked up from the document's folder.
    writePng("d/beside.png", 64, 64);
    // The outside folder's name begins with the resource folder's own name, so comparing the two
    // paths as plain text prefixes would wrongly take it for inside.
    const std::string outsideFolder = folder.filename().string() + "-outside";
    // The image really exists, so a refusal cannot come from a missing file.
    const std::string secret = writePng("../" + outsideFolder + "/secret.png", 64, 64);
    struct Reader
    {
        const char* name;
        // Writes a document naming the image as the n-th of its kind and reads it: whether it loaded.
        std::function<bool(int, const std::string&)> load;
    };
    const Reader readers[] = {
        {"LabelAtlas",
         [&](int n, const std::string& image)
         { return LabelAtlas::create("00", writeList("d/atlas" + std::to_string(n) + ".plist", image)) != nullptr; }},
        {"Label char map",
         [&](int n, const std::string& image)
         {
             return Label::createWithCharMap(writeList("d/map" + std::to_string(n) + ".plist", image)) != nullptr;
         }},
        {"Label bitmap font",
         [&](int n, const std::string& image)
         { return Label::createWithBMFont(writeFont("d/font" + std::to_string(n) + ".fnt", image), "0") != nullptr; }},
        {"sprite sheet",
         [&](int n, const std::string& image)
         {
             // The number keeps frames apart: under one shared name, the frame loaded from the
             // first sheet would make the refused sheets look loaded.
             const std::string frame = "frame" + std::to_string(n);
             const std::string sheet = (folder / ("d/sheet" + std::to_string(n) + ".plist")).string();
             EXPECT_TRUE(FileUtils::getInstance()->writeToFile(
                 sheetOf(2, {{frame, format2Frame("{{0,0},{8,8}}")}}, image), sheet));
             SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
             return SpriteFrameCache::getInstance()->getSpriteFrameByName(frame) != nullptr;
         }},
    };
    struct Name
    {
        std::string image;
        bool loads;
    };
    // From d, "../../" climbs past the resource folder to its parent, where the outside folder
    // lies. The last name is the path that writePng returned.
    const Name names[] = {
        {"beside.png", true},
        {"../../" + outsideFolder + "/secret.png", false},
        {secret, false},
    };
    for (const Reader& reader : readers)
    {
        int n = 0;
        for (const Name& name : names)
        {
            SCOPED_TRACE(std::string(reader.name) + " " + name.image);
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(reader.load(n++, name.image), name.loads);
            const std::string logged = ::testing::internal::GetCapturedStdout();
            if (!name.loads)
            {
                // A null result alone could have another cause, so the log must quote the name and
                // give the reason.
                EXPECT_NE(logged.find("\"" + name.image + "\" of \""), std::string::npos) << logged;
                EXPECT_NE(logged.find("lies outside the resource folders"), std::string::npos) << logged;
            }
        }
    }
    // This folder lies next to the fixture's folder, not in it, so the test removes it itself.
    std::filesystem::remove_all(folder.parent_path() / outsideFolder);
}

} // namespace
} // namespace tesmo::test
