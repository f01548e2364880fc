#!/usr/bin/env bash
# Builds Kavrin (incrementally) and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target kavrin
exec build/release/kavrin "$@"
