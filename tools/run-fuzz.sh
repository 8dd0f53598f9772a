#!/usr/bin/env bash
# Runs every built fuzz target for the given number of seconds from its seed corpus, as many at
# once as there are cores. The targets come from the given build folder (default build/fuzz; the
# asan build has them too). New inputs go to a scratch folder, so the committed corpus stays as it is;
# the inputs that fail (crash-*, leak-*, timeout-*, oom-*, slow-unit-*) go to <build>/fuzz-artifacts/<Name>/,
# never into the working folder. One worth keeping belongs in the corpus under a name saying what it holds.
# A unit that runs longer than its target's bound fails the run as a crash does: readers of files
# that arrive by hot update must not let a small file hang the client. The bound leaves room for a
# target's first unit, which sets up fonts and GL, on a machine busy with the other targets.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
build=${2:-build/fuzz}
shopt -s nullglob
# As for the tests: clang 14's runtime records a bogus dynamic-TLS block for Mesa's thread-locals,
# and the leak check crashes reading it in the targets that draw.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"

slow_unit_seconds=10
# Seconds one unit may take, per target.
unit_bound() {
  case $1 in
    # Its sweep seeds call every bound function of a family in one unit.
    ScriptCalls) echo 60 ;;
    *) echo "$slow_unit_seconds" ;;
  esac
}

# Runs one target; on a failure prints the end of its log.
run_target() {
  local target=$1 name=${1##*/fuzz_} scratch seeds=() artifacts
  scratch=$(mktemp -d)
  artifacts="$build/fuzz-artifacts/$name/"
  mkdir -p "$artifacts"
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  if ! "$target" -max_total_time="$seconds" -timeout="$(unit_bound "$name")" -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -print_final_stats=0 -artifact_prefix="$artifacts" "$scratch" "${seeds[@]}" \
      > "$scratch.log" 2>&1; then
    tail -n 60 "$scratch.log"
    echo "fuzz: $name FAILED (its input is in $artifacts)"
    rm -rf "$scratch" "$scratch.log"
    return 1
  fi
  echo "fuzz: $name ran ${seconds}s clean"
  rm -rf "$scratch" "$scratch.log"
}

targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets in $build/fuzz"
  exit 1
fi

parallel=$(nproc)
failed=0
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if ((running >= parallel)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done

if ((failed)); then
  echo "fuzz: a target failed"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran clean"
