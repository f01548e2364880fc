#!/usr/bin/env bash
# The library's dynamic symbol table must hold exactly the functions its
# public headers declare: nothing internal leaks, nothing declared is missing.
# The interface proper is exactly 27 functions; the extension's header adds
# the functions it documents and no others.
set -euo pipefail
lib=$1
header=$2
extension=$3
declared_in() { grep -oE '^QUILLON_API [a-z0-9_]+ +\*?[A-Za-z]+\(' "$1" | sed -E 's/.* \*?([A-Za-z]+)\($/\1/' | sort; }
core=$(declared_in "$header")
extra=$(declared_in "$extension")
declared=$(printf '%s\n%s\n' "$core" "$extra" | grep . | sort)
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [ "$declared" != "$exported" ]; then
  echo "declared by the headers:"; echo "$declared"
  echo "exported by $lib:"; echo "$exported"
  diff <(echo "$declared") <(echo "$exported") || true
  exit 1
fi
# The 27, however the header changes, and an extension that names none of them again.
count=$(echo "$core" | grep -c .)
if [ "$count" -ne 27 ]; then
  echo "$count functions in $header, not 27:"; echo "$core"
  exit 1
fi
if [ -n "$(comm -12 <(echo "$core") <(echo "$extra"))" ]; then
  echo "the extension declares functions of the interface again"
  exit 1
fi
echo "$count exports and $(echo "$extra" | grep -c .) of the extension, as declared"
