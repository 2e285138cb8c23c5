#!/usr/bin/env bash
# Takes the manual's pictures from the running program: a private PulseAudio
# server with a null sink plays made-up pings into the recording, Xvfb shows
# the windows, xdotool works them and ImageMagick grabs them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
"$here/scripts/install_packages.sh" pulseaudio pulseaudio-utils libasound2-plugins xvfb xauth xdotool imagemagick python3

# shellcheck source=private_sound_server.sh
. "$here/scripts/private_sound_server.sh"

cd "$XDG_RUNTIME_DIR"
python3 "$here/manual/pictures/make_pings.py"
export PINGVALE="$here/build/src/pingvale" PINGS="$XDG_RUNTIME_DIR/pings.wav" OUT="$here/manual/images"
export SIM="$here/build/tools/pingvale-sim" TONE="$XDG_RUNTIME_DIR/tone.wav"
# Wide enough for the Pings window beside the main window and its waterfall.
xvfb-run -a -s "-screen 0 1680x900x24" bash "$here/manual/pictures/take_pictures.sh"
# The clock warning and the Radio dialog, from a made-up clock status and rig.
xvfb-run -a -s "-screen 0 900x700x24" "$here/build/tests/dialogs/station_pictures" "$OUT"
