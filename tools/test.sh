#!/usr/bin/env bash
# Builds and runs every test under AddressSanitizer and UndefinedBehaviorSanitizer, then runs each
# fuzz target briefly from its seed corpus. One instrumented clang build serves both (preset asan).
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# The compiler cache hashes paths relative to the repository, so a clone in another folder reuses
# what an earlier clone compiled; the precompiled headers need the sloppiness to be cacheable.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
# One process per test suite; on a failure, name every failed test case, not only its suite.
if ! ctest --preset asan -j "$jobs"; then
  log=build/asan/Testing/Temporary/LastTest.log
  if [ -f "$log" ]; then
    echo "Failed test cases:"
    grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+' "$log" | sed -E 's/ \([0-9]+ ms\)$//' | sort -u || true
  fi
  exit 1
fi

bash tools/run-fuzz.sh "${TESMO_FUZZ_SECONDS:-5}" build/asan
