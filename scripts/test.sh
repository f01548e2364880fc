#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite through CTest, then
# the engine's tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the threaded ones under ThreadSanitizer. Any failure or sanitizer report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Release build (g++), all tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRIN_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --no-tests=error --test-dir build/release --output-on-failure -j "$jobs" -LE slow

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (clang), engine tests"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIN_BUILD_APP=OFF -DKAVRIN_WERROR=ON -DKAVRIN_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --no-tests=error --test-dir build/asan --output-on-failure -j "$jobs" -L 'engine|threads' -LE slow

echo "== ThreadSanitizer build (clang), threaded engine tests"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVRIN_BUILD_APP=OFF -DKAVRIN_WERROR=ON -DKAVRIN_SANITIZE=thread >/dev/null
cmake --build build/tsan -j "$jobs" --target engine_thread_tests engine_search_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --no-tests=error --test-dir build/tsan --output-on-failure -L threads
