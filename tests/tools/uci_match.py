#!/usr/bin/env python3
"""Clock games of quillon-uci against another UCI engine (Debian's stockfish),
as a match runner plays them: each side's clock runs from the moment `go` is
sent until its `bestmove` arrives, and a side whose clock falls below zero
loses on time. A third engine process (stockfish's `go perft 1` and `d`)
serves as the arbiter of legal moves, mate, stalemate and repetitions.

usage: uci_match.py QUILLON_UCI GAMES BASE_MS INCREMENT_MS [OPPONENT] [MAX_PLIES]
Fails when quillon-uci loses on time, plays an illegal or null move, or hangs.
"""
import collections
import queue
import subprocess
import sys
import time

from uci_process import UciProcess


class Engine(UciProcess):
    def __init__(self, command):
        super().__init__(command, stderr=subprocess.DEVNULL)

    def until(self, prefix, seconds):
        """Lines up to the first starting with prefix; None after the time."""
        seen = []
        deadline = time.monotonic() + seconds
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            seen.append(line)
            if line.startswith(prefix):
                return seen

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=2)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


class Arbiter:
    def __init__(self, command):
        self.engine = Engine(command)
        self.engine.send("uci")
        self.engine.until("uciok", 60)

    def look(self, moves):
        """(legal moves, FEN) of the position after the moves from the start."""
        self.engine.send("position startpos moves " + " ".join(moves) if moves else "position startpos",
                         "go perft 1")
        lines = self.engine.until("Nodes searched", 60)
        legal = {line.split(":")[0] for line in lines if ":" in line and not line.startswith("Nodes")}
        self.engine.send("d")
        lines = self.engine.until("Checkers", 60)
        fen = next(line[5:] for line in lines if line.startswith("Fen: "))
        in_check = lines[-1].strip() != "Checkers:"
        return legal, fen, in_check


def play_game(players, base, increment, max_plies, arbiter, faults=(), opening=()):
    """One clock game from the moves of `opening`; players[True] is White's
    (name, engine). A side named in `faults` that loses on time, plays an
    illegal move or hangs ends the game as a fault, reported as
    (name, text); otherwise (None, text) with the result first in the text."""
    clock = {True: float(base), False: float(base)}  # True: White
    moves = list(opening)
    seen = collections.Counter()
    result, reason, worst = "*", "", float(base)
    white = len(moves) % 2 == 0
    while True:
        legal, fen, in_check = arbiter.look(moves)
        key = " ".join(fen.split()[:4])
        seen[key] += 1
        if not legal:
            result = ("0-1" if white else "1-0") if in_check else "1/2"
            reason = "checkmate" if in_check else "stalemate"
            break
        if seen[key] >= 3:
            result, reason = "1/2", "repetition"
            break
        if len(moves) >= max_plies:
            result, reason = "1/2", "ply limit"
            break
        name, engine = players[white]
        engine.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        go = f"go wtime {int(clock[True])} btime {int(clock[False])} winc {increment} binc {increment}"
        sent = time.monotonic()
        engine.send(go)
        # A bound for an engine that never answers; a late one loses on its clock.
        lines = engine.until("bestmove", max(30.0, clock[white] / 1000 + 30))
        used = (time.monotonic() - sent) * 1000
        if lines is None:
            code = engine.process.poll()
            if name in faults:
                return name, f"no answer to '{go}' after {moves} (exit code {code})", worst
            result, reason = ("0-1" if white else "1-0"), f"{name} did not answer"
            break
        move = lines[-1].split()[1] if len(lines[-1].split()) > 1 else "0000"
        clock[white] -= used
        if name in faults:
            worst = min(worst, clock[white])
        if clock[white] < 0:
            result = "0-1" if white else "1-0"
            reason = f"{name} lost on time by {-clock[white]:.1f} ms: '{go}' took {used:.1f} ms, ply {len(moves)}"
            if name in faults:
                return name, reason, worst
            break
        if move not in legal:
            if name in faults:
                return name, f"illegal move {move} after {moves} ({fen})", worst
            result, reason = ("0-1" if white else "1-0"), f"{name} played {move}"
            break
        clock[white] += increment
        moves.append(move)
        white = not white
    return None, f"{result} ({reason}, {len(moves)} plies)", worst


def play(quillon_path, opponent, quillon_white, base, increment, max_plies, arbiter):
    players = {}
    players[quillon_white] = ("quillon", Engine([quillon_path]))
    players[not quillon_white] = ("opponent", Engine(opponent))
    # The opponent's options before isready, as a match runner sends them: its
    # threads and table are made then, not in the time of its first move.
    # The bounds on the handshake only matter when an engine never answers.
    for white, (_, engine) in players.items():
        engine.send("uci")
        engine.until("uciok", 60)
        if white != quillon_white:
            engine.send("setoption name Threads value 1", "setoption name Hash value 16")
        engine.send("isready")
        engine.until("readyok", 60)
    try:
        return play_game(players, base, increment, max_plies, arbiter, faults=("quillon",))
    finally:
        for _, engine in players.values():
            engine.close()


def main():
    quillon, games, base, increment = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    opponent = [sys.argv[5]] if len(sys.argv) > 5 else ["/usr/games/stockfish"]
    max_plies = int(sys.argv[6]) if len(sys.argv) > 6 else 300
    arbiter = Arbiter(opponent)
    failures = 0
    worst = float(base)
    for game in range(games):
        loser, text, least = play(quillon, opponent, game % 2 == 0, base, increment, max_plies, arbiter)
        worst = min(worst, least)
        colour = "White" if game % 2 == 0 else "Black"
        if loser == "quillon":
            failures += 1
            print(f"FAILED: game {game + 1} (quillon {colour}): {text}", flush=True)
        else:
            print(f"game {game + 1} (quillon {colour}): {text}; least left {least:.1f} ms", flush=True)
    arbiter.engine.close()
    print(f"{games} games at {base} ms + {increment} ms: {failures} lost by quillon-uci on time or by a fault; "
          f"least time left {worst:.1f} ms", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
