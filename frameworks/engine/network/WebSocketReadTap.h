#pragma once

#include <cstddef>

namespace tesmo::network
{

// What the WebSocket library reads from a server, seen before the library parses it: the
// library's own references to the two functions it reads a connection with (recv for a plain one,
// SSL_read for one over TLS) are pointed, once, at functions here, which call the real ones and
// hand what came in to the calling thread's reader. Nothing else in the program reads through
// them. The library unmasks and rewrites frames before any of its callbacks shows them; only the
// bytes it reads show what the server sent.
class WebSocketReadTap
{
public:
    enum class Source
    {
        Plain,
        Tls,
    };

    // Given the bytes a read brought, how many of them the library gets: fewer ends the
    // connection there (the library reads the end of the stream after them).
    using Reader = size_t (*)(void* owner, const char* bytes, size_t length);

    // Once per process, with the library open; `inLibrary` is the address of one of its
    // functions. False when its references cannot be found or changed: then nothing is seen.
    static bool install(const void* inLibrary);
    static bool isInstalled();

    // While it lives, what the library reads of that source on the calling thread goes to the
    // reader first.
    class Scope
    {
    public:
        Scope(Source source, Reader reader, void* owner);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        Source source() const { return _source; }
        size_t handOn(const char* bytes, size_t length) const { return _reader(_owner, bytes, length); }

    private:
        Source _source;
        Reader _reader;
        void* _owner;
        Scope* _outer;
    };
};

} // namespace tesmo::network
