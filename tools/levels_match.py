#!/usr/bin/env python3
"""The strength levels of quillon-uci, measured: each level against the one
below it, and against Debian's stockfish held to UCI_Elo 1350 and against
fairymax (an xboard engine, driven here directly), in clock games from a set
of varied openings, each opening played with both colours. Prints the score
of every pairing with its 95 % error margin and the Elo difference it means.

usage: levels_match.py [--uci build/release/quillon-uci] [--games 40]
                       [--base 1000] [--inc 100] [--pairings neighbours,stockfish,fairymax]
                       [--levels 1-10]
Run it with `nice -n 19` on a shared machine.
"""
import argparse
import math
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from uci_match import Arbiter, Engine, play_game  # noqa: E402

STOCKFISH = "/usr/games/stockfish"
FAIRYMAX = "/usr/games/fairymax"

# Short lines of the common openings, so that games between the same two
# players differ; each is played once with either colour.
OPENINGS = [
    "e2e4 e7e5 g1f3 b8c6 f1b5", "e2e4 e7e5 g1f3 b8c6 f1c4", "e2e4 c7c5 g1f3 d7d6", "e2e4 c7c5 b1c3 b8c6",
    "e2e4 e7e6 d2d4 d7d5", "e2e4 c7c6 d2d4 d7d5", "e2e4 d7d5 e4d5 d8d5", "e2e4 g8f6 e4e5 f6d5",
    "d2d4 d7d5 c2c4 e7e6", "d2d4 d7d5 c2c4 c7c6", "d2d4 g8f6 c2c4 g7g6", "d2d4 g8f6 c2c4 e7e6 g1f3 b7b6",
    "d2d4 f7f5 g2g3 g8f6", "c2c4 e7e5 b1c3 g8f6", "c2c4 c7c5 g1f3 b8c6", "g1f3 d7d5 g2g3 g8f6",
    "e2e4 e7e5 f2f4 e5f4", "d2d4 g8f6 c2c4 c7c5 d4d5", "e2e4 d7d6 d2d4 g8f6 b1c3", "b2b3 e7e5 c1b2 b8c6",
]


def quillon(path, level):
    """A player for `level` of quillon-uci, its book left out for the openings' sake."""
    engine = Engine([path])
    engine.send("uci")
    engine.until("uciok", 10)
    engine.send("setoption name OwnBook value false")
    if level < 10:
        engine.send("setoption name UCI_LimitStrength value true", f"setoption name Skill Level value {level}")
    return engine


def stockfish():
    engine = Engine([STOCKFISH])
    engine.send("uci")
    engine.until("uciok", 10)
    engine.send("setoption name Threads value 1", "setoption name Hash value 16",
                "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1350")
    return engine


class Xboard(Engine):
    """An xboard engine behind the few UCI words the match loop uses: the
    position it is told is fed to it as moves in force mode, and `go` becomes
    its clock and a go."""

    def __init__(self, command, base, increment):
        super().__init__(command)
        self.told = []
        self.wanted = []
        self.base, self.increment = base, increment
        Engine.send(self, "xboard", "protover 2")
        self.until("feature done=1", 10)

    def send(self, *commands):
        for command in commands:
            words = command.split()
            if words[:1] == ["ucinewgame"]:
                seconds = self.base // 1000
                Engine.send(self, "new", "force", "easy", "nopost",
                            f"level 0 {seconds // 60}:{seconds % 60:02d} {self.increment / 1000:g}")
                self.told = []
            elif words[:1] == ["isready"]:
                Engine.send(self, "ping 1")
            elif words[:1] == ["position"]:
                self.wanted = words[3:] if len(words) > 3 else []
            elif words[:1] == ["go"]:
                if self.wanted[:len(self.told)] != self.told:
                    Engine.send(self, "new", "force")
                    self.told = []
                Engine.send(self, "force", *self.wanted[len(self.told):])
                clock = dict(zip(words[1::2], words[2::2]))
                mine, theirs = ("wtime", "btime") if len(self.wanted) % 2 == 0 else ("btime", "wtime")
                Engine.send(self, f"time {int(clock[mine]) // 10}", f"otim {int(clock[theirs]) // 10}", "go")
            elif words[:1] == ["quit"]:
                Engine.send(self, "quit")

    def until(self, prefix, seconds):
        if prefix == "bestmove":
            lines = super().until("move ", seconds)
            if lines is None:
                return None
            move = lines[-1].split()[1]
            self.told = self.wanted + [move]
            return lines[:-1] + [f"bestmove {move}"]
        if prefix == "readyok":
            return super().until("pong", seconds)
        return super().until(prefix, seconds)


