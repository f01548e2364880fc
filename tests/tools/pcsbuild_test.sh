#!/usr/bin/env bash
# The piece-set builder as a person runs it: a set is made, an existing file
# is replaced only when asked, and a full disk leaves the old file whole.
set -uo pipefail
build=$1 images=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0 passed=0
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $name"; failed=$((failed + 1)); fi
}
same() { cmp -s "$1" "$2"; }

"$build" "$dir/Set.pcs" "$images" 2>"$dir/err"
check "a new set is made" [ $? -eq 0 -a -s "$dir/Set.pcs" -a ! -s "$dir/err" ]
cp "$dir/Set.pcs" "$dir/made"

printf 'my own set' >"$dir/Mine.pcs"
cp "$dir/Mine.pcs" "$dir/old"
"$build" "$dir/Mine.pcs" "$images" 2>"$dir/err"
check "a used name is refused" [ $? -ne 0 ]
check "the refusal says why" grep -q "Mine.pcs already exists (--force replaces it)" "$dir/err"
check "the file of that name is untouched" same "$dir/Mine.pcs" "$dir/old"

# A file size limit stands in for a full disk; the builder is told of it by
# the write failing, not by a signal.
(trap '' XFSZ; ulimit -f 1; exec "$build" --force "$dir/Mine.pcs" "$images") 2>"$dir/err"
check "a full disk fails the build" [ $? -ne 0 ]
check "the failure says why" grep -q "cannot write $dir/Mine.pcs: File too large" "$dir/err"
check "the old file stays whole" same "$dir/Mine.pcs" "$dir/old"

"$build" --force "$dir/Mine.pcs" "$images" 2>"$dir/err"
check "--force replaces it" same "$dir/Mine.pcs" "$dir/made"
check "no temporary file is left" [ "$(ls "$dir" | grep -c pcs)" -eq 2 ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
