#!/usr/bin/env python3
"""quillon-uci under the command sequences that match runners and GUIs send
in a hurry: a stop straight after go, a go during a search, a new position
during a clock search, perft interrupted, quit during a search, and times too
large for any clock. Every run must be answered and end when told.

What must come "at once" is checked by its order (readyok before the end of
the search it came during); the waits are bounds that only matter when an
answer never comes, as the machine may be loaded or the build a sanitizer's.

usage: uci_stress.py QUILLON_UCI [ROUNDS]
"""
import os
import queue
import subprocess
import sys
import time

from uci_process import UciProcess

PATIENCE = 60.0  # seconds

MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1"


class Engine(UciProcess):
    def __init__(self, path):
        super().__init__([path])

    def expect(self, prefix, seconds=PATIENCE, before=None):
        """The first line starting with prefix, or None when none comes in time
        or a line starting with `before` comes first."""
        until = time.monotonic() + seconds
        while True:
            left = until - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                return None
            if line.startswith(prefix):
                return line
            if before is not None and line.startswith(before):
                return None

    def processor_time(self):
        """(seconds of processor time the engine has used, whether it has ended),
        from /proc: what it spends does not grow while the machine is busy."""
        try:
            with open(f"/proc/{self.process.pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            return None, True
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), fields[0] in "ZX"

    def quit(self, seconds=PATIENCE, most_processor=1.0):
        """Sends quit; True when the process ends with exit code 0, having
        spent no more than `most_processor` seconds of the processor after it
        (a search that runs on to the end of its iteration would)."""
        before, _ = self.processor_time()
        try:
            self.send("quit")
        except BrokenPipeError:
            pass
        until = time.monotonic() + seconds
        after, ended = self.processor_time()
        while not ended and time.monotonic() < until:
            time.sleep(0.01)
            after, ended = self.processor_time()
        try:
            self.process.wait(timeout=max(0.0, until - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return False
        spent_ok = before is None or after is None or after - before <= most_processor
        if not spent_ok:
            print(f"quit: {after - before:.2f} s of the processor after quit", flush=True)
        return self.process.returncode == 0 and spent_ok

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


failures = []


def check(name, ok):
    if not ok:
        failures.append(name)
        print("FAILED:", name, flush=True)


def position(engine, round_):
    # Half the runs from the start with the book, half on a searched middlegame.
    if round_ % 2:
        engine.send("setoption name OwnBook value false", "position fen " + MIDDLEGAME)
    else:
        engine.send("position startpos")


def bestmove_legal(line):
    return line is not None and line != "bestmove 0000" and len(line.split()) >= 2


def stop_at_once(engine, round_):
    position(engine, round_)
    engine.send("go infinite", "stop")
    check(f"go infinite, stop: answered (round {round_})", bestmove_legal(engine.expect("bestmove")))


def go_during_go(engine, round_):
    position(engine, round_)
    engine.send("go movetime 300", "go movetime 100")
    first = engine.expect("bestmove")
    second = engine.expect("bestmove")
    check(f"go movetime 300, go movetime 100: both answered (round {round_})",
          bestmove_legal(first) and bestmove_legal(second))


def position_during_clock(engine, round_):
    position(engine, round_)
    engine.send("go wtime 60000 btime 60000", "position startpos", "isready")
    check(f"go wtime, position: answered (round {round_})", bestmove_legal(engine.expect("bestmove")))
    check(f"go wtime, position: ready (round {round_})", engine.expect("readyok") is not None)


SEQUENCES = [stop_at_once, go_during_go, position_during_clock]


def main():
    uci = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    started = time.monotonic()

    # Each sequence in fresh processes (the race at a search's start), then
    # many times over in one process.
    for sequence in SEQUENCES:
        for round_ in range(max(1, rounds // 4)):
            engine = Engine(uci)
            sequence(engine, round_)
            check(f"{sequence.__name__}: quit (fresh run {round_})", engine.quit())
        engine = Engine(uci)
        for round_ in range(rounds):
            sequence(engine, round_)
        engine.send("isready")
        check(f"{sequence.__name__}: ready after {rounds} rounds", engine.expect("readyok") is not None)
        check(f"{sequence.__name__}: quit after {rounds} rounds", engine.quit())

    # While a search runs: isready answered during it (an infinite search
    # ends only by stop), and quit ends it.
    engine = Engine(uci)
    engine.send("setoption name OwnBook value false", "position fen " + MIDDLEGAME, "go infinite")
    check("a search under way", engine.expect("info depth") is not None)
    engine.send("isready")
    check("isready during a search", engine.expect("readyok", before="bestmove") is not None)
    check("quit during a search", engine.quit())

    # Perft gives way to stop, isready and quit, which come after it: each
    # answered before the count of the whole tree, which takes minutes.
    engine = Engine(uci)
    engine.send("perft 7")
    engine.send("isready")
    check("isready during perft", engine.expect("readyok", before="Nodes searched") is not None)
    engine.send("stop")
    check("stop ends perft", engine.expect("info string perft stopped", before="Nodes searched") is not None)
    engine.send("perft 2")
    check("perft after a stopped one", engine.expect("Nodes searched: 400") is not None)
    engine.send("perft 7")
    check("quit during perft", engine.quit())

    # Times too large or too small for any clock.
    engine = Engine(uci)
    for go in ["go winc 9223372036854775807 wtime 1000", "go movetime -9223372036854775808",
               "go movetime 9223372036854775807", "go wtime 99999999999999999999999 btime -99999999999999999999",
               "go wtime -5 winc -9223372036854775808", "go wtime 9223372036854775807 movestogo -9223372036854775808",
               "go btime 9223372036854775807 binc 9223372036854775807 wtime 9223372036854775807 "
               "winc 9223372036854775807", "go depth 9223372036854775807 movetime 50", "go depth -1 movetime 50"]:
        # The long ones are stopped; the sums were made when go was read.
        engine.send("setoption name OwnBook value false", "position fen " + MIDDLEGAME, go)
        time.sleep(0.05)
        engine.send("stop")
        check(f"answers {go}", bestmove_legal(engine.expect("bestmove")))
    check("quit after the huge numbers", engine.quit())

    elapsed = time.monotonic() - started
    print(f"{len(failures)} failures, {elapsed:.1f} s", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
