#pragma once

#include "platform/FileReader.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace studio
{

// Deepest nesting of arrays and objects a studio JSON export may have.
constexpr int kStudioJsonMaxDepth = 256;

// The one road from an export's bytes to a JSON tree: rapidjson's iterative parser with its
// default flags, after a leading UTF-8 byte-order mark; nesting deeper than kStudioJsonMaxDepth
// is a parse error. The text need not end in a NUL. True when the document holds the parsed
// tree; otherwise the document is null and false is returned. Keeps no state: any thread.
bool parseStudioJson(rapidjson::Document& document, const char* text, size_t length);

// Reads the file (a name FileUtils resolves) and parses it as parseStudioJson does. A file that is
// missing or does not parse gives false and a null document, and is named once, by askedBy and
// why; one that did not parse is not read again until it changes.
bool readStudioJsonFile(rapidjson::Document& document, const std::string& fileName, const tesmo::FileReader& askedBy);

} // namespace studio
