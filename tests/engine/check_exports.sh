#!/usr/bin/env bash
# The library's dynamic symbol table must hold exactly the functions its
# public header declares: nothing internal leaks, nothing declared is missing.
set -euo pipefail
lib=$1
header=$2
declared=$(grep -oE '^QUILLON_API [a-z0-9_]+ +\*?[A-Za-z]+\(' "$header" | sed -E 's/.* \*?([A-Za-z]+)\($/\1/' | sort)
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [ "$declared" != "$exported" ]; then
  echo "declared by the header:"; echo "$declared"
  echo "exported by $lib:"; echo "$exported"
  diff <(echo "$declared") <(echo "$exported") || true
  exit 1
fi
# The interface is exactly 27 functions, however the header changes.
count=$(echo "$exported" | grep -c .)
if [ "$count" -ne 27 ]; then
  echo "$count exports, not 27:"; echo "$exported"
  exit 1
fi
echo "$count exports, as declared"
