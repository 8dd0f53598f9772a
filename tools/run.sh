#!/usr/bin/env bash
# Installs what is missing, builds the client (release preset) and runs the sample game (or the game
# that --resources names) headless for a few seconds, leaving a screenshot of its last frame in
# build/screenshot.png. Extra arguments go to the client, e.g. tools/run.sh --window --seconds 30.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# A compiler warning stays a warning here (a newer or older GCC must not take the client away);
# CI sets TESMO_WERROR=ON, where warnings stop a landing.
cmake --preset release -DTESMO_WERROR="${TESMO_WERROR:-OFF}"
cmake --build --preset release -j "$(nproc)" --target tesmo

screenshot="$PWD/build/screenshot.png"
rm -f "$screenshot"
# Three seconds unless the arguments give a length of their own (--frames and --seconds exclude each other).
length=(--seconds 3)
for argument in "$@"; do
  case "$argument" in
    --frames | --frames=* | --seconds | --seconds=*) length=() ;;
  esac
done
MESA_SHADER_CACHE_DISABLE=true build/release/frameworks/tesmo "${length[@]}" --screenshot "$screenshot" "$@"
if [[ -f "$screenshot" ]]; then
  echo "The game's last frame is in $screenshot"
else
  echo "No screenshot was written" >&2
  exit 1
fi
