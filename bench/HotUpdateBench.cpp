// The hot updater's folder work: unpacking a large package into staging, the hard-linked copy of
// a large live folder, and the swap that makes staging live (whose time must not grow with the
// package).
#include "extensions/UpdateInstallFolders.h"
#include "extensions/UpdatePackageUnpacker.h"
#include "platform/linux/DirectoryRemoval.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using tesmo::extension::UpdatePackageUnpacker;
namespace folders = tesmo::extension::UpdateInstallFolders;

// Starts from an empty folder: whatever an earlier run left under the same name is removed first.
// The returned path ends in "/", so callers append file names to it directly.
std::string benchFolder(const char* name)
{
    const fs::path folder = fs::temp_directory_path() / (std::string("tesmo-hotupdate-bench-") + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string() + "/";
}

// 2,000 files of 25 KiB each (50 MiB), stored compressed, in 20 folders.
const std::string& largePackage()
{
    // The archive is built once, on the first call, and later calls return the same path, so
    // callers pay for the compression only once.
    static const std::string path = []
    {
        const std::string folder = benchFolder("package");
        const std::string archivePath = folder + "package.zip";
        zipFile archive = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
        std::string content(25 * 1024, '\0');
        // Takes bits 13 to 20 of a multiplied index, so the bytes vary instead of being one long
        // run of zeros: index 0 gives 0, index 1 gives 187 (0xBB).
        for (size_t index = 0; index < content.size(); ++index)
            content[index] = static_cast<char>((index * 2654435761u) >> 13);
        for (int file = 0; file < 2000; ++file)
        {
            // The remainder spreads the files evenly, 100 to a folder: file 37 becomes
            // "folder17/file37.bin".
            const std::string name = "folder" + std::to_string(file % 20) + "/file" + std::to_string(file) + ".bin";
            zip_fileinfo info{};
            zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
            // Only the first byte differs between files, and it repeats every 256 files, so files
            // 0 and 256 hold the same content.
            content[0] = static_cast<char>(file);
            zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size()));
            zipCloseFileInZip(archive);
        }
        // Closing writes the archive's central directory, without which it cannot be read, so this
        // comes before the path is handed out.
        zipClose(archive, nullptr);
        return archivePath;
    }();
    return path;
}

// On Linux ru_maxrss is in KiB and is the highest value over the whole life of the process. It
// never falls, so a difference of two readings shows only growth past the earlier peak.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_UnpackLargePackage(benchmark::State& state)
{
    // Fetched before the first memory reading, so that building the archive does not count as
    // growth.
    const std::string& package = largePackage();
    const std::string root = benchFolder("unpack");
    const long residentBefore = peakResidentKiB();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each iteration unpacks into a new, empty folder, and the clearing stays outside the
        // timing.
        tesmo::DirectoryRemoval::removeTree(root + "staging");
        ::mkdir((root + "staging").c_str(), 0755);
        const int staging = ::open((root + "staging").c_str(), O_RDONLY | O_DIRECTORY);
        state.ResumeTiming();
        UpdatePackageUnpacker unpacker([](const std::string&) {}, {});
        // SkipWithError does not leave the loop body, so the descriptor is still closed after a
        // failure.
        if (!unpacker.unpack(package, staging, "S/"))
            state.SkipWithError("unpacking failed");
        ::close(staging);
    }
    state.counters["peak_rss_growth_kib"] = static_cast<double>(peakResidentKiB() - residentBefore);
    state.counters["peak_rss_kib"] = static_cast<double>(peakResidentKiB());
    // Counts unpacked bytes, not archive bytes: 2000 * 25 * 1024 = 51,200,000 per iteration.
    state.SetBytesProcessed(state.iterations() * 2000 * 25 * 1024);
    fs::remove_all(root);
}
BENCHMARK(BM_UnpackLargePackage)->Unit(benchmark::kMillisecond)->Iterations(3);

// A live folder of that many files in 100 folders.
void fillLiveFolder(const std::string& live, int files)
{
    // The folder path must end in "/". With 10,000 files each subfolder gets 100, while 10 files
    // make just 10 subfolders of one file each.
    for (int file = 0; file < files; ++file)
    {
        const std::string folder = live + "f" + std::to_string(file % 100) + "/";
        fs::create_directories(folder);
        std::ofstream(folder + std::to_string(file)) << file;
    }
}

void BM_HardLinkedCopyOfLiveFolder(benchmark::State& state)
{
    const std::string root = benchFolder("copy");
    fillLiveFolder(root + "live/", 10000);
    const int live = ::open((root + "live").c_str(), O_RDONLY | O_DIRECTORY);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Removing the previous copy drops only its own links; the live folder's names keep the
        // file data, so the source is the same for each iteration.
        tesmo::DirectoryRemoval::removeTree(root + "staging");
        ::mkdir((root + "staging").c_str(), 0755);
        const int staging = ::open((root + "staging").c_str(), O_RDONLY | O_DIRECTORY);
        state.ResumeTiming();
        if (!folders::copyAsHardLinks(live, staging, nullptr))
            state.SkipWithError("copy failed");
        ::close(staging);
    }
    ::close(live);
    fs::remove_all(root);
}
BENCHMARK(BM_HardLinkedCopyOfLiveFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

// Two exchanges per iteration (there and back); the argument is the files in each folder.
void BM_SwapStagingIn(benchmark::State& state)
{
    const std::string root = benchFolder("swap");
    fillLiveFolder(root + "S/", static_cast<int>(state.range(0)));
    fillLiveFolder(root + "S.staging/", static_cast<int>(state.range(0)));
    const int parent = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (auto _ : state)
    {
        // The second exchange puts both folders back under their first names, so every iteration
        // starts alike. If the first is refused, the second is not tried.
        if (folders::makeLive(parent, "S.staging", "S") != folders::SwapResult::Swapped ||
            folders::makeLive(parent, "S.staging", "S") != folders::SwapResult::Swapped)
            state.SkipWithError("exchange refused");
    }
    ::close(parent);
    fs::remove_all(root);
}
BENCHMARK(BM_SwapStagingIn)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
