#!/usr/bin/env bash
# The bench signature recorded in the README must be what the search gives:
# a change to the search shows up here, and an intended one updates the README.
set -uo pipefail
bench=$1
readme=$2
recorded=$(sed -n 's/^| depth 5 | \([0-9,]*\) |.*/\1/p' "$readme" | tr -d ,)
measured=$("$bench" 5 | sed -n 's/^nodes //p')
if [ -n "$recorded" ] && [ "$recorded" = "$measured" ]; then
  echo "bench signature $measured"
  echo "1 passed, 0 failed"
else
  echo "bench gives ${measured:-nothing}, the README records ${recorded:-nothing}"
  echo "0 passed, 1 failed"
  exit 1
fi
