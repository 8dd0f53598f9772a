#pragma once

#include "core/Log.h"
#include "editor-support/NodeBuildBound.h"

#include <cstddef>
#include <string>

namespace tesmo
{

namespace document_read
{
// The read under way, or the last one.
struct State
{
    int openScopes = 0;
    // Of the outermost scopes opened so far.
    size_t number = 0;
    size_t nodes = 0;
    bool refused = false;
    const char* reader = "";
    std::string fileName;
};
inline State state;
} // namespace document_read

// The nodes one read of an editor's document builds, with every document, armature, map and
// layout it names: each is counted before it is made, against kMaxNodesOneReadBuilds, so a small
// scene naming a large export many times over stops where the bound falls instead of building
// first. A read opens a Scope; scopes opened within it (a nested scene, a layout a scene shows)
// share the outermost one's count. Main thread only.
class DocumentReadCount
{
public:
    static constexpr size_t kMaxNodes = kMaxNodesOneReadBuilds;

    class Scope
    {
    public:
        // The reader and file name the log line of the outermost scope.
        Scope(const char* reader, const std::string& fileName)
        {
            document_read::State& read = document_read::state;
            if (read.openScopes++ > 0)
                return;
            ++read.number;
            read.nodes = 0;
            read.refused = false;
            read.reader = reader;
            read.fileName = fileName;
        }
        ~Scope() { --document_read::state.openScopes; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Counts that many nodes about to be made: false past the bound, with one log line a read, and
    // false for all the read asks after that. True, uncounted, outside any read.
    static bool admit(size_t nodes)
    {
        document_read::State& read = document_read::state;
        if (read.openScopes == 0)
            return true;
        if (!read.refused && nodes <= kMaxNodes - read.nodes)
        {
            read.nodes += nodes;
            return true;
        }
        if (!read.refused)
            log("%s: one read builds at most %zu nodes; the rest of \"%s\" is left out", read.reader, kMaxNodes,
                read.fileName.c_str());
        read.refused = true;
        return false;
    }
    // Whether the read under way has refused nodes.
    static bool refused() { return document_read::state.openScopes > 0 && document_read::state.refused; }
    // The nodes the read under way, or the last one, has counted.
    static size_t counted() { return document_read::state.nodes; }
    // A number told by the read under way alone, for what other bounds it shares; 0 outside any.
    static size_t readUnderWay() { return document_read::state.openScopes > 0 ? document_read::state.number : 0; }
};

} // namespace tesmo
