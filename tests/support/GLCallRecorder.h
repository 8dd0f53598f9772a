#pragma once

#include "renderer/GLCallTable.h"

#include <cstddef>
#include <deque>
#include <map>
#include <vector>

namespace tesmo::test
{

// Counts the engine's GL calls and injects GL errors. While one exists, every entry
// of tesmo::glCalls goes through a counter to the driver; the destructor puts the
// table back. One recorder at a time, main thread only.
//
//   GLCallRecorder calls;
//   GL::useProgram(p);
//   EXPECT_EQ(calls.count(&GLCallTable::useProgram), 1);
class GLCallRecorder
{
public:
    GLCallRecorder();
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    // Calls through the entry since the recorder was made or last reset.
    template<class Function>
    int count(Function GLCallTable::*entry) const
    {
        const auto found = _counts.find(slotOf(entry));
        return found != _counts.end() ? found->second : 0;
    }
    // The arguments of each call through an entry whose parameters are all integers (enums,
    // masks, names, counts) or untyped pointers (recorded as their address: the offset into a bound
    // buffer), in call order; e.g. stencilFunc gives {func, ref, mask} per call.
    template<class Function>
    std::vector<std::vector<long long>> arguments(Function GLCallTable::*entry) const
    {
        return argumentsOf(slotOf(entry));
    }
    // Every such call in order, each with its entry's slot (see slotOf).
    struct RecordedCall
    {
        size_t slot;
        std::vector<long long> arguments;
    };
    const std::vector<RecordedCall>& recordedCalls() const { return _calls; }
    // Calls through every entry together.
    int totalCount() const;
    void resetCounts();

    // The next getError calls report these errors, in order, before any of GL's own.
    void injectError(GLenum error);
    // The next call through the entry makes the error pending, as if GL had raised it.
    template<class Function>
    void raiseErrorOnNextCall(Function GLCallTable::*entry, GLenum error)
    {
        _errorsOnNextCall[slotOf(entry)] = error;
    }
    // Injected errors nobody has read yet.
    size_t pendingInjectedErrors() const { return _injectedErrors.size(); }

    // Used by the forwarding functions.
    static GLCallRecorder* current() { return s_current; }
    void noteCall(size_t slot);
    void noteArguments(size_t slot, std::vector<long long> arguments);
    bool takeInjectedError(GLenum* error);
    const GLCallTable& driver() const { return _driver; }

    template<class Function>
    static size_t slotOf(Function GLCallTable::*entry)
    {
        static const GLCallTable layout{};
        return static_cast<size_t>(reinterpret_cast<const char*>(&(layout.*entry)) -
                                   reinterpret_cast<const char*>(&layout));
    }

private:
    void installForwarders();
    std::vector<std::vector<long long>> argumentsOf(size_t slot) const;

    GLCallTable _driver;
    std::map<size_t, int> _counts;
    std::map<size_t, GLenum> _errorsOnNextCall;
    std::deque<GLenum> _injectedErrors;
    std::vector<RecordedCall> _calls;

    static GLCallRecorder* s_current;
};

} // namespace tesmo::test
