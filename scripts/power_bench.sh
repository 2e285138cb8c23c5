#!/usr/bin/env bash
# The whole program's power figures: builds bench/power, starts a private
# PulseAudio server whose null sink runs at the program's default rate (so
# that what the sink hears can be compared sample by sample), and runs the
# program with a scripted operator in a scratch working directory. Its
# options go to the benchmark: --seconds N (each measured window, default
# 20), --starts N (clicks per start latency, default 20), --threads (CPU and
# wake-ups of each thread). With --build DIR it uses another build tree (for
# figures of an older checkout built there).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
if [ "${1:-}" = "--build" ]; then build="$(cd "$2" && pwd)"; shift 2; fi
if [ "$build" = "$here/build" ]; then "$here/scripts/build.sh" power_bench; fi
"$here/scripts/install_packages.sh" pulseaudio pulseaudio-utils >/dev/null

export PINGVALE_SINK_RATE=22050
# shellcheck source=private_sound_server.sh
. "$here/scripts/private_sound_server.sh"
scratch="$(mktemp -d)"
cd "$scratch"
status=0
QT_QPA_PLATFORM=offscreen "$build/bench/power/power_bench" "$@" || status=$?
cd /
rm -rf "$scratch"
exit $status
