// Model, map, property-list, image and sound files shaped to cost more than their size, each read
// at two sizes: the time of the larger over the smaller stays near the ratio of their sizes (4),
// where a reader repeating work per mention gives 16. The bombs (an image or a sound of silence
// that would unpack to hundreds of megabytes) are refused at a cost that does not grow with what
// they would unpack to; "peak_rss_mib" is the resident peak of a child process making one attempt,
// above what its parent held. Where a benchmark needs the GL view, which a forked child cannot
// use, "heap_kb_held" is the C heap the attempt holds at its end instead (nodes and GL objects
// aside).
//
// One file under many names: a texture, a material library and a sheet named in n spellings cost
// one read whatever n is. Products of bounded counts: armatures shown on every bone of an armature,
// whose bones one build bounds.

#include "BenchDirector.h"
#include "ShownArmatures.h"

#include "3d/ObjLoader.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "audio/ios/native/AudioDataLoaders.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/BoneData.h"
#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayData.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "effects/TMXMapInfo.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/PNGCodec.h"
#include "platform/linux/PropertyList.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A folder of its own for the files of one benchmark, removed with it.
class BenchFolder
{
public:
    BenchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tesmo-hostile-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            _path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (_path / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string path(const std::string& name) const { return (_path / name).string(); }
    std::string folder() const { return _path.string() + "/"; }

private:
    fs::path _path;
};

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// How far the resident size of a child process rises above where it started while it runs the
// attempt once: the child clears its high-water mark first and hands the rise back through a pipe.
double childPeakMiB(const std::function<void()>& attempt)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1.0;
    const pid_t child = fork();
    if (child == 0)
    {
        // The free memory the parent's earlier attempts left resident goes back first; then
        // blocks come from the heap and stay resident once freed, so that the high-water mark
        // sees buffers let go before it is read.
        malloc_trim(0);
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmRSS");
        attempt();
        const double rise = static_cast<double>(statusKiB("VmHWM") - before) / 1024.0;
        (void)!write(ends[1], &rise, sizeof(rise));
        _exit(0);
    }
    close(ends[1]);
    double rise = -1.0;
    if (child < 0 || read(ends[0], &rise, sizeof(rise)) != static_cast<ssize_t>(sizeof(rise)))
        rise = -1.0;
    close(ends[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return rise;
}

// Times the attempt, then reports the file's size and the resident peak of one attempt.
void timeAttempts(benchmark::State& state, const std::function<void()>& attempt, double fileBytes)
{
    for (auto _ : state)
        attempt();
    state.counters["file_bytes"] = fileBytes;
    state.counters["peak_rss_mib"] = childPeakMiB(attempt);
}

// A gzip member of the bytes followed by `zeros` zero bytes, written in pieces.
std::string gzipWithZeroTail(const std::vector<unsigned char>& head, size_t zeros)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    std::vector<unsigned char> chunk(1 << 20);
    const std::vector<unsigned char> none(1 << 20, 0);
    const auto feed = [&](const unsigned char* in, size_t length, int flush)
    {
        stream.next_in = const_cast<unsigned char*>(in);
        stream.avail_in = static_cast<uInt>(length);
        do
        {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, flush);
            out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(head.data(), head.size(), Z_NO_FLUSH);
    for (size_t left = zeros; left > 0;)
    {
        const size_t piece = std::min(left, none.size());
        left -= piece;
        feed(none.data(), piece, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    deflateEnd(&stream);
    return out;
}

// A material library of n materials "m0", "m1", ..., each naming a texture of its own.
std::string libraryOfMaterials(int n)
{
    std::string library;
    for (int i = 0; i < n; ++i)
        library += "newmtl m" + std::to_string(i) + "\nKd 1 0 0\nNs 8\nmap_Kd t" + std::to_string(i) + ".png\n";
    return library;
}

// Each iteration loads the model, written beside its library "m.mtl".
void loadEach(benchmark::State& state, const std::string& library, const std::string& model)
{
    BenchFolder folder;
    folder.write("m.mtl", library);
    const std::string path = folder.write("m.obj", model);
    for (auto _ : state)
    {
        tesmo::ObjLoader::shapes_t shapes;
        benchmark::DoNotOptimize(tesmo::ObjLoader::LoadObj(shapes, path.c_str(), folder.folder().c_str()));
    }
    state.counters["file_bytes"] = static_cast<double>(model.size());
}

// A library of 2,000 materials, and a model whose n groups each name it again and use one.
void BM_ObjLibraryNamedOnEveryGroup(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string library = libraryOfMaterials(2000);
    std::string model = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
    for (int i = 0; i < n; ++i)
        model += "mtllib m.mtl\ng g" + std::to_string(i) + "\nusemtl m" + std::to_string(i % 2000) + "\nf 1 2 3\n";
    loadEach(state, library, model);
}
BENCHMARK(BM_ObjLibraryNamedOnEveryGroup)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// One material of n parameters the loader does not know, copied by n groups.
void BM_ObjGroupsCopyingAMaterialOfManyParameters(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::string library = "newmtl m\n";
    for (int i = 0; i < n; ++i)
        library += "p" + std::to_string(i) + " " + std::to_string(i) + "\n";
    std::string model = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nusemtl m\n";
    for (int i = 0; i < n; ++i)
        model += "g g" + std::to_string(i) + "\nf 1 2 3\n";
    loadEach(state, library, model);
}
BENCHMARK(BM_ObjGroupsCopyingAMaterialOfManyParameters)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// A map naming one 2,000-tile tileset file n times.
void BM_TmxTilesetFileNamedManyTimes(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchFolder folder;
    std::string tileset = "<?xml version=\"1.0\"?><tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\">";
    for (int i = 0; i < 2000; ++i)
        tileset += "<tile id=\"" + std::to_string(i) + "\"><properties><property name=\"k\" value=\"v\"/>"
                   "</properties></tile>";
    folder.write("t.tsx", tileset + "</tileset>");
    std::string map = "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"4\" height=\"4\" "
                      "tilewidth=\"8\" tileheight=\"8\">";
    for (int i = 0; i < n; ++i)
        map += "<tileset firstgid=\"" + std::to_string(1 + 2000 * i) + "\" source=\"t.tsx\"/>";
    const std::string path = folder.write("m.tmx", map + "</map>");
    // Maps reach only files inside the resource folders.
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(folder.folder());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tesmo::TMXMapInfo::create(path));
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    files->setSearchPaths(searchPaths);
}
BENCHMARK(BM_TmxTilesetFileNamedManyTimes)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// A property list whose dictionary element carries n attributes.
void BM_PlistDictionaryOfManyAttributes(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::string text = "<plist version=\"1.0\"><dict";
    for (int i = 0; i < n; ++i)
        text += " a" + std::to_string(i) + "=\"1\"";
    text += "><key>k</key><string>v</string></dict></plist>";
    for (auto _ : state)
        benchmark::DoNotOptimize(tesmo::PropertyList::parse(text.data(), text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PlistDictionaryOfManyAttributes)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// A gzip-packed 1 × 1 PNG followed by n MiB of zeros, as "x.png".
void BM_ImagePackedPastItsPicture(benchmark::State& state)
{
    const size_t zeros = static_cast<size_t>(state.range(0)) << 20;
    const unsigned char pixel[4] = {200, 10, 20, 255};
    const auto png = tesmo::encodePng(pixel, 1, 1, true);
    if (!png)
    {
        state.SkipWithError("no PNG");
        return;
    }
    const std::string packed = gzipWithZeroTail({png->data.get(), png->data.get() + png->length}, zeros);
    const auto attempt = [&packed]
    {
        tesmo::Image image;
        benchmark::DoNotOptimize(image.initWithImageData(reinterpret_cast<const unsigned char*>(packed.data()),
                                                         static_cast<ssize_t>(packed.size())));
    };
    timeAttempts(state, attempt, static_cast<double>(packed.size()));
}
BENCHMARK(BM_ImagePackedPastItsPicture)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// A FLAC file of n minutes of 48 kHz stereo silence, loaded as an effect.
void BM_SoundEffectOfSilence(benchmark::State& state)
{
    const int minutes = static_cast<int>(state.range(0));
    BenchFolder folder;
    const std::string path = folder.path("silence.flac");
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 48000;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        state.SkipWithError("no FLAC writer");
        return;
    }
    const std::vector<short> second(2 * 48000, 0);
    for (int i = 0; i < minutes * 60; ++i)
        sf_writef_short(file, second.data(), 48000);
    sf_close(file);
    const auto attempt = [&path]
    {
        ALsizei size = 0;
        ALenum format = 0;
        ALsizei frequency = 0;
        std::free(audio::native::CDGetOpenALAudioData(path, &size, &format, &frequency));
    };
    timeAttempts(state, attempt, static_cast<double>(fs::file_size(path)));
}
BENCHMARK(BM_SoundEffectOfSilence)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The i-th of many spellings of name: ten "./" or ".//" by the bits of i, each spelling its own.
std::string spelling(int i, const std::string& name)
{
    std::string spelled;
    for (int bit = 0; bit < 10; ++bit)
        spelled += (i >> bit & 1) != 0 ? ".//" : "./";
    return spelled + name;
}

// Adds the folder to the search paths while it lives: the readers reach only files inside them.
class SearchedFolder
{
public:
    explicit SearchedFolder(const BenchFolder& folder) : _kept(tesmo::FileUtils::getInstance()->getSearchPaths())
    {
        tesmo::FileUtils::getInstance()->addSearchPath(folder.folder());
    }
    ~SearchedFolder() { tesmo::FileUtils::getInstance()->setSearchPaths(_kept); }
    SearchedFolder(const SearchedFolder&) = delete;
    SearchedFolder& operator=(const SearchedFolder&) = delete;

private:
    std::vector<std::string> _kept;
};

// A 2048 × 2048 picture of one colour (a few KB packed), loaded under n spellings of its name.
void BM_TextureNamedInManySpellings(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    constexpr int kSide = 2048;
    const std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4, 90);
    const auto png = tesmo::encodePng(pixels.data(), kSide, kSide, true);
    if (!png)
    {
        state.SkipWithError("no PNG");
        return;
    }
    BenchFolder folder;
    folder.write("p.png", std::string(reinterpret_cast<const char*>(png->data.get()), png->length));
    const SearchedFolder searched(folder);
    tesmo::TextureCache* textures = tesmo::Director::getInstance()->getTextureCache();
    size_t heldBytes = 0;
    size_t names = 0;
    for (auto _ : state)
    {
        const size_t before = tesmo::bench::heapBytesHeld();
        for (int i = 0; i < n; ++i)
        {
            const std::string name = spelling(i, "p.png");
            names += name.size();
            benchmark::DoNotOptimize(textures->addImage(name));
        }
        state.PauseTiming();
        heldBytes = std::max(heldBytes, tesmo::bench::heapBytesHeld() - before);
        textures->removeAllTextures();
        state.ResumeTiming();
    }
    state.counters["names_bytes"] = static_cast<double>(names / std::max<size_t>(state.iterations(), 1));
    state.counters["heap_kb_held"] = static_cast<double>(heldBytes / 1024);
}
BENCHMARK(BM_TextureNamedInManySpellings)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// A library of 2,000 materials, named by n "mtllib" lines each spelling its name differently.
void BM_ObjLibraryNamedInManySpellings(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string library = libraryOfMaterials(2000);
    std::string model = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
    for (int i = 0; i < n; ++i)
        model += "mtllib " + spelling(i, "m.mtl") + "\ng g" + std::to_string(i) + "\nusemtl m" +
                 std::to_string(i % 2000) + "\nf 1 2 3\n";
    BenchFolder folder;
    folder.write("m.mtl", library);
    const std::string path = folder.write("m.obj", model);
    const SearchedFolder searched(folder);
    const auto attempt = [&path, &folder]
    {
        tesmo::ObjLoader::shapes_t shapes;
        benchmark::DoNotOptimize(tesmo::ObjLoader::LoadObj(shapes, path.c_str(), folder.folder().c_str()));
    };
    timeAttempts(state, attempt, static_cast<double>(model.size()));
}
BENCHMARK(BM_ObjLibraryNamedInManySpellings)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// An animation list naming one 4,000-frame sheet in n spellings.
void BM_AnimationListNamingOneSheetInManySpellings(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    BenchFolder folder;
    const unsigned char pixel[4] = {200, 10, 20, 255};
    const auto png = tesmo::encodePng(pixel, 1, 1, true);
    folder.write("s.png", std::string(reinterpret_cast<const char*>(png->data.get()), png->length));
    tesmo::ValueMap frames;
    for (int i = 0; i < 4000; ++i)
        frames["f" + std::to_string(i)] = tesmo::Value(tesmo::ValueMap{{"frame", tesmo::Value("{{0,0},{1,1}}")},
                                                                       {"offset", tesmo::Value("{0,0}")},
                                                                       {"rotated", tesmo::Value(false)},
                                                                       {"sourceSize", tesmo::Value("{1,1}")}});
    const tesmo::ValueMap sheet{{"frames", tesmo::Value(frames)},
                                {"metadata", tesmo::Value(tesmo::ValueMap{{"format", tesmo::Value(2)}})}};
    tesmo::PropertyList::writeFile(sheet, folder.path("s.plist"));
    tesmo::ValueVector sheets;
    for (int i = 0; i < n; ++i)
        sheets.emplace_back(spelling(i, "s.plist"));
    const tesmo::ValueMap list{
        {"animations", tesmo::Value(tesmo::ValueMap{})},
        {"properties",
         tesmo::Value(tesmo::ValueMap{{"format", tesmo::Value(2)}, {"spritesheets", tesmo::Value(sheets)}})}};
    const std::string path = folder.path("list.plist");
    tesmo::PropertyList::writeFile(list, path);
    const SearchedFolder searched(folder);
    size_t heldBytes = 0;
    for (auto _ : state)
    {
        const size_t before = tesmo::bench::heapBytesHeld();
        tesmo::AnimationCache::getInstance()->addAnimationsWithFile("list.plist");
        state.PauseTiming();
        heldBytes = std::max(heldBytes, tesmo::bench::heapBytesHeld() - before);
        tesmo::SpriteFrameCache::getInstance()->removeSpriteFrames();
        tesmo::Director::getInstance()->getTextureCache()->removeAllTextures();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
    state.counters["heap_kb_held"] = static_cast<double>(heldBytes / 1024);
}
BENCHMARK(BM_AnimationListNamingOneSheetInManySpellings)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Armatures of n bones, each bone showing the next level's armature: n + n² + … bones asked for,
// at most ArmatureNesting::kMaxParts bones and displays built. The registered data stands for the file, which grows
// with n times the levels.
void armatureShownOnEveryBone(benchmark::State& state, int levels)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    tesmo::bench::registerShownOnEveryBone("square", levels, n);
    size_t heldBytes = 0;
    size_t bones = 0;
    for (auto _ : state)
    {
        const size_t before = tesmo::bench::heapBytesHeld();
        studio::Armature* armature = studio::Armature::create("square0");
        state.PauseTiming();
        heldBytes = std::max(heldBytes, tesmo::bench::heapBytesHeld() - before);
        bones = 0;
        tesmo::bench::forEachArmatureShown(armature, [&bones](studio::Armature* shown)
                                           { bones += shown->getBoneDic().size(); });
        state.ResumeTiming();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["bones"] = static_cast<double>(bones);
    state.counters["heap_kb_held"] = static_cast<double>(heldBytes / 1024);
    studio::ArmatureDataManager::destroyInstance();
}

void BM_ArmatureShowingOnEveryBoneAnArmatureOfAsManyBones(benchmark::State& state)
{
    armatureShownOnEveryBone(state, 2);
}
BENCHMARK(BM_ArmatureShowingOnEveryBoneAnArmatureOfAsManyBones)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_ArmatureThreeLevelsShownOnEveryBone(benchmark::State& state)
{
    armatureShownOnEveryBone(state, 3);
}
BENCHMARK(BM_ArmatureThreeLevelsShownOnEveryBone)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace
