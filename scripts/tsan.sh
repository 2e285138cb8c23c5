#!/usr/bin/env bash
# Builds the sound, view, window and ping finder tests with ThreadSanitizer (in
# build-tsan, beside the normal build) and runs them against a private sound
# server. Slow, so not part of scripts/test.sh. The one race allowed is named,
# with its reason, in scripts/tsan.supp.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-tsan"
tests=(sound_core_test sound_window_test sound_e2e_test pulse_stream_test transmit_worker_test
       control_states_test wave_geometry_test wave_render_test main_window_view_test
       main_window_test ping_finder_test time_limited_calls_test mixer_control_test mixer_window_test
       pings_window_test transmit_core_test transmit_window_test
       dialogs_window_test rig_e2e_test band_window_test waterfall_test)

# ccache keeps a rebuild after a small change short.
"$here/scripts/install_packages.sh" ccache >/dev/null
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;CCACHE_NOHASHDIR=1;ccache" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j2 --target "${tests[@]}"
[ "${1:-}" = "--build-only" ] && exit 0

"$here/scripts/install_packages.sh" pulseaudio pulseaudio-utils >/dev/null
# shellcheck source=private_sound_server.sh
. "$here/scripts/private_sound_server.sh"

# Qt, PulseAudio and RtAudio are not built with ThreadSanitizer and order
# their threads with primitives it cannot see; only the program's own code
# is judged (ignore_noninstrumented_modules).
export TSAN_OPTIONS="suppressions=$here/scripts/tsan.supp ignore_noninstrumented_modules=1 exitcode=66 second_deadlock_stack=1"
export QT_QPA_PLATFORM=offscreen
failed=()
for t in "${tests[@]}"; do
  binary="$(find "$build/tests" -type f -name "$t" -perm -u+x | head -n 1)"
  echo "== $t"
  # Without address-space randomisation: some kernels map memory where
  # ThreadSanitizer's shadow must go.
  if ! setarch "$(uname -m)" -R "$binary" --gtest_brief=1; then failed+=("$t"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "ThreadSanitizer or test failures in: ${failed[*]}" >&2
  exit 1
fi
echo "ThreadSanitizer: all clean"
