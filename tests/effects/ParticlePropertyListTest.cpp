#include "core/Director.h"
#include "effects/ParticleFixtures.h"
#include "effects/ParticleSystemQuad.h"
#include "effects/ParticleTextureLoader.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <cmath>
#include <limits>

namespace tesmo::test
{
namespace
{

class ParticlePropertyListTest : public SpriteResources
{
protected:
    ParticleSystemQuad* fromList(ValueMap list) { return ParticleSystemQuad::create(list); }
};

TEST_F(ParticlePropertyListTest, NumbersBecomeTheEmitterSettings)
{
    ValueMap list = stillList(100, 2.0f);
    list["sourcePositionx"] = Value(160.0f);
    list["sourcePositiony"] = Value(240.0f);
    ParticleSystemQuad* system = fromList(list);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(100, system->getTotalParticles());
    EXPECT_FLOAT_EQ(50.0f, system->getEmissionRate());
    EXPECT_EQ(Vec2(160.0f, 240.0f), system->getPosition());
    EXPECT_EQ(Vec2::ZERO, system->getSourcePosition());
    EXPECT_EQ(1.0f, system->getYCoordFlipped());
}

TEST_F(ParticlePropertyListTest, RadiusSettingsAreWholeNumbersOnlyInNamedConfigurations)
{
    struct Case
    {
        const char* configName;
        float startRadius;
    };
    for (const Case& item : {Case{"", 12.7f}, Case{"named", 12.0f}})
    {
        ValueMap list = stillList(10, 1.0f);
        list["emitterType"] = Value(1);
        list["configName"] = Value(item.configName);
        list["maxRadius"] = Value(12.7f);
        ParticleSystemQuad* system = fromList(list);
        ASSERT_NE(nullptr, system);
        EXPECT_FLOAT_EQ(item.startRadius, system->getStartRadius()) << item.configName;
        EXPECT_EQ(0.0f, system->getEndRadiusVar());
        EXPECT_EQ(ParticleSystem::Mode::RADIUS, system->getEmitterMode());
    }
    ValueMap unknownMode = stillList(10, 1.0f);
    unknownMode["emitterType"] = Value(2);
    EXPECT_EQ(nullptr, fromList(unknownMode));
}

TEST_F(ParticlePropertyListTest, OutlandishNumbersConvertWithoutOverflow)
{
    ValueMap list = stillList(10, 1.0f);
    list["configName"] = Value("named");
    list["blendFuncSource"] = Value(1e30);
    list["startColorRed"] = Value("nan");
    list["angle"] = Value(std::numeric_limits<double>::infinity());
    ParticleSystemQuad* system = fromList(list);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(UINT32_MAX, system->getBlendFunc().src);
    EXPECT_EQ(0.0f, system->getStartColor().r);
    EXPECT_EQ(0.0f, system->getAngle());

    list["blendFuncSource"] = Value(-3.5f);
    EXPECT_EQ(0u, fromList(list)->getBlendFunc().src);
}

TEST_F(ParticlePropertyListTest, ReadingLeavesTheSubscriptedKeysInTheCallersDictionary)
{
    ValueMap list;
    ParticleSystemQuad* system = ParticleSystemQuad::create(list);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(0, system->getTotalParticles());
    EXPECT_EQ(1u, list.count("maxParticles"));
    EXPECT_EQ(1u, list.count("textureFileName"));
    EXPECT_EQ(Value::Type::NONE, list["particleLifespan"].getType());
    EXPECT_EQ(0u, list.count("minRadiusVariance"));
    EXPECT_EQ(0u, list.count("textureImageData"));
    EXPECT_EQ(0u, list.count("yCoordFlipped"));
    system->update(1.0f);
    EXPECT_FALSE(system->isActive());
}

TEST_F(ParticlePropertyListTest, TextureNamesMoveBesideTheList)
{
    struct Case
    {
        const char* name;
        const char* folder;
        const char* expected;
    };
    for (const Case& item : {Case{"fire.png", "effects/", "effects/fire.png"},
                             Case{"images/fire.png", "effects/", "effects/fire.png"},
                             Case{"effects/fire.png", "effects/", "effects/fire.png"},
                             Case{"images/fire.png", "", "images/fire.png"}, Case{"", "effects/", ""}})
        EXPECT_EQ(item.expected, ParticleTextureLoader::nameBesideList(item.name, item.folder)) << item.name;
}

TEST_F(ParticlePropertyListTest, AListFileFindsItsImageBesideIt)
{
    writePng("effects/fire.png", 4, 4, {255, 0, 0, 255});
    ValueMap list = stillList(10, 1.0f);
    list["textureFileName"] = Value("images/fire.png");
    writePlist("effects/fire.plist", list);
    // A list named by its full path (as a document found by its own names it) finds it too.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename("effects/fire.plist");
    for (const std::string& name : {std::string("effects/fire.plist"), fullPath})
    {
        Director::getInstance()->getTextureCache()->removeAllTextures();
        ParticleSystemQuad* system = ParticleSystemQuad::create(name);
        ASSERT_NE(nullptr, system) << name;
        ASSERT_NE(nullptr, system->getTexture()) << name;
        EXPECT_EQ(4, system->getTexture()->getPixelsWide());
        EXPECT_EQ(fullPath, system->getPlistFile());
    }
}

TEST_F(ParticlePropertyListTest, MissingOrUnreadableListsGiveNull)
{
    EXPECT_EQ(nullptr, ParticleSystemQuad::create("missing.plist"));
    EXPECT_EQ(nullptr, ParticleSystem::create("missing.plist"));
    std::ofstream(pathOf("garbage.plist")) << "this is no property list";
    EXPECT_EQ(nullptr, ParticleSystemQuad::create("garbage.plist"));
    writePlist("empty.plist", ValueMap{});
    EXPECT_EQ(nullptr, ParticleSystemQuad::create("empty.plist"));
}

TEST_F(ParticlePropertyListTest, EmbeddedGzipOrZlibImagesStandInForAMissingFile)
{
    for (bool gzip : {true, false})
    {
        ValueMap list = stillList(10, 1.0f);
        list["textureFileName"] = Value(gzip ? "missing-gzip.png" : "missing-zlib.png");
        list["textureImageData"] = Value(embeddedPng(8, 2, {0, 255, 0, 255}, gzip));
        ParticleSystemQuad* system = fromList(list);
        ASSERT_NE(nullptr, system) << gzip;
        ASSERT_NE(nullptr, system->getTexture()) << gzip;
        EXPECT_EQ(8, system->getTexture()->getPixelsWide());
    }
}

TEST_F(ParticlePropertyListTest, BrokenEmbeddedImagesFailTheReader)
{
    const Bytes tooLarge(ParticleTextureLoader::kMaxEmbeddedImageBytes + 1, 0);
    const Bytes notAnImage{'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'};
    struct Case
    {
        const char* what;
        std::string data;
    };
    for (const Case& item : {Case{"bad base64", "!!!!"}, Case{"bad stream", base64Of(notAnImage)},
                             Case{"past 16 MiB", base64Of(deflated(tooLarge, 31))},
                             Case{"no image", base64Of(deflated(notAnImage, 15))}})
    {
        ValueMap list = stillList(10, 1.0f);
        list["textureImageData"] = Value(item.data);
        EXPECT_EQ(nullptr, fromList(list)) << item.what;
    }
}

TEST_F(ParticlePropertyListTest, EmbeddedImagesAreCachedByTheirBytesNotTheirName)
{
    auto listWith = [](const std::string& data) {
        ValueMap list = stillList(10, 1.0f);
        list["textureFileName"] = Value("same-name.png");
        list["textureImageData"] = Value(data);
        return list;
    };
    ParticleSystemQuad* red = fromList(listWith(embeddedPng(2, 2, {255, 0, 0, 255}, true)));
    ParticleSystemQuad* blue = fromList(listWith(embeddedPng(2, 2, {0, 0, 255, 255}, true)));
    ParticleSystemQuad* redAgain = fromList(listWith(embeddedPng(2, 2, {255, 0, 0, 255}, false)));
    ASSERT_TRUE(red && blue && redAgain);
    EXPECT_NE(red->getTexture(), blue->getTexture());
    EXPECT_EQ(red->getTexture(), redAgain->getTexture());
}

TEST_F(ParticlePropertyListTest, ImagesOutsideTheReadableFoldersAreNotLoaded)
{
    const std::string outside = (folder.parent_path() / "outside-particles.png").string();
    const Bytes png = rgbaPng(Bytes(16, 255), 2, 2);
    std::ofstream(outside, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
    for (const std::string& name : {outside, std::string("../outside-particles.png")})
    {
        ValueMap list = stillList(10, 1.0f);
        list["textureFileName"] = Value(name);
        ParticleSystemQuad* system = fromList(list);
        ASSERT_NE(nullptr, system) << name;
        EXPECT_EQ(nullptr, system->getTexture()) << name;
    }
    std::filesystem::remove(outside);
}

} // namespace
} // namespace tesmo::test
