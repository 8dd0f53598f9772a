#pragma once

#include "renderer/GLCallTable.h"

#include <cstddef>
#include <deque>
#include <map>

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

    GLCallTable _driver;
    std::map<size_t, int> _counts;
    std::map<size_t, GLenum> _errorsOnNextCall;
    std::deque<GLenum> _injectedErrors;

    static GLCallRecorder* s_current;
};

} // namespace tesmo::test
