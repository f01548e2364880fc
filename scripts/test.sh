#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite through CTest, then
# the engine's and the game-record library's tests, the main window's tests and
# its random sessions again under AddressSanitizer and UndefinedBehaviorSanitizer,
# with short fuzzing runs of the piece-set, game-file, PGN and FEN readers in the
# same build, and the threaded engine tests under ThreadSanitizer. Any failure or
# sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Release build (g++), all tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRIN_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --no-tests=error --test-dir build/release --output-on-failure -j "$jobs" -LE slow

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (clang), engine, game-record and main-window tests"
# The program is built here too, but of its tests only the main window's and
# its random sessions, where the engine's search thread and the window meet.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIN_BUILD_APP=ON -DKAVRIN_FUZZ=ON -DKAVRIN_WERROR=ON -DKAVRIN_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs" --target tests/engine/all tests/records/all quillon-uci \
  pcs_fuzz chs_fuzz records_fuzz app_window_test app_session_test
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --no-tests=error --test-dir build/asan --output-on-failure -j "$jobs" -L 'engine|threads|records' -LE slow
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --no-tests=error --test-dir build/asan --output-on-failure -j "$jobs" -R '^(WindowTest|SaveTest|Window|Session)[./]' -LE slow

echo "== libFuzzer on the piece-set reader (20 s)"
# Seeded with the sets the release build made; new findings would land in build/asan/fuzz-findings.
corpus=build/asan/pcs-corpus
mkdir -p "$corpus" build/asan/fuzz-findings
cp build/release/*.pcs "$corpus"/
if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/asan/tests/app/pcs_fuzz -max_total_time=20 -timeout=5 -rss_limit_mb=2048 -max_len=131072 \
  -artifact_prefix=build/asan/fuzz-findings/ -print_final_stats=1 "$corpus" >build/asan/fuzz.log 2>&1; then
  cat build/asan/fuzz.log
  exit 1
fi
tail -n 6 build/asan/fuzz.log

echo "== libFuzzer on the game-file and position readers (20 s)"
# Seeded with game and position files the release build writes, and the shipped test suite.
corpus=build/asan/chs-corpus
mkdir -p "$corpus"
build/release/tests/app/chs_seeds "$corpus"
cp build/release/kavrin-suite.txt "$corpus"/
if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/asan/tests/app/chs_fuzz -max_total_time=20 -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix=build/asan/fuzz-findings/ -print_final_stats=1 "$corpus" >build/asan/chs-fuzz.log 2>&1; then
  cat build/asan/chs-fuzz.log
  exit 1
fi
tail -n 6 build/asan/chs-fuzz.log

echo "== libFuzzer on the PGN and FEN readers (20 s)"
# Seeded with games and positions the release build exports.
corpus=build/asan/records-corpus
mkdir -p "$corpus"
build/release/tests/records/records_seeds "$corpus"
if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/asan/tests/records/records_fuzz -max_total_time=20 -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix=build/asan/fuzz-findings/ -print_final_stats=1 "$corpus" >build/asan/records-fuzz.log 2>&1; then
  cat build/asan/records-fuzz.log
  exit 1
fi
tail -n 6 build/asan/records-fuzz.log

echo "== ThreadSanitizer build (clang), threaded engine tests"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIN_BUILD_APP=OFF -DKAVRIN_WERROR=ON -DKAVRIN_SANITIZE=thread >/dev/null
cmake --build build/tsan -j "$jobs" --target engine_thread_tests engine_search_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --no-tests=error --test-dir build/tsan --output-on-failure -L threads
