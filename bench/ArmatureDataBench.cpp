// Decoding an armature export of 60 bones, 30 movements and 5,400 key frames in each form, and
// the main thread's share of an asynchronous load.

#include "AllocationCounter.h"
#include "BenchDirector.h"
#include "editor-support/studio/ArmatureExports.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "platform/FileUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

// The sanitizer allocator's hooks, where the build has them: they give the peak heap of a decode.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*)) __attribute__((weak));
// A weak symbol that nothing defines has a null address, so heapHooksInstalled() must test both
// before either is called.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* pointer) __attribute__((weak));

namespace
{

// Bytes allocated on the heap now and at most since the last reset; only with the hooks.
std::atomic<long long> g_heapNow{0};
// Both counters are atomic because the hooks run on whichever thread allocates or frees.
std::atomic<long long> g_heapPeak{0};

// Adds the block to the running total and raises the peak if the new total passes it.
void onMalloc(const volatile void*, size_t size)
{
    const long long now = g_heapNow += static_cast<long long>(size);
    // A failed exchange reloads peak with the stored value. If now is 500 and another thread has
    // just stored 600, the exchange fails, peak becomes 600 and the loop ends without lowering it.
    long long peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now))
    {
    }
}

// A free does not pass a size, so the allocator is asked for it. Blocks allocated before the hooks
// went in are subtracted without ever having been added, so only differences of g_heapNow mean
// anything.
void onFree(const volatile void* pointer)
{
    g_heapNow -= static_cast<long long>(__sanitizer_get_allocated_size(pointer));
}

// The static runs the installation once, however often this is called. The order of the tests
// matters: both symbols are known to exist before the install function is called, and it reports
// success with a nonzero result.
bool heapHooksInstalled()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                  __sanitizer_get_allocated_size != nullptr &&
                                  __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
}

using tesmo::test::ExportNode;
using EN = tesmo::test::ExportNode;

// Both largeExport() and largeXml() loop over these counts, so the three forms describe a skeleton
// of the same shape and their times can be compared.
constexpr int kBones = 60;
constexpr int kMovements = 30;
constexpr int kFramesPerTrack = 3;

std::string boneName(int bone)
{
    return "b" + std::to_string(bone);
}

// Builds the tree from which both the JSON and the binary text are made.
ExportNode largeExport()
{
    std::vector<ExportNode> bones;
    // Each bone names the one before it as parent, making a single chain 60 bones deep.
    for (int b = 0; b < kBones; ++b)
        bones.push_back(EN::object("", {EN::number("x", "1"), EN::number("y", "2"), EN::string("name", boneName(b)),
                                        EN::string("parent", b > 0 ? boneName(b - 1) : ""),
                                        EN::array("display_data", {EN::object("", {EN::string("name", boneName(b) + ".png"),
                                                                                   EN::number("displayType", "0")})})}));
    std::vector<ExportNode> movements;
    for (int m = 0; m < kMovements; ++m)
    {
        std::vector<ExportNode> tracks;
        for (int b = 0; b < kBones; ++b)
        {
            std::vector<ExportNode> frames;
            // The first argument runs 0, 10, 20, in step with the dr of 10 on each frame in
            // largeXml().
            for (int f = 0; f < kFramesPerTrack; ++f)
                frames.push_back(tesmo::test::exportFrame(f * 10, std::to_string(f)));
            tracks.push_back(EN::object("", {EN::string("name", boneName(b)), EN::array("frame_data", frames)}));
        }
        movements.push_back(EN::object("", {EN::string("name", "m" + std::to_string(m)), EN::number("dr", "30"),
                                            EN::array("mov_bone_data", tracks)}));
    }
    // The armature and the animation share the name "big", which is also what the asynchronous
    // benchmark waits for.
    return EN::object("", {EN::array("armature_data", {EN::object("", {EN::string("__type", "ArmatureData"),
                                                                       EN::number("version", "0.5"),
                                                                       EN::string("name", "big"),
                                                                       EN::array("bone_data", bones)})}),
                           EN::array("animation_data", {EN::object("", {EN::string("name", "big"),
                                                                        EN::array("mov_data", movements)})})});
}

// Written by hand as text, so a change to the names or loops in largeExport() has to be repeated
// here.
std::string largeXml()
{
    std::string xml = "<skeleton version=\"1.5\"><armatures><armature name=\"big\">";
    for (int b = 0; b < kBones; ++b)
        xml += "<b name=\"" + boneName(b) + "\"" + (b > 0 ? " parent=\"" + boneName(b - 1) + "\"" : "") +
               "><d name=\"" + boneName(b) + ".png\"/></b>";
    xml += "</armature></armatures><animations><animation name=\"big\">";
    for (int m = 0; m < kMovements; ++m)
    {
        xml += "<mov name=\"m" + std::to_string(m) + "\" dr=\"30\">";
        for (int b = 0; b < kBones; ++b)
        {
            xml += "<b name=\"" + boneName(b) + "\">";
            for (int f = 0; f < kFramesPerTrack; ++f)
                xml += "<f x=\"" + std::to_string(f) + "\" y=\"2\" kX=\"30\" kY=\"30\" cX=\"1\" cY=\"1\" dr=\"10\"/>";
            xml += "</b>";
        }
        xml += "</mov>";
    }
    return xml + "</animation></animations></skeleton>";
}

