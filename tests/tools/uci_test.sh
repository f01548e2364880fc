#!/usr/bin/env bash
# A scripted session with quillon-uci through pipes, as a GUI would hold it.
set -uo pipefail
uci=$1
bench=$2
failures=0
passes=0

start() {
  coproc ENGINE { "$uci"; }
  engine_pid=$ENGINE_PID  # bash forgets ENGINE_PID as soon as the program ends
}
send() { printf '%s\n' "$*" >&"${ENGINE[1]}"; }
# The waits below are bounds that only matter when an answer never comes: the
# machine may be loaded, the build a sanitizer's. What must come at once is
# checked by its order instead (readyok before the end of a search).
patience=60
# expect PATTERN [SECONDS]: reads lines until one matches; the lines read are in $seen.
expect() {
  local pattern=$1 wait=${2:-$patience} line
  seen=""
  while IFS= read -r -t "$wait" line <&"${ENGINE[0]}"; do
    seen+="$line"$'\n'
    [[ $line =~ $pattern ]] && return 0
  done
  return 1
}
check() {  # check NAME PATTERN [SECONDS]
  if expect "$2" "${3:-$patience}"; then
    echo "ok: $1"; passes=$((passes + 1))
  else
    echo "FAILED: $1 (wanted /$2/, saw:)"; printf '%s' "$seen" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}
