#!/usr/bin/env bash
# Installs what the build needs, then configures and builds into build/.
# With target names (for example "pingvale") only those are built; without,
# everything, tests and benchmarks included. --packages-only stops after the
# installation (for the sanitizer builds, which configure their own trees).
set -euo pipefail
cd "$(dirname "$0")/.."

# One package a line, so that lists grown on two branches merge cleanly.
packages=(
  build-essential
  cmake
  pkg-config
  qt6-base-dev
  qt6-base-dev-tools
  libgl-dev
  librtaudio-dev
  libpulse-dev
  libasound2-dev
  libhamlib-dev
  libsndfile1-dev
  libfftw3-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  fonts-liberation
  fonts-dejavu-core
  # The man pages are made from --help; the package by CPack, its
  # dependencies by dpkg-shlibdeps.
  help2man
  dpkg-dev
  file
)
"$(dirname "$0")/install_packages.sh" "${packages[@]}"
[ "${1:-}" = "--packages-only" ] && exit 0

# ccache, where it is installed, shares compiled objects between checkouts
# of the tree: paths are taken relative to the checkout.
launcher=()
if command -v ccache >/dev/null; then
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=1;ccache")
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j2 "${targets[@]}"
