#!/usr/bin/env python3
"""quillon-uci under the command sequences that match runners and GUIs send
in a hurry: a stop straight after go, a go during a search, a new position
during a clock search, perft interrupted, quit during a search, and times too
large for any clock. Every run must be answered and end when told.

usage: uci_stress.py QUILLON_UCI [ROUNDS]
"""
import os
import queue
import subprocess
import sys
import threading
import time

MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1"


class Engine:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, *commands):
        for command in commands:
            self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def expect(self, prefix, seconds=3.0):
        """The first line starting with prefix, or None when none comes in time."""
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

    def quit(self, seconds=1.0):
        """Sends quit; True when the process ends within the time."""
        started = time.monotonic()
        try:
            self.send("quit")
        except BrokenPipeError:
            pass
        try:
            self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return False
        return time.monotonic() - started <= seconds and self.process.returncode == 0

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

    # While a search runs: isready at once, and quit within a second.
    engine = Engine(uci)
    engine.send("setoption name OwnBook value false", "position fen " + MIDDLEGAME, "go infinite")
    time.sleep(0.2)
    asked = time.monotonic()
    engine.send("isready")
    check("isready during a search", engine.expect("readyok", 0.5) is not None and time.monotonic() - asked < 0.5)
    check("quit during a search", engine.quit())

    # Perft gives way to stop, isready and quit.
    engine = Engine(uci)
    engine.send("perft 6")
    time.sleep(0.2)
    engine.send("isready")
    check("isready during perft", engine.expect("readyok", 0.5) is not None)
    engine.send("stop")
    check("stop ends perft", engine.expect("info string perft stopped", 1.0) is not None)
    engine.send("perft 2")
    check("perft after a stopped one", engine.expect("Nodes searched: 400", 5.0) is not None)
    engine.send("perft 6")
    time.sleep(0.2)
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
        check(f"answers {go}", bestmove_legal(engine.expect("bestmove", 5.0)))
    check("quit after the huge numbers", engine.quit())

    elapsed = time.monotonic() - started
    print(f"{len(failures)} failures, {elapsed:.1f} s", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
