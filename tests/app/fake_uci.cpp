// A UCI engine that misbehaves on purpose, for the client's tests. The first
// argument names the behaviour; the moves it answers are given, not found.
//   good MOVE [SCORE]  answers the handshake and every go with MOVE, its
//                 last info giving SCORE ("cp -1000", "mate 3") when given;
//                 MOVE may be a list "e7e5,b8c6" of the moves of its side,
//                 the one of the position's move number answered (the
//                 last one from then on)
//   silent        never says uciok
//   nosync        says uciok but never readyok
//   crash         aborts when told to go
//   hang          never answers go, nor stop
//   illegal       answers every go with a move no position allows
//   flood MOVE    prints a flood of info lines, then MOVE
//   long MOVE     prints lines far longer than any of the protocol, and garbage, then MOVE
//   quit          exits at once
//   slow          as good, but answers "uci" only after five seconds, longer
//                 than a hasty probe would wait
//   noscore MOVE  answers every go with MOVE after info lines that say
//                 "score cp" and no number
//   needflag      answers the handshake only when started with --uci after it
//   multipv [PV1 [PV2]]  offers MultiPV; every go prints PV1 (moves joined by
//                 commas, "e2e4,e7e5" unless given) as "info depth 5 multipv 1
//                 score cp 31 pv ...", and once told "setoption name MultiPV
//                 value 2" or more also PV2 ("d2d4,d7d5") as multipv 2 with
//                 cp 12; then the first move of PV1
// With KAVRIN_FAKE_LOG set, every line received is appended to that file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

void Say(const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  const std::string mode = argc > 1 ? argv[1] : "good";
  const std::string moves = argc > 2 ? argv[2] : "e2e4";
  std::vector<std::string> list;
  for (size_t from = 0; from <= moves.size();) {
    const size_t comma = std::min(moves.find(',', from), moves.size());
    list.push_back(moves.substr(from, comma - from));
    from = comma + 1;
  }
  std::string move = list.front();
  if (mode == "quit") return 3;
  if (mode == "needflag" && (argc < 3 || std::string(argv[2]) != "--uci")) return 1;
  // The lines of multipv, words joined by blanks.
  const auto words = [](std::string text) {
    std::replace(text.begin(), text.end(), ',', ' ');
    return text;
  };
  const std::string firstLine = words(argc > 2 ? argv[2] : "e2e4,e7e5");
  const std::string secondLine = words(argc > 3 ? argv[3] : "d2d4,d7d5");
  int lines = 1;
  std::FILE *log = std::getenv("KAVRIN_FAKE_LOG") ? std::fopen(std::getenv("KAVRIN_FAKE_LOG"), "a") : nullptr;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (log) {
      std::fprintf(log, "%s\n", line.c_str());
      std::fflush(log);
    }
    if (line == "quit") return 0;
    if (line == "uci" && mode == "slow") std::this_thread::sleep_for(std::chrono::seconds(5));
    if (line == "uci" && mode != "silent") {
      Say("id name Fake " + mode);
      Say("option name Hash type spin default 16 min 1 max 1024");
      Say("option name Threads type spin default 1 min 1 max 8");
      Say("option name UCI_LimitStrength type check default false");
      Say("option name UCI_Elo type spin default 1500 min 1000 max 2000");
      Say("option name Style type combo default Normal var Solid var Normal");
      if (mode == "multipv") Say("option name MultiPV type spin default 1 min 1 max 500");
      Say("uciok");
    } else if (line.rfind("position", 0) == 0) {
      size_t played = 0;
      const size_t at = line.find(" moves ");
      if (at != std::string::npos)
        for (size_t i = at + 6; i < line.size(); ++i) played += line[i] == ' ' ? 1 : 0;
      move = list[std::min(played / 2, list.size() - 1)];
    } else if (line.rfind("setoption name MultiPV value ", 0) == 0) {
      lines = std::atoi(line.c_str() + 29);
    } else if (line == "isready" && mode != "nosync") {
      Say("readyok");
    } else if (line.rfind("go", 0) == 0) {
      if (mode == "crash") std::abort();
      if (mode == "hang") continue;
      if (mode == "illegal") {
        Say("bestmove e2e5");
        continue;
      }
      if (mode == "multipv") {
        Say("info depth 5 multipv 1 score cp 31 pv " + firstLine);
        if (lines >= 2) Say("info depth 5 multipv 2 score cp 12 pv " + secondLine);
        Say("bestmove " + firstLine.substr(0, firstLine.find(' ')));
        continue;
      }
      if (mode == "noscore") {
        Say("info depth 3 score cp nodes 40 pv " + move);
        Say("bestmove " + move);
        continue;
      }
      if (mode == "flood")
        for (int i = 0; i < 200000; ++i)
          Say("info depth " + std::to_string(i % 30) + " nodes " + std::to_string(i) + " score cp 17 pv " + move);
      if (mode == "long") {
        Say(std::string(5 << 20, 'x') + " info depth 99 score mate 1");
        std::fwrite("\x01\xff\xfe garbage \0 more\n", 1, 20, stdout);
        Say("info depth 3 pv " + std::string(100000, 'a'));
        Say("info depth 4 nodes 99999999999999999999999 score cp 99999999999 pv e2e4 zzzz");
        Say("info depth 5 score mate -2 currmove g1f3 pv " + move);
      }
      Say("info depth 7 seldepth 9 multipv 1 score cp 25 nodes 1234 nps 1000 time 5 currmove " + move + " pv " + move +
          " e7e5");
      Say("info depth 7 multipv 2 score cp -50 pv d2d4 d7d5");
      if (argc > 3) Say("info depth 8 score " + std::string(argv[3]) + " pv " + move);
      Say("bestmove " + move);
    }
  }
  return 0;
}
