#pragma once

#include <cstddef>

namespace tesmo::bench
{

// A Director drawing into one offscreen 640 x 960 view, made once for the whole program, with
// the view's context made current; false when no view can be had (the benchmarks then skip).
bool directorWithView();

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
