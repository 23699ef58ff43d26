#!/usr/bin/env bash
# Installs what is missing, builds, and opens the example board in the viewer. Without a
# display it renders the example's two views to PNG files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target zelmora
example=examples/fixture-demo/demo.brd
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/zelmora "$example"
fi
out=${ZELMORA_OUT:-$PWD/build/example}
mkdir -p "$out"
build/release/zelmora --script - <<SCRIPT
open $example
shot Image1 $out/top.png
shot Image2 $out/bottom.png
SCRIPT
echo "No display found: rendered the example board to $out/top.png and $out/bottom.png"