# no_line NAME PATTERN: nothing matching arrives before the answer to an
# isready sent now, which the program gives while it searches.
no_line() {
  send isready
  if ! expect '^readyok$'; then
    echo "FAILED: $1 (no readyok)"; failures=$((failures + 1))
  elif [[ $seen =~ $2 ]]; then
    echo "FAILED: $1 (unexpected: ${BASH_REMATCH[0]})"; failures=$((failures + 1))
  else
    echo "ok: $1"; passes=$((passes + 1))
  fi
}
# null_move NAME [held]: the next answer is the null move, without a search;
# the reason comes with it, or (held) was read while the answer waited.
null_move() {
  local answer
  expect '^bestmove'
  answer=${seen%$'\n'}
  answer=${answer##*$'\n'}
  if [[ $answer == "bestmove 0000" && $seen != *"info depth"* && (-n ${2:-} || $seen == *"info string"*) ]]; then
    echo "ok: $1"; passes=$((passes + 1))
  else
    echo "FAILED: $1 (wanted a reason and bestmove 0000, saw:)"; printf '%s' "$seen" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

start
send uci
check "identifies itself" '^id name Quillon '
check "offers OwnBook" '^option name OwnBook type check default true$'
check "offers a limited strength" '^option name UCI_LimitStrength type check default false$'
check "offers the levels" '^option name Skill Level type spin default 10 min 1 max 10$'
check "offers the levels' seed" '^option name Seed type spin default 0 min 0 max 2147483647$'
check "handshake ends" '^uciok$'
send isready
check "ready" '^readyok$'

# Garbage never stops it.
send "blah blah"
send "go wtime abc btime"
send "position fen not a position"
send "position"
send "setoption name"
send "position startpos moves e2e5"
check "reports an illegal move" '^info string illegal move e2e5'
send ""
send isready
check "still ready after garbage" '^readyok$'

send "position startpos"
send "go depth 3"
check "book move from the start" '^bestmove (e2e4|d2d4|g1f3|c2c4|f2f4)$'

send "setoption name OwnBook value false"
send "position startpos"
send "go depth 4"
check "searches with the book off" '^info depth 4 score cp -?[0-9]+ nodes [0-9]+ nps [0-9]+ time [0-9]+ pv '
check "answers the search" '^bestmove [a-h][1-8][a-h][1-8]$'

# Level 1: one ply, whatever depth is asked; the same seed the same move,
# other seeds other moves now and then; back at full strength without the limit.
send "setoption name UCI_LimitStrength value true"
send "setoption name Skill Level value 1"
level_move() {  # level_move SEED: the level's answer after 1. e4 e5 in $reply
  send "setoption name Seed value $1"
  send "position startpos moves e2e4 e7e5"
  send "go depth 6"
  expect '^bestmove '
  reply=${seen##*bestmove }
  reply=${reply%$'\n'}
}
level_move 7
first=$reply
if [[ $first =~ ^[a-h][1-8][a-h][1-8]$ && $seen == *"info depth 1 "* && $seen != *"info depth 2 "* ]]; then
  echo "ok: level 1 searches one ply"; passes=$((passes + 1))
else
  echo "FAILED: level 1 searches one ply (saw:)"; printf '%s' "$seen" | sed 's/^/    /'; failures=$((failures + 1))
fi
level_move 7
if [ "$reply" = "$first" ]; then echo "ok: the same seed, the same move"; passes=$((passes + 1)); else
  echo "FAILED: seed 7 gave $first, then $reply"; failures=$((failures + 1)); fi
replies=$first
for seed in 1 2 3 4 5 6 8 9 10 11 12 13; do level_move $seed; replies+=" $reply"; done
if [ "$(tr ' ' '\n' <<<"$replies" | sort -u | wc -l)" -gt 1 ]; then echo "ok: seeds show in the moves"; passes=$((passes + 1)); else
  echo "FAILED: thirteen seeds, one move: $replies"; failures=$((failures + 1)); fi
send "setoption name UCI_LimitStrength value false"
send "setoption name Seed value 0"
send "position startpos moves e2e4 e7e5"
send "go depth 4"
check "full strength again without the limit" '^info depth 4 '
check "answers at full strength" '^bestmove [a-h][1-8][a-h][1-8]$'

send "position startpos moves e2e4 d7d5 e4e5 f7f5 e5f6 e7e6 f6g7 g8e7 g7h8q e7g6 g1f3 b8c6 f1e2 c8d7 e1g1"
send "go movetime 300"
check "castling, en passant and promotion replayed" '^bestmove [a-h][1-8][a-h][1-8]'
[[ $seen == *"illegal"* ]] && { echo "FAILED: the game was refused"; failures=$((failures + 1)); }

send "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
send "go depth 5"
check "sees the mate" '^info depth [0-9]+ score mate 1 .* pv a1a8'
check "plays the mate" '^bestmove a1a8$'

send "position fen k7/7p/1K6/8/8/8/8/6R1 b - - 0 1"
send "go depth 4"
check "sees itself mated" 'score mate -1 '
check "answers anyway" '^bestmove '

send "position startpos moves e2e4 e7e5"
send "go wtime 1000 btime 1000 winc 100 binc 100"
check "plays within a fast clock" '^bestmove '
# Its own account of the time it took: within the second it had.
if [[ $seen =~ time\ ([0-9]+)\ [^$'\n']*$'\n'bestmove ]] && ((BASH_REMATCH[1] < 1000)); then
  echo "ok: its search took less than its clock"; passes=$((passes + 1))
else
  echo "FAILED: its search took its clock or more (saw:)"; printf '%s' "$seen" | sed 's/^/    /'
  failures=$((failures + 1))
fi

send "position fen r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1"
send "go infinite"
no_line "infinite waits for stop" 'bestmove'
send stop
check "stop answers" '^bestmove [a-h][1-8][a-h][1-8]'

# A FEN is played by its own castling and en passant fields.
send "position fen 8/1Q6/8/2k5/3Pp3/2K3B1/8/8 b - d3 0 1"
send "go depth 3"
check "the only move, en passant, from the FEN's field" '^bestmove e4d3$'
send "position fen r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"
send "perft 1"
check "no castling with the field -" '^Nodes searched: 24$'
[[ $seen == *"e1g1"* || $seen == *"e1c1"* ]] && { echo "FAILED: castled without the right"; failures=$((failures + 1)); }
send "position fen r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1"
send "perft 1"
check "castling long only, from the field" '^e1c1: 1$'
check "and no short castling" '^Nodes searched: 25$'
[[ $seen == *"e1g1"* ]] && { echo "FAILED: castled short without the right"; failures=$((failures + 1)); }
# No short history of moves reaches this one (no black piece can lose a tempo).
send "position fen r3k2r/p6p/8/8/8/8/P6P/R3K2R w kq - 0 1"
send "perft 1"
check "rights no move could have taken, set all the same" '^Nodes searched: 14$'
[[ $seen == *"info string"* || $seen == *"e1g1"* || $seen == *"e1c1"* ]] &&
  { echo "FAILED: the position was not set up exactly"; failures=$((failures + 1)); }

# A position it refuses is no game to play: every go is answered with the
# null move and no search, until a position it takes comes. A GUI scores any
# real move of another position as illegal.
refused=(
  "castling right without its rook|position fen r3k2r/8/8/8/8/8/8/R3K3 w KQ - 0 1 moves e1e2"
  "en passant without the pawn|position fen 4k3/8/8/8/8/8/8/4K3 b - e3 0 1"
  "X-FEN castling letters|position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"
  "side not to move in check|position fen 4k3/8/8/8/8/8/8/4RK2 w - - 0 1"
  "move number over 999999|position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1000000"
  "words after the FEN|position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra moves e1e2"
  "check from three pieces|position fen 4r2k/8/8/8/1b6/5n2/8/4K3 w - - 0 1"
  "neither startpos nor fen|position moves e2e4"
  "fen without a FEN|position fen"
  "an illegal move last|position startpos moves e2e4 e7e5 e1e3"
  "an illegal move amid the list|position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f8 d2d3"
)
for row in "${refused[@]}"; do
  send "${row#*|}"
  send "go depth 3"
  null_move "refused, ${row%%|*}"
done
send "position fen 4k3/8/8/8/8/8/8/4RK2 w - - 0 1"
send "go infinite"
no_line "refused, infinite waits for stop" 'bestmove'
send stop
null_move "refused, stop answers the infinite go" held
send "go ponder wtime 1000 btime 1000"
no_line "refused, ponder waits" 'bestmove'
send ponderhit
null_move "refused, ponderhit answers the ponder" held
send "go wtime 1000 btime 1000"
null_move "refused until a new position"
send "perft 2"
check "refused, nothing to count" '^Nodes searched: 0$'
send "position startpos moves e2e4"
send "go depth 3"
check "a position taken after a refused one is played" '^bestmove [a-h][1-8][a-h][1-8]$'
reply=${BASH_REMATCH[0]#bestmove }
send "perft 1"
check "with a legal move of Black" "^$reply: 1$"

send "position startpos"
send "perft 3"
check "perft" '^Nodes searched: 8902$'

send "bench 3"
check "bench" '^Nodes searched: [0-9]+$' 300
uci_nodes=${BASH_REMATCH[0]##* }
tool_nodes=$("$bench" 3 | sed -n 's/^nodes //p')
if [ "$uci_nodes" = "$tool_nodes" ]; then echo "ok: bench signature $uci_nodes"; passes=$((passes + 1)); else
  echo "FAILED: bench signature: uci $uci_nodes, tool $tool_nodes"; failures=$((failures + 1)); fi

send quit
wait "$engine_pid" 2>/dev/null || true
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
