#include "platform/FileReader.h"

#include <mutex>

namespace tesmo
{

namespace
{

struct Registered
{
    std::mutex mutex;
    std::vector<const FileReader*> readers;
};

// Made by the first reader that registers, which may be during another source's static start.
Registered& registered()
{
    static Registered state;
    return state;
}

} // namespace

FileReader::FileReader(const char* name) : _name(name)
{
    Registered& state = registered();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.readers.push_back(this);
}

FileReader::Words FileReader::about(const std::string& what) const
{
    return Words(std::string(_name) + ", " + what);
}

std::vector<const FileReader*> FileReader::all()
{
    Registered& state = registered();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.readers;
}

} // namespace tesmo
