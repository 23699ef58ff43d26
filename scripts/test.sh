#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the test suite, the same suite built
# with the address and undefined-behaviour sanitizers, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${ZELMORA_FUZZ_SECONDS:-60}

scripts/setup.sh

echo "== style"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== build and test"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs" | tee build/release/ctest.log

echo "== sanitizers"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELMORA_SANITIZE=ON \
  -DZELMORA_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
# Qt and fontconfig keep caches for the life of the process; the program's own leaks are not
# suppressed.
ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
  LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" | tee build/asan/ctest.log

echo "== fuzzing for ${fuzz_seconds} s"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELMORA_GUI=OFF -DZELMORA_TESTS=OFF -DZELMORA_BENCH=OFF -DZELMORA_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target boardfuzz
# New inputs go to a scratch corpus; findings to build/fuzz/findings, to be kept under
# fuzz/regressions once fixed.
rm -rf build/fuzz/corpus build/fuzz/findings
mkdir -p build/fuzz/corpus build/fuzz/findings
seeds=(fuzz/corpus)
[ -d fuzz/regressions ] && seeds+=(fuzz/regressions)
build/fuzz/fuzz/boardfuzz -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ \
  build/fuzz/corpus "${seeds[@]}"

# One closing line for both suites (the fuzzing run above ends the script when it finds anything).
passed=0
failed=0
for log in build/release/ctest.log build/asan/ctest.log; do
  read -r total bad < <(sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' "$log")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "== all tests passed"
echo "tests: $passed passed, $failed failed"
