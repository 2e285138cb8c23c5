#!/usr/bin/env bash
# Builds the program alone (no tests or benchmarks) and starts it in the
# current directory, its working directory.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" pingvale
# ALSA's pulse plugin lets the mixer reach PulseAudio and PipeWire.
"$here/scripts/install_packages.sh" libasound2-plugins
exec "$here/build/src/pingvale"
