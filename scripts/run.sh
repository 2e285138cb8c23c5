#!/usr/bin/env bash
# Builds the program alone (no tests or benchmarks) and starts it in the
# current directory, its working directory.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" pingvale
exec "$here/build/src/pingvale"
