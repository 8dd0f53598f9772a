#!/bin/sh
# The client's first frame against the bare GLES program, run alternately (so load drifts hit both
# alike): wall time and peak resident size of each run from /usr/bin/time. Usage: run.sh BUILD_DIR
# [RUNS] (a release build with TESMO_BENCH on). The client runs the sample beside it, offscreen.
set -eu
build=${1:-build/release}
runs=${2:-5}
client="$build/frameworks/tesmo"
bare="$build/bench/firstframe/tesmo_bare_frame"
measure() {
    /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1
}
echo "run client(s) client(KB) bare(s) bare(KB)"
i=1
while [ "$i" -le "$runs" ]; do
    c=$(measure "$client" --frames 1)
    b=$(measure "$bare")
    echo "$i $c $b"
    i=$((i + 1))
done
