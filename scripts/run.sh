#!/usr/bin/env bash
# Builds Pingvale and starts it in the current directory, its working directory.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
exec "$here/build/src/pingvale"
