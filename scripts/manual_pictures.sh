#!/usr/bin/env bash
# Takes the manual's pictures from the running program: a private PulseAudio
# server with a null sink plays made-up pings into the recording, Xvfb shows
# the windows, xdotool works them and ImageMagick grabs them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
"$here/scripts/install_packages.sh" pulseaudio pulseaudio-utils libasound2-plugins xvfb xauth xdotool imagemagick python3

export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export HOME="$XDG_RUNTIME_DIR"
stop() {
  local status=$?
  [ -f "$XDG_RUNTIME_DIR/pulse/pid" ] && kill "$(cat "$XDG_RUNTIME_DIR/pulse/pid")" 2>/dev/null || true
  sleep 1
  rm -rf "$XDG_RUNTIME_DIR"
  exit "$status"
}
trap stop EXIT
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
  --load="module-null-sink sink_name=radio" \
  --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/native" \
  --log-target=file:"$XDG_RUNTIME_DIR/pulse.log"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/native"

cd "$XDG_RUNTIME_DIR"
python3 "$here/manual/pictures/make_pings.py"
export PINGVALE="$here/build/src/pingvale" PINGS="$XDG_RUNTIME_DIR/pings.wav" OUT="$here/manual/images"
xvfb-run -a -s "-screen 0 900x700x24" bash "$here/manual/pictures/take_pictures.sh"
