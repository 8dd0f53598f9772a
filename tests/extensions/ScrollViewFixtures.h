#pragma once

#include "core/Director.h"
#include "core/Scene.h"
#include "extensions/ScrollView.h"
#include "extensions/TableView.h"
#include "platform/Device.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{

// A scene on the headless view with touches entered through the view, as the platform enters them
// (GL coordinates here: y up from the bottom of the 640 x 960 view).
class ScrollTouchViewTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        director->setProjection(Director::Projection::_2D);
        scene = Scene::create();
        director->runWithScene(scene);
        pass();
    }

    void TearDown() override
    {
        // A test may end with fingers still down. They are lifted first, while the view that
        // tracks them still exists.
        liftTouches(1, 4);
        HeadlessView::TearDown();
    }

    void begin(intptr_t id, float x, float y) { touch(&GLViewProtocol::handleTouchesBegin, id, x, y); }
    void move(intptr_t id, float x, float y) { touch(&GLViewProtocol::handleTouchesMove, id, x, y); }
    void end(intptr_t id, float x, float y) { touch(&GLViewProtocol::handleTouchesEnd, id, x, y); }

    void touch(void (GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), intptr_t id,
               float x, float y)
    {
        // The view's handlers count y down from the top, so y = 200 is passed on as 960 - 200 =
        // 760.
        const float screenY = kHeight - y;
        (view->*phase)(1, &id, &x, &screenY);
    }

    // The smallest finger travel, in points, that starts a drag.
    static float dragThreshold()
    {
        GLViewProtocol* glView = Director::getInstance()->getOpenGLView();
        const float scale = (glView->getScaleX() + glView->getScaleY()) / 2.0f;
        const int dpi = Device::getDPI();
        // The distance is 7/160 of an inch in pixels, divided by the mean view scale to get
        // points. At 160 dpi and scale 1 that is 7 points, at 320 dpi 14, and at 160 dpi with
        // scale 2 it is 3.5. A dpi of 0 or less counts as 160.
        return 7.0f / 160.0f * static_cast<float>(dpi > 0 ? dpi : 160) / scale;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }

    Scene* scene = nullptr;
};

// Notes every delegate call as a word.
class RecordingScrollDelegate : public extension::TableViewDelegate
{
public:
    void scrollViewDidScroll(extension::ScrollView*) override { calls.push_back("scroll"); }
    void scrollViewDidZoom(extension::ScrollView*) override { calls.push_back("zoom"); }
    void tableCellTouched(extension::TableView*, extension::TableViewCell* cell) override
    {
        // The index is turned into text at once, so the entry stays right when the cell is later
        // recycled for another index.
        calls.push_back("touched " + std::to_string(cell->getIdx()));
    }
    void tableCellHighlight(extension::TableView*, extension::TableViewCell* cell) override
    {
        calls.push_back("highlight " + std::to_string(cell->getIdx()));
    }
    void tableCellUnhighlight(extension::TableView*, extension::TableViewCell* cell) override
    {
        calls.push_back("unhighlight " + std::to_string(cell->getIdx()));
    }
    void tableCellWillRecycle(extension::TableView*, extension::TableViewCell* cell) override
    {
        calls.push_back("recycle " + std::to_string(cell->getIdx()));
    }

    // Compares whole entries: "touched 3" does not count "touched 30".
    size_t count(const std::string& call) const
    {
        size_t n = 0;
        for (const std::string& entry : calls)
            n += entry == call ? 1 : 0;
        return n;
    }

    std::vector<std::string> calls;
};

// A data source of `cells` cells of `cellSize`, recording the indices asked for; hooks may
// replace any answer.
class FixedDataSource : public extension::TableViewDataSource
{
public:
    Size tableCellSizeForIndex(extension::TableView* table, ssize_t idx) override
    {
        return sizeHook ? sizeHook(table, idx) : cellSize;
    }
    extension::TableViewCell* tableCellAtIndex(extension::TableView* table, ssize_t idx) override
    {
        // Recorded before the hook runs, so a request counts even when the hook answers with null.
        requested.push_back(idx);
        if (cellHook)
            return cellHook(table, idx);
        // Reuses a recycled cell before making a new one.
        extension::TableViewCell* cell = table->dequeueCell();
        return cell != nullptr ? cell : extension::TableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(extension::TableView*) override { return cells; }

    ssize_t cells = 100;
    Size cellSize{200.0f, 40.0f};
    std::vector<ssize_t> requested;
    std::function<Size(extension::TableView*, ssize_t)> sizeHook;
    std::function<extension::TableViewCell*(extension::TableView*, ssize_t)> cellHook;
};

// Sorted, so tests can compare against an ascending list whatever order the table keeps its cells
// in.
inline std::vector<ssize_t> usedIndices(const extension::TableView* table)
{
    std::vector<ssize_t> indices;
    for (const extension::TableViewCell* cell : table->getUsedCells())
        indices.push_back(cell->getIdx());
    std::sort(indices.begin(), indices.end());
    return indices;
}

} // namespace tesmo::test
