#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-asan, beside the normal build) and runs the whole test suite against
# a private sound server. Slow, so not part of scripts/test.sh. Leaks inside
# the libraries below the program (fonts, Qt's platform plugins, the sound
# server's client) are named in scripts/asan.supp; everything else fails.
# Extra arguments go to ctest (for example -R wav_file_test).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-asan"

"$here/scripts/build.sh" --packages-only
"$here/scripts/install_packages.sh" ccache pulseaudio pulseaudio-utils libasound2-plugins \
  xvfb xauth xdotool >/dev/null
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINGVALE_BENCH=OFF \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;CCACHE_NOHASHDIR=1;ccache" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j2
[ "${1:-}" = "--build-only" ] && exit 0

# shellcheck source=private_sound_server.sh
. "$here/scripts/private_sound_server.sh"

# A failing allocation answers as it would without the sanitizer (bad_alloc
# or null), so the "Not enough memory" paths are tested as they run.
# The serial-line tests preload a shim that watches the modem lines; the
# sanitizer runtime then need not come first in the library list.
export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:abort_on_error=0:exitcode=67:detect_stack_use_after_return=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$here/scripts/asan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=68"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j2 --timeout 900 "$@"
echo "AddressSanitizer and UndefinedBehaviorSanitizer: all clean"
