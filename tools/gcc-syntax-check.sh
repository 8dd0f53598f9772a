#!/usr/bin/env bash
# Compiles every engine, shell and test source with GCC as far as its front end goes (-fsyntax-only):
# GCC's warnings, errors under -Werror, are not all clang's, and the ThreadSanitizer preset builds
# with GCC. The bindings and the precompiled headers (the standard library's and GoogleTest's, as in
# every build) are made first; no object is written and nothing is linked. Engine, shell and test
# sources compile alone, though the builds batch them, so one that builds only on a project header an
# earlier source of its batch included is caught; the generated bindings are read in batches of 48,
# their includes coming from the generator.
# Usage: tools/gcc-syntax-check.sh [build folder, default build/gcc-syntax] [jobs, default nproc]
#        [path part: only the sources whose path from the repository's root holds it]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/gcc-syntax}
jobs=${2:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DTESMO_WERROR="${TESMO_WERROR:-ON}" -DTESMO_UPDATE_FAULTS=ON -DTESMO_UNITY_HAND_WRITTEN=OFF -DTESMO_BINDING_BATCH_SIZE=48 \
  > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
mapfile -t precompiled < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*\.gch\): .*/\1/p')
cmake --build "$build" -j "$jobs" --target tesmo_lua_bindings tesmo_lua_gl_bindings "${precompiled[@]}" > /dev/null
python3 tools/syntax_check.py "$build/compile_commands.json" "$jobs" ${3:+"$3"}
