/*
 * Keeps a per-thread stack of marks, one for each outermost guarded call under way on an object
 * and group. A guard looks for such a mark first: with none it pushes its own and enters,
 * otherwise it passes unmarked, is refused, or leaves a request that the outer guard picks up
 * through runsOnceMore. Ending a guard cuts the stack back, so guards must end in the reverse
 * order of their making, as locals do.
 */
#include "core/ReentryGuard.h"

#include "core/CallNesting.h"
#include "core/Log.h"

#include <cstring>
#include <vector>

namespace tesmo
{

namespace
{

struct Mark
{
    const void* object;
    const char* group;
    const char* call;
    ReentryGuard::Nested nested;
    int handlerDepth;
    bool reported = false;
    bool askedAgain = false;
    bool ranAgain = false;
};

// As deep as the calls under way; a handful in practice.
thread_local std::vector<Mark> t_marks;

Mark* findMark(const void* object, const char* group)
{
    for (auto mark = t_marks.rbegin(); mark != t_marks.rend(); ++mark)
    {
        if (mark->object == object && (mark->group == group || std::strcmp(mark->group, group) == 0))
            return &*mark;
    }
    return nullptr;
}

} // namespace

ReentryGuard::ReentryGuard(const void* object, const char* group, const char* call, Nested nested, Through through)
{
    const int depth = CallNesting::depth();
    Mark* outer = findMark(object, group);
    if (outer == nullptr)
    {
        _mark = static_cast<int>(t_marks.size());
        t_marks.push_back(Mark{object, group, call, nested, depth});
        return;
    }
    // With a mark made at handler depth 1, a call at depth 1 passes without a mark of its own; one
    // at depth 2 goes on to be deferred or refused.
    if (through == Through::Handlers && depth <= outer->handlerDepth)
        return;
    _entered = false;
    _deferred = outer->nested == Nested::RunsOnceMore && !outer->ranAgain && std::strcmp(outer->call, call) == 0;
    if (_deferred)
        outer->askedAgain = true;
    if (outer->reported)
        return;
    outer->reported = true;
    if (_deferred)
        log("%s: asked for again from inside a handler it raised; it runs once more when the current call ends",
            call);
    else if (through == Through::Anything && depth <= outer->handlerDepth)
        log("%s: called again from inside itself; refused", call);
    else if (std::strcmp(outer->call, call) == 0)
        log("%s: called again from inside a handler it raised; refused", call);
    else
        log("%s: called from inside a handler that %s raised; refused", call, outer->call);
}

ReentryGuard::~ReentryGuard()
{
    // Guards that made no mark leave the outer one standing.
    if (_mark >= 0)
        t_marks.resize(static_cast<size_t>(_mark));
}

bool ReentryGuard::runsOnceMore()
{
    if (_mark < 0)
        return false;
    Mark& mark = t_marks[static_cast<size_t>(_mark)];
    if (!mark.askedAgain || mark.ranAgain)
        return false;
    mark.askedAgain = false;
    mark.ranAgain = true;
    return true;
}

} // namespace tesmo
