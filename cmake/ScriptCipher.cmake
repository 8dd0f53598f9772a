# The script cipher's key and sign belong to a build's configuration, never to the repository:
# give them as TESMO_SCRIPT_KEY and TESMO_SCRIPT_SIGN, or as the first two lines (key, then sign)
# of the file named by TESMO_SCRIPT_KEY_FILE, which keeps them out of CMakeCache.txt. They reach
# the engine through a header generated in the build tree, so no compile command line or
# compile_commands.json carries them. Without them the client runs unciphered scripts.
set(TESMO_SCRIPT_KEY "" CACHE STRING "Script cipher key")
set(TESMO_SCRIPT_SIGN "" CACHE STRING "Script cipher sign")
set(TESMO_SCRIPT_KEY_FILE "" CACHE FILEPATH "File holding the script cipher key and sign, one per line")
mark_as_advanced(TESMO_SCRIPT_KEY TESMO_SCRIPT_SIGN TESMO_SCRIPT_KEY_FILE)

set(_tesmo_script_key "${TESMO_SCRIPT_KEY}")
set(_tesmo_script_sign "${TESMO_SCRIPT_SIGN}")
if(TESMO_SCRIPT_KEY_FILE)
  if(NOT EXISTS "${TESMO_SCRIPT_KEY_FILE}")
    message(FATAL_ERROR "TESMO_SCRIPT_KEY_FILE names a missing file")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TESMO_SCRIPT_KEY_FILE}")
  file(STRINGS "${TESMO_SCRIPT_KEY_FILE}" _tesmo_script_lines LIMIT_COUNT 2)
  list(LENGTH _tesmo_script_lines _tesmo_script_line_count)
  if(NOT _tesmo_script_line_count EQUAL 2)
    message(FATAL_ERROR "TESMO_SCRIPT_KEY_FILE must hold the key and the sign on two lines")
  endif()
  list(GET _tesmo_script_lines 0 _tesmo_script_key)
  list(GET _tesmo_script_lines 1 _tesmo_script_sign)
endif()

set(_tesmo_script_header "${CMAKE_BINARY_DIR}/generated/scripting/ScriptCipherValues.h")
if(_tesmo_script_key STREQUAL "" AND _tesmo_script_sign STREQUAL "")
  file(REMOVE "${_tesmo_script_header}")
elseif(_tesmo_script_key STREQUAL "" OR _tesmo_script_sign STREQUAL "")
  message(FATAL_ERROR "The script cipher needs both a key and a sign")
else()
  # Byte lists, so that no value ever needs escaping.
  foreach(_part key sign)
    string(HEX "${_tesmo_script_${_part}}" _hex)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " _tesmo_script_${_part}_bytes "${_hex}")
  endforeach()
  file(CONFIGURE OUTPUT "${_tesmo_script_header}" CONTENT
"// Generated from the build's configuration; never commit it.
#pragma once
inline constexpr unsigned char kConfiguredScriptKey[] = {${_tesmo_script_key_bytes}};
inline constexpr unsigned char kConfiguredScriptSign[] = {${_tesmo_script_sign_bytes}};
")
  file(CHMOD "${_tesmo_script_header}" PERMISSIONS OWNER_READ OWNER_WRITE)
  target_include_directories(tesmo_engine PRIVATE "${CMAKE_BINARY_DIR}/generated")
  target_compile_definitions(tesmo_engine PRIVATE TESMO_HAS_SCRIPT_CIPHER_VALUES=1)
endif()
unset(_tesmo_script_key)
unset(_tesmo_script_sign)
unset(_tesmo_script_key_bytes)
unset(_tesmo_script_sign_bytes)
unset(_hex)
