"""Perft of quillon-uci against Debian's stockfish, position by position, in
one run: each FEN of the list is set up in both and counted to depth 3 (to
depth 4 where the tree is small), and every count must be the same. Where
they differ, the moves of the root whose counts differ are printed.

    perft_compare.py QUILLON_UCI STOCKFISH POSITIONS [DEEPER_BELOW]

A position whose depth-3 count is below DEEPER_BELOW (default 4000) is also
counted to depth 4. quillon-uci must set every FEN up as written: any
"info string" it says about a position is a failure."""
import queue
import sys
import time

from uci_process import UciProcess

WAIT = 120  # seconds for one count, far above what any takes


class Engine(UciProcess):
    def line(self, until):
        try:
            line = self.lines.get(timeout=max(0.0, until - time.monotonic()))
        except queue.Empty:
            return None
        return line

    def ready(self):
        self.send("isready")
        until = time.monotonic() + WAIT
        notes = []
        while (line := self.line(until)) is not None:
            if line == "readyok":
                return notes
            if line.startswith("info string"):
                notes.append(line)
        raise RuntimeError("no readyok")

    def perft(self, command):
        """The root moves' counts and the total, from "move: N" lines and the
        closing "Nodes searched: N"."""
        self.send(command)
        until = time.monotonic() + WAIT
        moves = {}
        while (line := self.line(until)) is not None:
            if line.startswith("Nodes searched:"):
                return moves, int(line.split(":")[1])
            head, _, count = line.partition(": ")
            if count.isdigit() and 4 <= len(head) <= 5:
                moves[head] = int(count)
        raise RuntimeError(f"no answer to {command}")


def main():
    quillon_path, stockfish_path, positions_path = sys.argv[1:4]
    deeper_below = int(sys.argv[4]) if len(sys.argv) > 4 else 4000
    rows = []
    with open(positions_path, encoding="utf-8") as positions:
        for text in positions:
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            fen, _, label = text.partition(";")
            rows.append((fen.strip(), label.strip()))

    quillon = Engine([quillon_path])
    stockfish = Engine([stockfish_path])
    for engine in (quillon, stockfish):
        engine.send("uci")
        engine.ready()
    started = time.monotonic()
    passed = failed = 0
    deep = 0
    nodes = 0
    for fen, label in rows:
        name = f"{label} [{fen}]"
        quillon.send(f"position fen {fen}")
        notes = quillon.ready()
        if notes:
            print(f"FAILED: {name}: {' / '.join(notes)}")
            failed += 1
            continue
        stockfish.send(f"position fen {fen}")
        stockfish.ready()
        depth = 3
        while True:
            expected, total = stockfish.perft(f"go perft {depth}")
            got, count = quillon.perft(f"perft {depth}")
            nodes += count
            if count != total or got != expected:
                print(f"FAILED: {name}: perft {depth} is {count}, stockfish says {total}")
                for move in sorted(set(got) | set(expected)):
                    if got.get(move) != expected.get(move):
                        print(f"    {move}: {got.get(move, 'missing')} (stockfish {expected.get(move, 'missing')})")
                failed += 1
                break
            if depth == 4 or total >= deeper_below:
                passed += 1
                break
            depth = 4
            deep += 1
    for engine in (quillon, stockfish):
        engine.send("quit")
        engine.process.wait(timeout=10)
    seconds = time.monotonic() - started
    print(f"{len(rows)} positions, {deep} of them also to depth 4, {nodes} leaves in {seconds:.1f} s")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
