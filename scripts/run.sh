#!/usr/bin/env bash
# Installs what is missing, builds, and opens the example board in the viewer. Without a
# display it renders the example's two views to PNG files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== build: the viewer, its manual page and changelog, and the board generator in build/release"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# What the README's install steps install (the manual page and changelog are made files), and
# the board generator, which its benchmark section uses.
cmake --build build/release -j "$(nproc)" --target zelmora zelmora_docs boardgen
example=examples/fixture-demo/demo.brd

# A display that is set and there: a Wayland socket, a local X server's socket, or a remote X
# display (taken as there). A stale DISPLAY from a closed session falls back to the pictures.
has_display() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket
    [ -S "$socket" ] && return 0
  fi
  case "${DISPLAY:-}" in
    "") return 1 ;;
    :* | unix:*)
      local n=${DISPLAY#*:}
      [ -S "/tmp/.X11-unix/X${n%%.*}" ] ;;
    *) return 0 ;;
  esac
}

if has_display; then
  echo "== run: build/release/zelmora $example"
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
