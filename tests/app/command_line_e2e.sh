#!/usr/bin/env bash
# The real program's command line: answers without a display, faults with
# exit status 2, and --workdir made and worked in (its lock held there).
# Arguments: PINGVALE
set -uo pipefail
pingvale="$1"
work="$(mktemp -d)"
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# Runs pingvale with the arguments given; its status in $rc, its error output in $err.
run() {
  err="$(cd "$work" && timeout 20 "$@" 2>&1 >/dev/null)"
  rc=$?
}

run env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$pingvale" --workdir
[ "$rc" -eq 2 ] || fail "--workdir without a directory: status $rc"
[ "$err" = $'pingvale: --workdir needs a directory\nTry \'pingvale --help\'.' ] || fail "--workdir said: $err"
for args in "--bogus" "somewhere" "--workdir $work/w extra"; do
  # shellcheck disable=SC2086
  run env QT_QPA_PLATFORM=offscreen "$pingvale" $args
  [ "$rc" -eq 2 ] || fail "pingvale $args: status $rc"
  [[ "$err" == "pingvale: unknown option --bogus"* || "$err" == "pingvale: unexpected argument "* ]] ||
    fail "pingvale $args said: $err"
done
[ ! -e "$work/w" ] || fail "a faulty command line made the working directory"

# Started from elsewhere, it works in the directory named, made when missing.
(cd "$work" && exec env QT_QPA_PLATFORM=offscreen "$pingvale" --workdir contest/2026 >out.log 2>&1) &
pid=$!
for _ in $(seq 100); do
  [ -e "$work/contest/2026/lock.bin" ] && break
  sleep 0.1
done
[ -e "$work/contest/2026/lock.bin" ] || fail "no lock.bin in the working directory"
[ ! -e "$work/lock.bin" ] || fail "a lock.bin in the directory it was started in"
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 143 ] || { cat "$work/out.log"; fail "ended by SIGTERM with status $rc"; }
exit "$status"
