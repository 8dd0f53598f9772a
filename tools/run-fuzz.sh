#!/usr/bin/env bash
# Runs every built fuzz target for the given number of seconds from its seed corpus.
# New inputs go to a scratch folder, so the committed corpus stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
shopt -s nullglob
ran=0
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  scratch=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -print_final_stats=0 "$scratch" "${seeds[@]}" > "$scratch.log" 2>&1 || {
      tail -n 60 "$scratch.log"; echo "fuzz: $name FAILED"; exit 1; }
  rm -rf "$scratch" "$scratch.log"
  ran=$((ran + 1))
done
echo "fuzz: $ran targets ran clean"
