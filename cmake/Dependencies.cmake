# Every outside library comes from Debian's packages through pkg-config.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(RAPIDJSON REQUIRED IMPORTED_TARGET RapidJSON)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(WEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)

# The Lua extension archives are linked by path: their .pc files pull in
# -llua5.1, the other interpreter, which must never reach the link line.
find_library(TOLUA_LIB NAMES libtolua++5.1.a REQUIRED)
find_library(LUASOCKET_LIB NAMES liblua5.1-socket.a REQUIRED)
find_library(LUAMIME_LIB NAMES liblua5.1-mime.a REQUIRED)
find_library(LUACJSON_LIB NAMES liblua5.1-cjson.a REQUIRED)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)

add_library(tesmo_lua_deps INTERFACE)
# LuaJIT's headers must come before lua5.1's: tolua++.h includes "lua.h".
target_include_directories(tesmo_lua_deps SYSTEM INTERFACE ${LUAJIT_INCLUDE_DIRS} /usr/include/lua5.1)
target_link_libraries(tesmo_lua_deps INTERFACE
  ${TOLUA_LIB} ${LUASOCKET_LIB} ${LUAMIME_LIB} ${LUACJSON_LIB} PkgConfig::LUAJIT)

find_package(GTest REQUIRED)
