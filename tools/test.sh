#!/usr/bin/env bash
# Builds and runs every test under AddressSanitizer and UndefinedBehaviorSanitizer, then runs each
# fuzz target briefly from its seed corpus. One instrumented clang build serves both (preset asan).
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# The instrumented build takes about 7 GiB. Short of room, the compiler and the linker die of a bus
# error part-way (they write through memory maps), which names no cause: name it first.
free_mib=$(df -Pm . | awk 'NR == 2 { print $4 }')
if [ "${free_mib:-0}" -lt 8192 ]; then
  echo "tools/test.sh: only ${free_mib} MiB free on this disk; the build needs about 7 GiB" >&2
fi

# The compiler cache hashes paths relative to the repository, so a clone in another folder reuses
# what an earlier clone compiled, except the sources using a precompiled header (its absolute path
# reaches the compiler inside -Xclang, which the cache does not rewrite); the precompiled headers
# need the sloppiness to be cacheable.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

# Warnings are errors only where TESMO_WERROR=ON says so (CI sets it): a user's build, with a compiler
# newer or older than the one CI has, keeps them warnings.
export TESMO_WERROR="${TESMO_WERROR:-OFF}"

jobs=$(nproc)
cmake --preset asan -DTESMO_WERROR="$TESMO_WERROR"
cmake --build --preset asan -j "$jobs"
# One process per test suite; on a failure, name every failed test case, not only its suite.
# A suite failing once is run once more, so one scheduling race on a loaded machine does not sink
# the run; the suites that needed it are named below, so the flake stays visible.
ctest_output=build/asan/Testing/ctest-output.txt
mkdir -p build/asan/Testing
if ! ctest --preset asan -j "$jobs" --repeat until-pass:2 | tee "$ctest_output"; then
  log=build/asan/Testing/Temporary/LastTest.log
  if [ -f "$log" ]; then
    echo "Failed test cases:"
    grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+' "$log" | sed -E 's/ \([0-9]+ ms\)$//' | sort -u || true
  fi
  exit 1
fi
if grep -q '\*\*\*Failed\|Exception:\|\*\*\*Timeout' "$ctest_output"; then
  echo "Suites that passed only when run again (investigate these):"
  grep -E 'Test +#[0-9]+: .*(\*\*\*Failed|Exception|\*\*\*Timeout)' "$ctest_output" | sort -u || true
fi

# GCC rejects what clang accepts now and then (the ThreadSanitizer preset builds with it): its front
# end reads every source once more, with nothing written or linked.
# TESMO_SYNTAX_CHECK_PATHS narrows it to the sources whose path holds it: CI names "tests/", as its
# release build (GCC at -O3, warnings as errors) has compiled every other source already.
bash tools/gcc-syntax-check.sh build/gcc-syntax "$jobs" ${TESMO_SYNTAX_CHECK_PATHS:+"$TESMO_SYNTAX_CHECK_PATHS"}

# Briefly: each target runs its whole seed corpus first, which is what catches a parser's regression;
# long runs are a developer's step (tools/run-fuzz.sh 600).
bash tools/run-fuzz.sh "${TESMO_FUZZ_SECONDS:-2}" build/asan
