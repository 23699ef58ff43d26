#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the test suite, the same suite built
# with the address and undefined-behaviour sanitizers, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${ZELMORA_FUZZ_SECONDS:-60}
# A failing suite does not stop the script: the other suite still runs and the closing line
# counts both.
suites_failed=0

scripts/setup.sh

echo "== style"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== build and test"
# Warnings are errors here, and only here: a user's or a distribution's build never stops on one.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMORA_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs" | tee build/release/ctest.log ||
  suites_failed=1

echo "== sanitizers"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELMORA_SANITIZE=ON \
  -DZELMORA_BENCH=OFF -DZELMORA_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
# Qt and fontconfig keep caches for the life of the process; the program's own leaks are not
# suppressed.
ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
  LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" | tee build/asan/ctest.log ||
  suites_failed=1

echo "== fuzzing for ${fuzz_seconds} s"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELMORA_GUI=OFF -DZELMORA_TESTS=OFF -DZELMORA_BENCH=OFF -DZELMORA_FUZZ=ON -DZELMORA_WERROR=ON >/dev/null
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
# Counted from ctest's line per finished test ("  3/170 Test  #3: NAME ....   Passed  0.01 sec"):
# "***Skipped" and "***Not Run (Disabled)" are skipped; anything else that is not "Passed"
# (Failed, Timeout, Exception, Not Run for a missing program) failed. A log whose count of such
# lines falls short of its summary's "out of N" (which leaves disabled tests out), or that has no
# summary, counts what is missing as failed.
passed=0
skipped=0
failed=0
for log in build/release/ctest.log build/asan/ctest.log; do
  read -r p s f < <(awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      if ($0 ~ /\*\*\*Not Run \(Disabled\)/) { s++; disabled++ }
      else if ($0 ~ /\*\*\*Skipped/) s++
      else if ($0 ~ / Passed +[0-9.]+ sec/) p++
      else f++
    }
    / tests failed out of [0-9]+/ { total = $NF }
    END {
      seen = p + s - disabled + f
      if (total == "") f++
      else if (seen < total) f += total - seen
      print p + 0, s + 0, f + 0
    }' "$log")
  passed=$((passed + p))
  skipped=$((skipped + s))
  failed=$((failed + f))
done
if [ "$failed" -eq 0 ] && [ "$suites_failed" -eq 0 ]; then
  echo "== all tests passed"
fi
echo "tests: $passed passed, $skipped skipped, $failed failed"
[ "$failed" -eq 0 ] && [ "$suites_failed" -eq 0 ]
