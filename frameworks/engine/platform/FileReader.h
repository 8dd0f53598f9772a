#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tesmo
{

// A reader of a game's files that names a file it cannot use (MissingFileLog, FailedFiles,
// WarnedFiles), by the words its lines begin with. Each reader defines its one FileReader where it
// is written, at namespace scope, which registers it: the lines that name a refused file take a
// FileReader, not a text, so no reader names files without being in the list every reader is
// tested from.
class FileReader
{
public:
    // What a line says asked for the file: the reader's name, or its name and what it read the file
    // for ("TMXMapInfo, a tileset of "<map>""). Refusals are kept by these words.
    class Words
    {
    public:
        Words(const FileReader& reader) : _text(reader.name()) {}
        const std::string& text() const { return _text; }
        const char* c_str() const { return _text.c_str(); }

    private:
        friend class FileReader;
        explicit Words(std::string text) : _text(std::move(text)) {}
        std::string _text;
    };

    explicit FileReader(const char* name);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    const char* name() const { return _name; }
    // "<name>, <what>".
    Words about(const std::string& what) const;

    // Every reader defined in the program, in the order they were registered.
    static std::vector<const FileReader*> all();

private:
    const char* _name;
};

} // namespace tesmo
