#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the pieces a desktop
# needs are where it looks for them. Arguments: BUILD_DIR PREFIX PROGRAM...
set -euo pipefail
build="$1"
prefix="$2"
shift 2
programs=("$@")
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
pieces=(share/doc/pingvale/manual/index.html share/applications/pingvale.desktop
  share/icons/hicolor/scalable/apps/pingvale.svg)
for program in "${programs[@]}"; do pieces+=("bin/$program" "share/man/man1/$program.1.gz"); done
for piece in "${pieces[@]}"; do
  if [ ! -s "$prefix/$piece" ]; then
    echo "missing: $piece"
    status=1
  fi
done
# The manual's pictures come with it; the scripts that take them do not.
[ -s "$prefix/share/doc/pingvale/manual/images/recording.png" ] || { echo "manual without pictures"; status=1; }
[ ! -e "$prefix/share/doc/pingvale/manual/pictures" ] || { echo "picture scripts installed"; status=1; }
ls "$prefix"/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || { echo "no AppStream file"; status=1; }
for program in "${programs[@]}"; do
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
