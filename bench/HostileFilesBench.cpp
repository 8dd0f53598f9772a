// Model, map, property-list, image and sound files shaped to cost more than their size, each read
// at two sizes: the time of the larger over the smaller stays near the ratio of their sizes (4),
// where a reader repeating work per mention gives 16. The bombs (an image or a sound of silence
// that would unpack to hundreds of megabytes) are refused at a cost that does not grow with what
// they would unpack to; "peak_rss_mib" is the resident peak of a child process making one attempt,
// above what its parent held.

#include "3d/ObjLoader.h"
#include "core/PoolManager.h"
#include "audio/ios/native/AudioDataLoaders.h"
#include "effects/TMXMapInfo.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/PNGCodec.h"
#include "platform/linux/PropertyList.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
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
    std::string library;
    for (int i = 0; i < 2000; ++i)
        library += "newmtl m" + std::to_string(i) + "\nKd 1 0 0\nNs 8\nmap_Kd t" + std::to_string(i) + ".png\n";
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
    for (auto _ : state)
        attempt();
    state.counters["file_bytes"] = static_cast<double>(packed.size());
    state.counters["peak_rss_mib"] = childPeakMiB(attempt);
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
    for (auto _ : state)
        attempt();
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
    state.counters["peak_rss_mib"] = childPeakMiB(attempt);
}
BENCHMARK(BM_SoundEffectOfSilence)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
