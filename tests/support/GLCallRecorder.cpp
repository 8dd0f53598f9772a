/*
 * Replaces entries of the engine's GL call table with functions that count each call, log its
 * arguments where they are integers or untyped pointers, and pass it on to the driver. The table
 * is copied before the forwarders go in and put back at the end; GL calls that bypass it are not
 * seen. Forwarders are plain functions without state, so they find the recorder through a static
 * pointer. An entry's byte offset in the table, its slot, keys the counts, the argument log and
 * the errors armed for a next call. Errors that are due wait in a queue, which getError empties
 * before it asks the driver.
 */
#include "support/GLCallRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace tesmo::test
{

GLCallRecorder* GLCallRecorder::s_current = nullptr;

namespace
{

// An integer as it is; a pointer (a buffer offset where a buffer is bound) as its address.
template<class Arg>
long long argumentValue(Arg arg)
{
    if constexpr (std::is_pointer_v<Arg>)
        return static_cast<long long>(reinterpret_cast<std::uintptr_t>(arg));
    else
        return static_cast<long long>(arg);
}

// One forwarding function per table entry: count, call what the table held before,
// then raise an error that a test asked for.
template<auto Entry, class Function>
struct Forwarder;

// Takes the entry's pointer type apart so that call has the very signature it replaces. Entry is a
// template argument, so two entries of the same type still get functions of their own.
template<auto Entry, class Result, class... Args>
struct Forwarder<Entry, Result (*)(Args...)>
{
    static Result call(Args... args)
    {
        GLCallRecorder* recorder = GLCallRecorder::current();
        const size_t slot = GLCallRecorder::slotOf(Entry);
        // An error armed for this entry joins the queue here, before the driver runs; the caller
        // meets it at its next getError.
        recorder->noteCall(slot);
        // One float or typed pointer parameter is enough to leave the call out of the log:
        // uniform1f is counted, but its arguments are not kept.
        if constexpr (((std::is_integral_v<Args> || std::is_same_v<Args, const void*>) && ...))
            recorder->noteArguments(slot, {argumentValue(args)...});
        // Goes through the saved table; glCalls would lead back to this function without end.
        return (recorder->driver().*Entry)(args...);
    }
};

GLenum recordedGetError()
{
    GLCallRecorder* recorder = GLCallRecorder::current();
    // Noted first, so an error armed on getError itself is reported by this same call.
    recorder->noteCall(GLCallRecorder::slotOf(&GLCallTable::getError));
    GLenum error = GL_NO_ERROR;
    if (recorder->takeInjectedError(&error))
        return error;
    return recorder->driver().getError();
}

template<auto Entry>
void forward(GLCallTable& table)
{
    using Function = std::remove_reference_t<decltype(table.*Entry)>;
    // The member access yields a reference type, which must be stripped for Function to match the
    // Forwarder specialisation.
    table.*Entry = &Forwarder<Entry, Function>::call;
}

} // namespace

GLCallRecorder::GLCallRecorder() : _driver(glCalls)
{
    // A second recorder would save the first one's forwarders as its driver, and each call would
    // then recurse without end. A test failure cannot stop a constructor, hence the abort.
    if (s_current != nullptr)
    {
        ADD_FAILURE() << "only one GLCallRecorder may exist at a time";
        std::abort();
    }
    s_current = this;
    installForwarders();
}

GLCallRecorder::~GLCallRecorder()
{
    // The table goes back before the pointer is cleared, since a forwarder uses the pointer
    // unchecked.
    glCalls = _driver;
    s_current = nullptr;
}

void GLCallRecorder::installForwarders()
{
    // An entry added to the table needs a line here too, or its calls go to the driver uncounted.
    GLCallTable& t = glCalls;
    forward<&GLCallTable::enable>(t);
    forward<&GLCallTable::disable>(t);
    forward<&GLCallTable::blendFunc>(t);
    t.getError = recordedGetError;
    forward<&GLCallTable::getIntegerv>(t);
    forward<&GLCallTable::getString>(t);

    forward<&GLCallTable::useProgram>(t);
    forward<&GLCallTable::deleteProgram>(t);
    forward<&GLCallTable::uniform1i>(t);
    forward<&GLCallTable::uniform2iv>(t);
    forward<&GLCallTable::uniform3iv>(t);
    forward<&GLCallTable::uniform4iv>(t);
    forward<&GLCallTable::uniform1f>(t);
    forward<&GLCallTable::uniform2f>(t);
    forward<&GLCallTable::uniform3f>(t);
    forward<&GLCallTable::uniform4f>(t);
    forward<&GLCallTable::uniform4fv>(t);
    forward<&GLCallTable::uniformMatrix2fv>(t);
    forward<&GLCallTable::uniformMatrix3fv>(t);
    forward<&GLCallTable::uniformMatrix4fv>(t);

    forward<&GLCallTable::enableVertexAttribArray>(t);
    forward<&GLCallTable::disableVertexAttribArray>(t);
    forward<&GLCallTable::vertexAttribPointer>(t);
    forward<&GLCallTable::genVertexArrays>(t);
    forward<&GLCallTable::bindVertexArray>(t);
    forward<&GLCallTable::deleteVertexArrays>(t);

    forward<&GLCallTable::activeTexture>(t);
    forward<&GLCallTable::genTextures>(t);
    forward<&GLCallTable::bindTexture>(t);
    forward<&GLCallTable::deleteTextures>(t);
    forward<&GLCallTable::pixelStorei>(t);
    forward<&GLCallTable::texParameteri>(t);
    forward<&GLCallTable::texImage2D>(t);
    forward<&GLCallTable::texSubImage2D>(t);
    forward<&GLCallTable::compressedTexImage2D>(t);
    forward<&GLCallTable::generateMipmap>(t);

    forward<&GLCallTable::genBuffers>(t);
    forward<&GLCallTable::bindBuffer>(t);
    forward<&GLCallTable::deleteBuffers>(t);
    forward<&GLCallTable::bufferData>(t);
    forward<&GLCallTable::bufferSubData>(t);
    forward<&GLCallTable::mapBuffer>(t);
    forward<&GLCallTable::unmapBuffer>(t);
    forward<&GLCallTable::drawArrays>(t);
    forward<&GLCallTable::drawElements>(t);
    forward<&GLCallTable::discardFramebuffer>(t);

    forward<&GLCallTable::isEnabled>(t);
    forward<&GLCallTable::getBooleanv>(t);
    forward<&GLCallTable::stencilFunc>(t);
    forward<&GLCallTable::stencilOp>(t);
    forward<&GLCallTable::stencilMask>(t);
    forward<&GLCallTable::depthMask>(t);
    forward<&GLCallTable::clearStencil>(t);
}

void GLCallRecorder::noteCall(size_t slot)
{
    ++_counts[slot];
    const auto pending = _errorsOnNextCall.find(slot);
    if (pending != _errorsOnNextCall.end())
    {
        // Armed errors fire once: set on texImage2D, the error is queued by the first such call
        // and not by the second.
        _injectedErrors.push_back(pending->second);
        _errorsOnNextCall.erase(pending);
    }
}

int GLCallRecorder::totalCount() const
{
    // Calls to getError are part of the total.
    int total = 0;
    for (const auto& entry : _counts)
        total += entry.second;
    return total;
}

void GLCallRecorder::resetCounts()
{
    // Queued and armed errors survive a reset.
    _counts.clear();
    _calls.clear();
}

void GLCallRecorder::noteArguments(size_t slot, std::vector<long long> arguments)
{
    _calls.push_back({slot, std::move(arguments)});
}

std::vector<std::vector<long long>> GLCallRecorder::argumentsOf(size_t slot) const
{
    // Gives copies, which a later reset does not touch. The list is empty both for an entry not
    // called and for one whose arguments are not logged.
    std::vector<std::vector<long long>> found;
    for (const RecordedCall& call : _calls)
    {
        if (call.slot == slot)
            found.push_back(call.arguments);
    }
    return found;
}

void GLCallRecorder::injectError(GLenum error)
{
    _injectedErrors.push_back(error);
}

bool GLCallRecorder::takeInjectedError(GLenum* error)
{
    // On false the caller's error value is left as it was.
    if (_injectedErrors.empty())
        return false;
    *error = _injectedErrors.front();
    _injectedErrors.pop_front();
    return true;
}

} // namespace tesmo::test
