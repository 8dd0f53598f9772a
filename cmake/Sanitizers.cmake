# One switch for the sanitizer builds; applies to every target of the project.
set(TESMO_SANITIZE "" CACHE STRING "address-undefined, thread or empty")

if(TESMO_SANITIZE STREQUAL "address-undefined")
  set(_tesmo_san_flags
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(TESMO_SANITIZE STREQUAL "thread")
  set(_tesmo_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT TESMO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown TESMO_SANITIZE value: ${TESMO_SANITIZE}")
endif()

if(TESMO_SANITIZE STREQUAL "address-undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Outside headers whose own faults UBSan would report inside our objects (rapidjson's stack).
  # Named relative to the build folder, where every compile runs, so the compiler cache of a clone
  # in another folder still hits.
  file(RELATIVE_PATH _tesmo_ignorelist ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/cmake/SanitizerIgnoreList.txt)
  list(APPEND _tesmo_san_flags -fsanitize-ignorelist=${_tesmo_ignorelist})
endif()

if(_tesmo_san_flags)
  add_compile_options(${_tesmo_san_flags})
  add_link_options(${_tesmo_san_flags})
endif()

# With the fuzz targets on, every object carries libFuzzer's coverage hooks, so one instrumented
# build serves the tests and the fuzz targets alike: only the fuzz targets link libFuzzer itself
# (fuzz/CMakeLists.txt); elsewhere the sanitizer runtime answers the hooks and does nothing.
if(TESMO_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
