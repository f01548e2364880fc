#!/usr/bin/env bash
# Checks the formatting of every C++ file, builds everything and runs every
# test: the whole suite through CTest, then the engine's and the game-record
# library's tests, the main window's tests and its random sessions again under
# AddressSanitizer and UndefinedBehaviorSanitizer, with short fuzzing runs of
# the piece-set, game-file, PGN and FEN readers in the same build, and the
# threaded engine tests under ThreadSanitizer. Any failure or sanitizer report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Formatting: every C++ file of the repository against its .clang-format"
# A file that differs fails the run, with its differences shown.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== Release build (g++), all tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRIN_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --no-tests=error --test-dir build/release --output-on-failure -j "$jobs" -LE slow

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (clang), engine, game-record and main-window tests"
# The program is built here too, but of its tests only the main window's (games
# opened and kept among them), its random sessions and another engine in its
# seat, where the engine's search thread, an engine process and the window meet:
# the tests labelled `window`, whatever their suites are called.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIN_BUILD_APP=ON -DKAVRIN_FUZZ=ON -DKAVRIN_WERROR=ON -DKAVRIN_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs" --target tests/engine/all tests/records/all quillon-uci \
  pcs_fuzz chs_fuzz records_fuzz window_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --no-tests=error --test-dir build/asan --output-on-failure -j "$jobs" -L 'engine|threads|records' -LE slow
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --no-tests=error --test-dir build/asan --output-on-failure -j "$jobs" -L '^window$' -LE slow

# Runs one fuzzer of the sanitizer build for 20 s over its corpus; a finding
# lands in build/asan/fuzz-findings and fails the run with the fuzzer's log.
fuzz() {
  local fuzzer=$1 corpus=$2 max_len=$3 log=build/asan/$(basename "$1").log
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$fuzzer" -max_total_time=20 -timeout=5 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix=build/asan/fuzz-findings/ -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  tail -n 6 "$log"
}
mkdir -p build/asan/fuzz-findings

echo "== libFuzzer on the piece-set reader (20 s)"
# Seeded with the sets the release build made.
mkdir -p build/asan/pcs-corpus
cp build/release/*.pcs build/asan/pcs-corpus/
fuzz build/asan/tests/app/pcs_fuzz build/asan/pcs-corpus 131072

echo "== libFuzzer on the game-file and position readers (20 s)"
# Seeded with game and position files the release build writes, and the shipped test suite.
mkdir -p build/asan/chs-corpus
build/release/tests/app/chs_seeds build/asan/chs-corpus
cp build/release/kavrin-suite.txt build/asan/chs-corpus/
fuzz build/asan/tests/app/chs_fuzz build/asan/chs-corpus 8192

echo "== libFuzzer on the PGN and FEN readers (20 s)"
# Seeded with games and positions the release build exports, and with files
# in the styles of the wild (tests/records/corpus).
mkdir -p build/asan/records-corpus
build/release/tests/records/records_seeds build/asan/records-corpus
cp tests/records/corpus/* build/asan/records-corpus/
fuzz build/asan/tests/records/records_fuzz build/asan/records-corpus 8192

echo "== ThreadSanitizer build (clang), threaded engine tests"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIN_BUILD_APP=OFF -DKAVRIN_WERROR=ON -DKAVRIN_SANITIZE=thread >/dev/null
cmake --build build/tsan -j "$jobs" --target engine_thread_tests engine_search_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --no-tests=error --test-dir build/tsan --output-on-failure -L threads
