#!/usr/bin/env bash
# A program nobody here wrote drives quillon-uci: polyglot, which turns UCI
# into the xboard protocol, plays two moves with it.
set -uo pipefail
uci=$1
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
output=$( (printf 'xboard\nprotover 2\n'; sleep 1; printf 'new\nlevel 40 1 0\ngo\n'; sleep 3; printf 'go\n'; sleep 3; printf 'quit\n') |
  timeout 20 "$polyglot" -noini -ec "$uci" 2>&1)
moves=$(printf '%s\n' "$output" | grep -cE '^move [a-h][1-8][a-h][1-8]')
if [ "$moves" -ge 2 ]; then
  echo "1 passed, 0 failed"
else
  printf '%s\n' "$output" | tail -20
  echo "0 passed, 1 failed"
  exit 1
fi
