# Sourced by the test scripts: a private PulseAudio server with a null sink
# in a fresh runtime folder, so tests never touch the user's own sound
# server, mixer or files. Sets XDG_RUNTIME_DIR, HOME and PULSE_SERVER and
# stops the server when the script exits, keeping its exit status.
# PINGVALE_SINK_RATE, when set, is the null sink's rate (default 44100).
# The sink never rewinds: a rewind (after a stream ran dry, or when one
# joins) renders a stretch again, and its monitor then hands a listener that
# stretch twice or not at all, so what the monitor hears would not be what
# the program sent.
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export HOME="$XDG_RUNTIME_DIR"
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
  --load="module-null-sink sink_name=radio norewinds=1${PINGVALE_SINK_RATE:+ rate=$PINGVALE_SINK_RATE}" \
  --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/native" \
  --log-target=file:"$XDG_RUNTIME_DIR/pulse.log"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/native"
