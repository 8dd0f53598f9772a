#pragma once

#include <cstddef>

namespace tesmo
{
class Scene;
}

namespace tesmo::bench
{

// A Director drawing into one offscreen 640 x 960 view, made once for the whole program, with
// the view's context made current; false when no view can be had (the benchmarks then skip).
bool directorWithView();

// Makes the scene the running one (run or replace) and lets the switch happen: two passes.
void showScene(Scene* scene);

// While alive, counts the bytes handed to GL buffer uploads (glBufferData and glBufferSubData),
// all targets or vertex buffers only, and passes every call on to the driver.
class UploadCounter
{
public:
    enum class Targets
    {
        All,
        VertexBuffersOnly,
    };

    explicit UploadCounter(Targets targets);
    ~UploadCounter();
    UploadCounter(const UploadCounter&) = delete;
    UploadCounter& operator=(const UploadCounter&) = delete;

    size_t bytes() const;
    void reset();
};

} // namespace tesmo::bench
