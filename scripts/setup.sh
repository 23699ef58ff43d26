#!/usr/bin/env bash
# Installs what building, running, packaging and testing Zelmora need, from Debian's packages.
# Installs nothing when everything is there already. Without root and without sudo it prints the
# command to run as root and exits 2.
set -euo pipefail

packages=(
  # the build
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libegl-dev libxkbcommon-dev libfontconfig-dev libssl-dev
  # the faces the pictures are drawn with, as the package depends on them
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
  # the tests (poppler-utils reads the PDFs back), the sanitizer and fuzzing builds, the style check
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils
  clang libclang-rt-14-dev clang-format git
  xvfb xauth xdotool x11-apps openbox wmctrl
  # the desktop files' validators, the Debian package (dpkg-shlibdeps needs file) and its checks
  desktop-file-utils appstream shared-mime-info dpkg-dev file lintian man-db
  # the bare-machine test: a minimal Debian root to install the package in
  mmdebstrap
)

echo "== setup: checking the ${#packages[@]} Debian packages the build and the tests use"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "== setup: all installed"
  exit 0
fi

install=(apt-get install -y "${missing[@]}")
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: not root and no sudo; run this as root, then run this command again:" >&2
    echo "  apt-get update && ${install[*]}" >&2
    exit 2
  fi
  sudo=(sudo)
fi
echo "== setup: installing ${#missing[@]} packages and what they need: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
echo "== setup: done"
