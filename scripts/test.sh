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

# The sources as git knows them; a tree without git (an unpacked archive) lists its files itself,
# leaving out the build folders.
echo "== style: clang-format --dry-run --Werror on every .cpp and .h"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h'
else
  echo "(no git repository here: the files are listed with find, build/ left out)" >&2
  find . \( -path ./build -o -path './.*' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
    -printf '%P\0' | sort -z
fi | xargs -0 clang-format --dry-run --Werror

echo "== build and test: build/release, warnings as errors"
# Warnings are errors here, and only here: a user's or a distribution's build never stops on one.
# The test builds carry line tables only (-g1): a failure's stack still names functions, files
# and lines, and full debug information took half of the compile time.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELMORA_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs" | tee build/release/ctest.log ||
  suites_failed=1

echo "== sanitizers: the suite again in build/asan, with the address and undefined-behaviour sanitizers"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELMORA_SANITIZE=ON \
  -DZELMORA_BENCH=OFF -DZELMORA_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build build/asan -j "$jobs"
# Stacks of allocations are taken by frame pointers: unwinding every allocation by its debug
# information made the suite ten times slower. Fontconfig has no frame pointers, so its caches
# are suppressed by the library that allocates them (scripts/lsan.supp); a leak of the program's
# own, Qt on its stack or not, is still reported (the test sanitizer.own_leak_is_reported).
sanitizer_env=(ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
  LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
env "${sanitizer_env[@]}" ctest --test-dir build/asan --output-on-failure -j "$jobs" |
  tee build/asan/ctest.log || suites_failed=1

echo "== fuzzing for ${fuzz_seconds} s: build/fuzz, clang with libFuzzer"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELMORA_GUI=OFF -DZELMORA_TESTS=OFF -DZELMORA_BENCH=OFF -DZELMORA_FUZZ=ON \
  -DZELMORA_WERROR=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build build/fuzz -j "$jobs" --target boardfuzz scriptfuzz
# Each target's output goes to build/fuzz/TARGET.log, new inputs to a scratch corpus and findings
# to build/fuzz/findings/TARGET, to be kept under fuzz/regressions/TARGET once fixed. The board
# target takes a thousand times longer an input, so it has three quarters of the time.
board_seconds=$((fuzz_seconds * 3 / 4))
fuzz_found=0
fuzz_target() { # NAME SECONDS
  local name=$1 seconds=$2 log=build/fuzz/$1.log
  local findings=build/fuzz/findings/$name
  rm -rf "build/fuzz/corpus/$name" "$findings"
  mkdir -p "build/fuzz/corpus/$name" "$findings"
  local seeds=("fuzz/corpus/$name")
  [ -d "fuzz/regressions/$name" ] && seeds+=("fuzz/regressions/$name")
  # The real IPC-D-356 netlists beside the made seeds, where ../shared has them (never copied in).
  [ "$name" = board ] && [ -d ../shared/ipc356 ] && seeds+=("../shared/ipc356")
  local rc=0
  ASAN_OPTIONS=abort_on_error=1 LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzz/fuzz/${name}fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    "build/fuzz/corpus/$name" "${seeds[@]}" >"$log" 2>&1 || rc=$?
  local runs speed last
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  echo "$name: ${runs:-?} inputs in ${seconds} s (${speed:-?}/s)," \
    "cov $(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")" \
    "ft $(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")" \
    "corpus $(sed -n 's/.* corp: \([0-9]*\/[0-9A-Za-z]*\).*/\1/p' <<<"$last")," \
    "$(find "$findings" -type f | wc -l) findings; log $log"
  if [ "$rc" -ne 0 ] || [ -n "$(find "$findings" -type f)" ]; then
    fuzz_found=1
    echo "$name: FINDING (exit status $rc): input in $findings/, output in $log:"
    find "$findings" -type f -printf '  %p\n'
    grep -m 3 -E 'ERROR|SUMMARY|after .*: the fast paths|script reader:' "$log" | sed 's/^/  /' || true
  fi
}
fuzz_target board "$board_seconds"
fuzz_target script $((fuzz_seconds - board_seconds))
if [ "$fuzz_found" -ne 0 ]; then
  echo "== fuzzing found a fault"
  exit 1
fi

# One closing line for both suites (a fuzzing finding above ends the script).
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
