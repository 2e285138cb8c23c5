#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the pieces a desktop
# needs are where it looks for them.
set -euo pipefail
build="$1"
prefix="$2"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
for piece in bin/pingvale bin/pingvale-decode share/doc/pingvale/manual/index.html \
  share/applications/pingvale.desktop share/icons/hicolor/scalable/apps/pingvale.svg; do
  if [ ! -s "$prefix/$piece" ]; then
    echo "missing: $piece"
    status=1
  fi
done
# The manual's pictures come with it; the scripts that take them do not.
[ -s "$prefix/share/doc/pingvale/manual/images/recording.png" ] || { echo "manual without pictures"; status=1; }
[ ! -e "$prefix/share/doc/pingvale/manual/pictures" ] || { echo "picture scripts installed"; status=1; }
for program in pingvale pingvale-decode; do
  [ -x "$prefix/bin/$program" ] || { echo "not executable: $program"; status=1; }
done
grep -q '^Icon=pingvale$' "$prefix/share/applications/pingvale.desktop" || { echo "desktop entry names no icon"; status=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/pingvale.desktop" || status=1
fi
# The installed decoder runs: a missing file is its one-line error, code 2.
set +e
"$prefix/bin/pingvale-decode" "$prefix/no-such.wav" >/dev/null 2>&1
code=$?
set -e
[ "$code" -eq 2 ] || { echo "installed pingvale-decode gave $code"; status=1; }
exit "$status"
