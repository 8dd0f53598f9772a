#pragma once

#include "support/PeakResident.h"
#include "core/PoolManager.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/studio/SceneReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace tesmo::bench
{

// A scene's text whose `objects` objects each show the file at `path` through one component of
// the class: a small scene naming one large document many times over.
inline std::string sceneShowingOneFile(int objects, const std::string& componentClass, const std::string& path)
{
    std::string shownBy;
    for (int i = 0; i < objects; ++i)
        shownBy += std::string(i == 0 ? "" : ",") + R"({"classname": "CCNode", "components": [{"classname": ")" +
                   componentClass + R"(", "name": "c", "fileData": {"path": ")" + path + R"(", "resourceType": 0}}]})";
    return R"({"classname": "CCNode", "gameobjects": [)" + shownBy + "]}";
}

// Reads the scene file once a step; counters: the nodes the last read counted, and how far the
// resident memory rose at its peak during the read.
inline void measureSceneReads(benchmark::State& state, const std::string& file)
{
    double peakMb = 0.0;
    for (auto _ : state)
    {
        const long startKb = test::resetPeakResident();
        if (studio::SceneReader::getInstance()->createNodeWithSceneFile(file) == nullptr)
            state.SkipWithError("the scene did not read");
        peakMb = test::peakRiseMb(startKb);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["nodes_counted"] = static_cast<double>(DocumentReadCount::counted());
    state.counters["peak_rise_mb"] = peakMb;
}

} // namespace tesmo::bench
