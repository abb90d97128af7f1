#!/usr/bin/env bash
# Builds the engine and runs every test: the normal build, then the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# VRT_SKIP_SANITIZE=1 skips the second build. Last, the libFuzzer targets are
# built with clang and run once over their committed corpora (no fuzzing);
# VRT_SKIP_FUZZ=1 skips that.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${VRT_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVRT_SANITIZE=ON -DVRT_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  export UBSAN_OPTIONS=print_stacktrace=1
  # The window tests load SDL's video drivers, which leave allocations of
  # libraries that are already unloaded at exit (so no suppression can name
  # them): those tests run without the leak check, all others with it.
  window_tests='SdlPlatformTest|SdlPresentTest|MenuStripTest|MenuWindowTest|OpensARealWindow|TimeLimitDuringTheErrorBox|PlatformConformance.*/Sdl|StopSignal[.]'
  (cd build-asan &&
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp:print_suppressions=0" \
      ctest --output-on-failure -j "$jobs" --timeout 300 -E "$window_tests" &&
    ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" --timeout 300 -R "$window_tests")
fi

if [ "${VRT_SKIP_FUZZ:-0}" != 1 ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVRT_FUZZ=ON -DVRT_TESTS=OFF -DVRT_BENCH=OFF
  cmake --build build-fuzz -j "$jobs"
  for target in build-fuzz/vrt_*_fuzz; do
    name=$(basename "$target" _fuzz)
    name=${name#vrt_}
    echo "replaying tests/fuzz/corpus/$name through $target"
    ASAN_OPTIONS=detect_leaks=0 "$target" -runs=0 "tests/fuzz/corpus/$name" > "build-fuzz/$name.log" 2>&1 ||
      { tail -n 40 "build-fuzz/$name.log"; exit 1; }
  done
fi
