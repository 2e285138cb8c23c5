#!/usr/bin/env bash
# Fuzzes the whole start-up with settings files: libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer, built with clang in
# build-fuzz beside the normal build. It starts from the kept files of
# tests/app/settings_corpus and grows its own corpus in build-fuzz/corpus.
# A file on which the start ends by itself (or a sanitizer finding) stops the
# run and is written to build-fuzz/findings/; once mended, copy it into
# tests/app/settings_corpus so that every test run starts it.
# Usage: scripts/fuzz_settings.sh [seconds (default 600)] [libFuzzer options...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-fuzz"
seconds="${1:-600}"
shift || true

"$here/scripts/build.sh" --packages-only
fuzz_packages=(
  clang
  libclang-rt-14-dev
  ccache
)
"$here/scripts/install_packages.sh" "${fuzz_packages[@]}"

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINGVALE_BENCH=OFF -DPINGVALE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;CCACHE_NOHASHDIR=1;ccache" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j2 --target settings_start_fuzzer

mkdir -p "$build/corpus" "$build/findings"
cp -n "$here/tests/app/settings_corpus/"* "$build/corpus/"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$here/scripts/asan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
"$build/tests/app/settings_start_fuzzer" -max_total_time="$seconds" -dict="$here/tests/app/settings_start.dict" \
  -artifact_prefix="$build/findings/" -max_len=8192 -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
  "$@" "$build/corpus"
