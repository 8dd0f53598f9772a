#pragma once

#include "editor-support/studio/SerializeRecord.h"

#include <optional>
#include <string>

namespace studio
{

// The keys every scene component reads, from its JSON object or from the fixed positions of its
// binary node's children (a child at a position is taken only when it carries the key's name).
struct ComponentFields
{
    std::optional<std::string> className;
    std::optional<std::string> name;
    // The "fileData" object and what it holds.
    bool hasFileData = false;
    std::optional<std::string> path;
    std::optional<std::string> plistFile;
    // -1 when missing.
    int resourceType = -1;

    // The component's name: "name" when present, else the class name.
    std::string componentName() const;
};

// Reads the common keys; fileDataPosition is where the binary form keeps "fileData".
ComponentFields readComponentFields(const SerializeRecord& record, int fileDataPosition);

// The text of another key of the component (JSON member or binary child at its position).
std::optional<std::string> readComponentText(const SerializeRecord& record, const char* key, int binaryPosition);
// An int key: JSON number (saturating), binary text as atoi reads it; def when missing.
int readComponentInt(const SerializeRecord& record, const char* key, int binaryPosition, int def);

// The full path of a file a scene names, or nothing (with a log line) when the name is absolute
// or leads outside the readable folders: scenes come with hot updates.
std::optional<std::string> resolveSceneFile(const std::string& name);

} // namespace studio
