#pragma once

#include <lua.hpp>

// The "pack" module: binary packing with lpack's interface, added to the string table.
//
//   string.pack(format, ...)           -> the packed bytes
//   string.unpack(bytes, format [, init]) -> the position after the last item read, then the values
//
// Format letters, each optionally followed by a repeat count:
//   z  zero-terminated string     p  string behind a 1-byte length   P  behind a 2-byte length
//   a  string behind a 4-byte length   A  string (unpack: the count is its length, default 1)
//   f  float    d, n  double    c  int8    b  uint8    h  int16    H  uint16
//   i, l  int32    I, L  uint32    <  little endian    >  big endian    =  native    blanks and commas
//   ignored
// Sizes are fixed at the target devices' (32-bit) sizes, so packed bytes never depend on the
// build. Packing a number truncates it toward zero and keeps its low bits; packing a string
// longer than its length prefix can state, or a 'z' string holding a zero byte, raises an
// error. Unpacking stops at the first item that the bytes do not hold completely.
//
// Returns the string table.
int luaopen_pack(lua_State* L);
