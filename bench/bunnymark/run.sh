#!/bin/sh
# Runs the bunnymark and its plain GLES floor side by side, N = 1,000, 10,000 and 50,000 at texture
# sizes 2 and 32, with the GL driver's default threading. Usage: run.sh BUILD_DIR (a release build
# with TESMO_BENCH on).
set -eu
build=${1:-build/release}
frames=${FRAMES:-300}
for size in 2 32; do
    for n in 1000 10000 50000; do
        N=$n SIZE=$size FRAMES=$frames "$build/bench/bunnymark/tesmo_bunnymark" | grep '^bunnymark'
        N=$n SIZE=$size FRAMES=$frames "$build/bench/bunnymark/tesmo_bunnymark_floor" | sed 's/^bunnymark/floor/'
    done
done
