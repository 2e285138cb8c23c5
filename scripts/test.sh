#!/usr/bin/env bash
# Builds Pingvale and runs every test. The sound tests talk to a private
# PulseAudio server with a null sink, started here and stopped at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
"$here/scripts/install_packages.sh" pulseaudio pulseaudio-utils libasound2-plugins xvfb xauth xdotool

export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export HOME="$XDG_RUNTIME_DIR"  # keeps the tests away from the user's own files
stop_sound_server() {
  local status=$?
  if [ -f "$XDG_RUNTIME_DIR/pulse/pid" ]; then
    local pid
    pid="$(cat "$XDG_RUNTIME_DIR/pulse/pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$XDG_RUNTIME_DIR" 2>/dev/null || true
  exit "$status"
}
trap stop_sound_server EXIT

pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
  --load="module-null-sink sink_name=radio" \
  --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/native" \
  --log-target=file:"$XDG_RUNTIME_DIR/pulse.log"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/native"

cd "$here/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300
