#!/usr/bin/env bash
# Makes the Debian package from the build tree, as `--target package` does,
# into a temporary folder, and checks it as apt and Debian's tools see it:
# its fields and contents, the unpacked programs, the man pages, the
# AppStream data, the desktop entry, and lintian.
# Arguments: BUILD_DIR VERSION PROGRAM...
set -uo pipefail
build="$1"
version="$2"
shift 2
programs=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
deb="$work/pingvale_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb") made:"; ls "$work"; exit 1; }

# --- fields ---
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pingvale ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = hamradio ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -gt 5 ] || fail "the description has no real long part"
# From dpkg-shlibdeps: every library the programs link, with the version
# its symbols need.
depends="$(field Depends)"
for library in libc6 libstdc++6 libqt6widgets6 libsndfile1 librtaudio6 libasound2 libpulse0 libhamlib4; do
  [[ ", $depends," == *", $library (>= "* ]] || fail "Depends lacks a versioned $library: $depends"
done

# --- contents ---
contents="$(dpkg-deb -c "$deb" | awk '{print $1, $6}')"
has() { grep -qxF -- "$1" <<<"$contents" || fail "the package lacks $1"; }
for program in "${programs[@]}"; do
  has "-rwxr-xr-x ./usr/bin/$program"
  has "-rw-r--r-- ./usr/share/man/man1/$program.1.gz"
done
for piece in applications/pingvale.desktop icons/hicolor/scalable/apps/pingvale.svg \
  doc/pingvale/copyright doc/pingvale/changelog.gz doc/pingvale/manual/index.html \
  doc/pingvale/manual/images/recording.png; do
  has "-rw-r--r-- ./usr/share/$piece"
done
outside="$(awk '{print $2}' <<<"$contents" | grep -v '^\./usr/' || true)"
[ -z "$outside" ] || fail "files outside /usr: $outside"
[ "$(grep -c '^-rwx' <<<"$contents")" -eq "${#programs[@]}" ] || fail "executables other than the programs"

# --- the unpacked programs run ---
root="$work/root"
dpkg-deb -x "$deb" "$root"
for program in "${programs[@]}"; do
  # No display: --version must answer before any window system is looked for.
  said="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version 2>&1)"
  [ "$said" = "$program $version" ] || fail "$program --version said: $said"
  help="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help 2>&1)" ||
    fail "$program --help failed"
  [[ "$help" == "Usage: $program "* ]] || fail "$program --help begins: ${help%%$'\n'*}"
done
# The unpacked key and decoder work together.
"$root/usr/bin/pingvale-key" "CQ DE QZ7XK <" "$work/cq.wav" --rate 8000 --speed 1000 --tone 1000 ||
  fail "the unpacked pingvale-key wrote no file"
decoded="$("$root/usr/bin/pingvale-decode" "$work/cq.wav" --rate 8000 --speed 1000 --freq 1000 --width 500)"
[[ "$decoded" == "[CQ DE QZ7X"* ]] || fail "the unpacked pingvale-decode read: $decoded"

# --- man pages: whole, with the hand-written sections, and groff -ww clean ---
for program in "${programs[@]}"; do
  page="$root/usr/share/man/man1/$program.1.gz"
  text="$(zcat "$page")"
  grep -q '^\.SH EXAMPLES' <<<"$text" || fail "$program.1 has no EXAMPLES"
  grep -q 'manual page for' <<<"$text" && fail "$program.1 has no NAME line of its own"
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man -l $program.1 warns: $warnings"
done

# --- AppStream and the desktop entry ---
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
  fail "not one AppStream file in share/metainfo"
else
  appstreamcli validate --no-net "${metainfo[0]}" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate"; }
  grep -q '<launchable type="desktop-id">pingvale.desktop</launchable>' "${metainfo[0]}" ||
    fail "the AppStream file does not launch pingvale.desktop"
  for program in "${programs[@]}"; do
    grep -q "<binary>$program</binary>" "${metainfo[0]}" || fail "the AppStream file does not provide $program"
  done
fi
desktop-file-validate "$root/usr/share/applications/pingvale.desktop" || fail "desktop-file-validate"

# --- lintian: neither errors nor warnings ---
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian"; }

exit "$status"
