#!/usr/bin/env bash
# Builds Pingvale and runs every test. The sound tests talk to a private
# PulseAudio server with a null sink, started here and stopped at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
# The sound server for the audio tests, the X server for the GUI ones,
# rigctld for the rig tests, and the checkers of the Debian package.
test_packages=(
  pulseaudio
  pulseaudio-utils
  libasound2-plugins
  libhamlib-utils
  xvfb
  xauth
  xdotool
  lintian
  appstream
  desktop-file-utils
  man-db
)
"$here/scripts/install_packages.sh" "${test_packages[@]}"

# shellcheck source=private_sound_server.sh
. "$here/scripts/private_sound_server.sh"

cd "$here/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300
