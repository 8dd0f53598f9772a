#pragma once

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

namespace tesmo::test
{

// Counts the times a file is opened, for as long as it lives; the file's folder is watched, so
// that rewriting the file by replacing it keeps being seen, and closings too, since repeated
// openings not yet taken would arrive as one.
class FileOpenings
{
public:
    explicit FileOpenings(const std::filesystem::path& path)
        : _name(path.filename().string()), _queue(inotify_init1(IN_NONBLOCK)),
          _watch(inotify_add_watch(_queue, path.parent_path().c_str(), IN_OPEN | IN_CLOSE))
    {
    }
    ~FileOpenings() { close(_queue); }
    FileOpenings(const FileOpenings&) = delete;
    FileOpenings& operator=(const FileOpenings&) = delete;

    // The openings since the last call.
    int take()
    {
        EXPECT_GE(_watch, 0);
        int openings = 0;
        std::array<char, 4096> events{};
        for (ssize_t got = 0; (got = read(_queue, events.data(), events.size())) > 0;)
            for (ssize_t at = 0; at < got;)
            {
                inotify_event event{};
                std::memcpy(&event, events.data() + at, sizeof(event));
                const char* name = events.data() + at + sizeof(event);
                const bool named = event.len > 0 && _name == name;
                openings += named && (event.mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(event) + event.len);
            }
        return openings;
    }

private:
    std::string _name;
    int _queue;
    int _watch;
};

} // namespace tesmo::test