// The values are benchmark arguments and also index the texts in exportText() and the extensions
// in the asynchronous benchmark, so all three must keep the same order.
enum Form
{
    kXml,
    kJson,
    kBinary,
};

// The first call builds all three texts, whichever form is asked for. Both benchmarks call it
// before their loops, so that work is not timed. The index is not checked, so form must be one of
// the Form values.
const std::string& exportText(int form)
{
    static const std::string texts[] = {
        largeXml(), tesmo::test::jsonOf(largeExport()),
        [] {
            // Built from a range rather than a C string, so zero bytes inside the binary form are
            // kept.
            const auto bytes = tesmo::test::csbFileOf(largeExport());
            return std::string(bytes.begin(), bytes.end());
        }()};
    return texts[form];
}

void decode(int form, const std::string& content)
{
    studio::DataInfo dataInfo;
    dataInfo.filename = "big";
    switch (form)
    {
    case kXml:
        studio::DataReaderHelper::addDataFromCache(content, &dataInfo);
        break;
    case kJson:
        studio::DataReaderHelper::addDataFromJsonCache(content, &dataInfo);
        break;
    default:
        // The length is passed along because binary content can contain zero bytes.
        studio::DataReaderHelper::addDataFromBinaryCache(reinterpret_cast<const unsigned char*>(content.data()),
                                                         content.size(), &dataInfo);
        break;
    }
}

// Decode time of each form on the calling thread; the heap's peak above its level before the
// decode (with the sanitizer's hooks), the bytes the registry holds afterwards and the
// allocations made.
void BM_ArmatureDecode(benchmark::State& state)
{
    const int form = static_cast<int>(state.range(0));
    const std::string& content = exportText(form);
    // Settled before the loop, so every reading in a run comes from the same source.
    const bool hooks = heapHooksInstalled();
    long long heldBytes = 0;
    long long peakBytes = 0;
    size_t allocations = 0;
    for (auto _ : state)
    {
        // Without the hooks, glibc's count of bytes in use stands in; it gives the level before
        // and after but no peak.
        const long long inUseBefore = hooks ? g_heapNow.load() : static_cast<long long>(mallinfo2().uordblks);
        // Starts the peak at the present level. From 1,000,000 bytes, a peak of 5,000,000 and an
        // end at 3,000,000 give 4,000,000 for the peak and 2,000,000 held.
        g_heapPeak = inUseBefore;
        const size_t allocationsBefore = tesmo::bench::allocationCount();
        decode(form, content);
        // Read before the registry is destroyed, as the decoded data must still be there to be
        // counted. Each iteration overwrites these values, so the counters show the last one.
        heldBytes = (hooks ? g_heapNow.load() : static_cast<long long>(mallinfo2().uordblks)) - inUseBefore;
        peakBytes = hooks ? g_heapPeak.load() - inUseBefore : 0;
        allocations = tesmo::bench::allocationCount() - allocationsBefore;
        state.PauseTiming();
        // Empties the registry off the clock, so the next decode starts from nothing again.
        studio::ArmatureDataManager::destroyInstance();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(content.size());
    state.counters["registry_bytes"] = static_cast<double>(heldBytes);
    // Left out without the hooks, where the value is a plain 0 and would read as a measurement.
    if (hooks)
        state.counters["peak_heap_bytes"] = static_cast<double>(peakBytes);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_ArmatureDecode)->ArgName("xml0_json1_csb2")->Arg(kXml)->Arg(kJson)->Arg(kBinary)->Unit(benchmark::kMillisecond);

// An asynchronous load of each form: the longest of the main thread's per-frame steps (which
// register the decoded objects) while the loader thread decodes.
void BM_ArmatureAsyncLongestStep(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no view");
        return;
    }
    const int form = static_cast<int>(state.range(0));
    // Indexed by Form. The same call loads all three files, so the extension is what tells them
    // apart by name.
    const char* extensions[] = {".xml", ".ExportJson", ".csb"};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tesmo-armature-bench";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / (std::string("big") + extensions[form])).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(file, std::ios::binary) << exportText(form);

    // Kept across all iterations, so the result is the worst step of the whole run and not an
    // average.
    double longest = 0.0;
    for (auto _ : state)
    {
        studio::ArmatureDataManager* manager = studio::ArmatureDataManager::getInstance();
        // No callback is given, so the loop below polls the registry to learn that the load is
        // done.
        manager->addArmatureFileInfoAsync(file, nullptr, nullptr);
        studio::DataReaderHelper* helper = studio::DataReaderHelper::getInstance();
        while (manager->getArmatureData("big") == nullptr)
        {
            const auto start = std::chrono::steady_clock::now();
            // Called by hand in place of a frame's scheduler tick; only this call is inside the
            // step's timing.
            helper->addDataAsyncCallBack(0.016f);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - start).count());
            // Gives the loader thread time to work. The wait counts towards the benchmark's
            // elapsed time but not towards longest_step_ms, which is the figure to read.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        // Without this the next iteration would find "big" already registered and skip its loop.
        studio::ArmatureDataManager::destroyInstance();
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longest;
    std::filesystem::remove_all(folder);
}
// The count is fixed at three loads per form instead of being chosen by the library from the
// measured time.
BENCHMARK(BM_ArmatureAsyncLongestStep)->ArgName("xml0_json1_csb2")->Arg(kXml)->Arg(kJson)->Arg(kBinary)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
