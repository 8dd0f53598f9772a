# Warnings for the project's own code; outside headers come in as SYSTEM.
function(tesmo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TESMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Standard and GoogleTest headers that most sources of a target include, parsed once per target
# instead of once per source. Only outside headers go in: an edit to our own never rebuilds them.
set(TESMO_STD_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <set> <sstream> <string>
  <string_view> <thread> <unordered_map> <utility> <vector>)

option(TESMO_PRECOMPILED_HEADERS "Precompile the standard and GoogleTest headers" ON)

# Precompiles the headers for the target, or reuses the precompiled headers of `from` (a target of
# the same compile settings) when given.
function(tesmo_precompile_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FROM" "HEADERS")
  if(NOT TESMO_PRECOMPILED_HEADERS)
    return()
  endif()
  if(arg_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${arg_HEADERS})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without it the precompiled header records its time and ccache cannot reuse what includes it.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
