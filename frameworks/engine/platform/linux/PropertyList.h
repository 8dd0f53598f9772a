#pragma once

#include "core/Value.h"

#include <cstddef>
#include <string>

namespace tesmo
{
namespace PropertyList
{

// XML property lists as engine values. Reading: <string> and <key> give strings, <real> a
// double, <integer> an integer holding the number's low 32 bits, <true/> and <false/> the
// integers 1 and 0, <dict> a string-keyed map, <array> a vector; <data>, <date> and unknown
// elements are left out. A document that is not a well-formed property list (bad XML, a key
// without a value, a number that does not parse) gives Value::Null, as does a top-level value
// that is left out.
Value parse(const char* bytes, size_t size);

// parse() on the whole file; Value::Null when it cannot be read.
Value readFile(const std::string& path);

// The dictionary as an XML property list. Floats and doubles become <real>, booleans
// <true/>/<false/>, integers <integer>, strings <string>, maps <dict> (keys sorted) and vectors
// <array>; none, byte and integer-keyed map values are left out, in maps and vectors alike.
std::string serialize(const ValueMap& dictionary);

// serialize() written atomically to the path; true only when the file is in place.
bool writeFile(const ValueMap& dictionary, const std::string& path);

} // namespace PropertyList
} // namespace tesmo
