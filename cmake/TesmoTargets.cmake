# Warnings for the project's own code; outside headers come in as SYSTEM.
function(tesmo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TESMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O2 and above reports -Wrestrict inside std::string's own append when a literal is
  # added to a string (a known false positive of that release); it is no fault of ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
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

# Unity builds: a target's sources compile in batches, one compiler run per batch, so the headers,
# the templates they instantiate and the inline code generated from them are paid once per batch
# instead of once per source. Sources of one batch share a translation unit: names local to a source
# (anonymous namespaces, static functions, macros) must not clash with those of another source.
option(TESMO_UNITY_BUILD "Compile the engine, the shell, the test programs and the generated bindings in batches of sources" ON)
set(TESMO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
# Empty takes TESMO_UNITY_BATCH_SIZE. The syntax check, which writes no code, reads the bindings in
# larger batches: their shared headers are then parsed fewer times.
set(TESMO_BINDING_BATCH_SIZE "" CACHE STRING "Sources per batch of the generated bindings")
# Off compiles each hand-written source (engine, shell, tests) alone while the generated bindings
# stay batched: the syntax check uses it to catch a source that builds only on what an earlier one
# of its batch included, without paying for every generated binding alone.
option(TESMO_UNITY_HAND_WRITTEN "Compile the hand-written sources in batches when unity builds are on" ON)

# Adds the sources to the target, in batches of `BATCH_SIZE` when unity builds are on. A batch file
# names its sources relative to itself, so the compiler cache of a clone in another folder still
# hits (CMake's own unity files name them by absolute path). Sources are batched in path order;
# HAND_WRITTEN sources stay alone when TESMO_UNITY_HAND_WRITTEN is off, and a source whose
# SKIP_UNITY_BUILD_INCLUSION property is set (in the calling directory) always compiles alone, with
# its own compile settings.
function(tesmo_unity_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "HAND_WRITTEN" "BATCH_SIZE" "SOURCES")
  if(NOT arg_BATCH_SIZE)
    set(arg_BATCH_SIZE ${TESMO_UNITY_BATCH_SIZE})
  endif()
  if(NOT TESMO_UNITY_BUILD OR arg_BATCH_SIZE LESS_EQUAL 1 OR (arg_HAND_WRITTEN AND NOT TESMO_UNITY_HAND_WRITTEN))
    target_sources(${target} PRIVATE ${arg_SOURCES})
    return()
  endif()
  set(sources "")
  foreach(source IN LISTS arg_SOURCES)
    get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(alone)
      target_sources(${target} PRIVATE ${source})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  list(SORT sources)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(batch 0)
  set(count 0)
  set(content "")
  set(batches "")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${folder} ${source})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL arg_BATCH_SIZE)
      file(CONFIGURE OUTPUT ${folder}/batch_${batch}.cpp CONTENT "${content}" @ONLY)
      list(APPEND batches ${folder}/batch_${batch}.cpp)
      math(EXPR batch "${batch} + 1")
      set(count 0)
      set(content "")
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${folder}/batch_${batch}.cpp CONTENT "${content}" @ONLY)
    list(APPEND batches ${folder}/batch_${batch}.cpp)
  endif()
  # The sources stay listed (for editors), compiled only through their batch.
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches} ${sources})
endfunction()