def score_line(name, points, games):
    """Score, 95 % margin and the Elo difference, from the game points."""
    n = len(points)
    if n == 0:
        return f"{name:<28} no games"
    mean = sum(points) / n
    spread = math.sqrt(sum((p - mean) ** 2 for p in points) / n)
    margin = 1.96 * spread / math.sqrt(n)
    elo = "inf" if mean >= 1 else "-inf" if mean <= 0 else f"{-400 * math.log10(1 / mean - 1):+.0f}"
    return f"{name:<28} {sum(points):5.1f}/{n:<3} {100 * mean:5.1f} % +- {100 * margin:4.1f} %   Elo {elo:>5}"


def match(name, first, second, games, base, increment, arbiter, max_plies):
    """`first` and `second` make fresh players; the points are first's."""
    players = (first(), second())
    points = []
    flags = [0, 0]
    try:
        for game in range(games):
            opening = OPENINGS[(game // 2) % len(OPENINGS)].split()
            first_white = game % 2 == 0
            for engine in players:
                engine.send("ucinewgame", "isready")
                engine.until("readyok", 10)
            sides = {first_white: ("first", players[0]), not first_white: ("second", players[1])}
            # A loss on time counts as a loss, as in any match: on a busy
            # machine it is a fact of the clock, not of the level.
            _, text, _ = play_game(sides, base, increment, max_plies, arbiter, opening=opening)
            if " played " in text or "did not answer" in text:
                print(f"FAULT: {name} game {game + 1}: {text}", flush=True)
            if "lost on time" in text:
                flags[0 if text.split()[1] == "(first" else 1] += 1
            result = text.split()[0]
            white_points = {"1-0": 1.0, "0-1": 0.0}.get(result, 0.5)
            points.append(white_points if first_white else 1 - white_points)
            print(f"  {name} game {game + 1}: first plays {'White' if first_white else 'Black'}: {text}", flush=True)
    finally:
        for engine in players:
            engine.close()
    return points, flags


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--uci", default="build/release/quillon-uci")
    parser.add_argument("--games", type=int, default=40)
    parser.add_argument("--base", type=int, default=1000, help="ms per side per game")
    parser.add_argument("--inc", type=int, default=100, help="ms added per move")
    parser.add_argument("--pairings", default="neighbours,stockfish,fairymax")
    parser.add_argument("--levels", default="1-10", help="a range such as 1-10 or 8-10")
    parser.add_argument("--max-plies", type=int, default=300)
    args = parser.parse_args()
    low, _, high = args.levels.partition("-")
    levels = range(int(low), int(high or low) + 1)
    wanted = args.pairings.split(",")
    arbiter = Arbiter([STOCKFISH])
    table = []
    started = time.monotonic()

    def run(name, first, second):
        points, flags = match(name, first, second, args.games, args.base, args.inc, arbiter, args.max_plies)
        table.append(score_line(name, points, args.games) + f"   lost on time {flags[0]}:{flags[1]}")
        print(table[-1], flush=True)

    for level in levels:
        make = lambda level=level: quillon(args.uci, level)  # noqa: E731
        if "neighbours" in wanted and level > 1:
            run(f"level {level} vs level {level - 1}", make, lambda level=level: quillon(args.uci, level - 1))
        if "stockfish" in wanted:
            run(f"level {level} vs stockfish 1350", make, stockfish)
        if "fairymax" in wanted and os.access(FAIRYMAX, os.X_OK):
            run(f"level {level} vs fairymax", make, lambda: Xboard([FAIRYMAX], args.base, args.inc))
    arbiter.engine.close()
    print(f"\n{args.games} games a pairing at {args.base} ms + {args.inc} ms, "
          f"{(time.monotonic() - started) / 60:.1f} minutes; score of the first named, 95 % margin:")
    for line in table:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
