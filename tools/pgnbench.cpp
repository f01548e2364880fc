// kavrin-pgnbench: how soon the games of a large PGN file are listed, and how
// much memory that takes.
//
//   kavrin-pgnbench [file]     (default: kavrin-pgnbench.pgn in the temporary folder)
//
// Makes the file when it is missing: about 20 MB of games of random legal
// moves played through the engine, the same every run, with the tags of a
// real collection (players, ratings, events, dates, openings). Then runs
// itself afresh on the file, so that making it costs nothing of what is
// measured, and reads it as the program opens a file: the text read, its
// games indexed, the chooser's list built. It prints the time that takes,
// the time to read one game whole once chosen, and the peak resident memory
// (getrusage) before and after.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "GameChooser.h"
#include "GameRecords.h"
#include "Pgn.h"
#include "San.h"

namespace {

constexpr size_t FileBytes = size_t{20} << 20;

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The same numbers every run.
struct Random {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint32_t operator()(uint32_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % below);
  }
};

struct Playout {
  std::vector<std::string> san;
  std::string result;
};

// A game of random legal moves from the initial position, to its end or to
// `plies` moves.
Playout PlayRandomly(Random &random, size_t plies) {
  Playout game;
  pgn::GameReplay replay;
  replay.begin(pgn::initialPosition());
  int32_t mateIn = 0;
  uint8_t status = 0;
  while (game.san.size() < plies) {
    const std::vector<MoveRecord> legal = pgn::legalMoves();
    if (legal.empty()) break;
    const MoveRecord &move = legal[random(static_cast<uint32_t>(legal.size()))];
    MoveRecord made{};
    pgn::CheckMark mark = pgn::CheckMark::None;
    if (!replay.play(move, made, mark)) break;
    game.san.push_back(pgn::sanOf(move, legal, mark));
    status = GetChessStatus(&mateIn);
    if (status == 2 || status == 3 || status >= 6) break;
  }
  replay.finish();
  game.result = pgn::resultOfStatus(status, GetPlayer());
  // Games end in results more often than not, whatever the moves say.
  if (game.result == "*" && random(5) != 0) {
    static const char *const Results[3] = {"1-0", "0-1", "1/2-1/2"};
    game.result = Results[random(3)];
  }
  return game;
}

bool MakeFile(const std::string &path) {
  static const char *const Surnames[] = {
      "Petrov",  "Okafor",  "Lindqvist", "Moreau",  "Haddad", "Kowalski", "Nakamura", "Silva",   "O'Brien",  "Novak",
      "Ivanova", "Schmidt", "García",    "Jensen",  "Rossi",  "Kaya",     "Dubois",   "Tanaka",  "Mensah",   "Horvat",
      "Fischer", "Almeida", "Virtanen",  "Popescu", "Larsen", "Bianchi",  "Sørensen", "Kuznets", "Ferreira", "Wójcik"};
  static const char *const Names[] = {"Anna", "Boris", "Chen",  "Dara",  "Emil", "Farah", "Goran",
                                      "Hana", "Ivo",   "Jana",  "Karim", "Lena", "Milos", "Nadia",
                                      "Oleg", "Priya", "Quinn", "Rosa",  "Sven", "Tomás"};
  static const char *const Events[] = {"Spring Open", "Club Championship", "Rapid Masters", "Team League",
                                       "Autumn Cup",  "Junior Classic",    "City Blitz",    "Invitational"};
  static const char *const Sites[] = {"Riga LAT", "Porto POR", "Tampere FIN", "Graz AUT", "Lyon FRA", "Osaka JPN"};

  Random random;
  std::vector<Playout> pool;
  for (int i = 0; i < 300; ++i) pool.push_back(PlayRandomly(random, 30 + random(110)));

  std::ofstream out(path, std::ios::binary);
  size_t written = 0;
  for (size_t number = 0; written < FileBytes; ++number) {
    const Playout &playout = pool[random(static_cast<uint32_t>(pool.size()))];
    const auto player = [&] {
      return std::string(Surnames[random(std::size(Surnames))]) + ", " + Names[random(std::size(Names))];
    };
    const int year = 1990 + static_cast<int>(random(36));
    char date[16];
    std::snprintf(date, sizeof date, "%04d.%02u.%02u", year, 1 + random(12), 1 + random(28));
    char eco[8];
    std::snprintf(eco, sizeof eco, "%c%02u", static_cast<char>('A' + random(5)), random(100));
    pgn::PgnGame game;
    game.tags = {{"Event", std::string(Events[random(std::size(Events))]) + " " + std::to_string(year)},
                 {"Site", Sites[random(std::size(Sites))]},
                 {"Date", date},
                 {"Round", std::to_string(1 + random(9)) + "." + std::to_string(1 + random(20))},
                 {"White", player()},
                 {"Black", player()},
                 {"WhiteElo", std::to_string(1800 + random(900))},
                 {"BlackElo", std::to_string(1800 + random(900))},
                 {"ECO", eco},
                 {"EventDate", std::to_string(year) + ".??.??"}};
    game.san = playout.san;
    game.result = playout.result;
    const std::string text = pgn::exportPgn(game);
    out << text;
    written += text.size();
  }
  return static_cast<bool>(out);
}

int Measure(const std::string &path, int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long baseline = PeakKilobytes();

  QElapsedTimer clock;
  clock.start();
  pgn::GameText text;
  if (records::ReadTextGame(QString::fromStdString(path), text) != records::FileContent::Text ||
      text.kind != pgn::GameText::Kind::Pgn) {
    std::fprintf(stderr, "kavrin-pgnbench: %s holds no PGN games: %s\n", path.c_str(), text.error.c_str());
    return 1;
  }
  const double indexed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  TGameChooser chooser(text);
  const int rows = chooser.GameList()->model()->rowCount();
  const double listed = static_cast<double>(clock.nsecsElapsed()) / 1e6;

  clock.restart();
  const records::LoadedGame last = records::LoadGameText(text, text.games.size() - 1);
  const double loaded = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  const long peak = PeakKilobytes();

  const double megabytes = static_cast<double>(QFileInfo(QString::fromStdString(path)).size()) / (1 << 20);
  std::printf("file            %s, %.1f MB, %d games\n", path.c_str(), megabytes, rows);
  std::printf("read + indexed  %.0f ms\n", indexed);
  std::printf("chooser listed  %.0f ms from the start of the reading\n", listed);
  std::printf("last game read  %.1f ms, %zu moves%s\n", loaded, last.moves.size(), last.accepted ? "" : " (refused)");
  std::printf("peak memory     %.1f MB; %.1f MB before the reading, so %.1f MB for it (%.2f x the file)\n",
              static_cast<double>(peak) / 1024, static_cast<double>(baseline) / 1024,
              static_cast<double>(peak - baseline) / 1024, static_cast<double>(peak - baseline) / 1024 / megabytes);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && std::string(argv[1]) == "--measure") return Measure(argv[2], 1, argv);
  if (argc > 2) {
    std::fprintf(stderr, "usage: kavrin-pgnbench [file]\n");
    return 2;
  }
  const std::string path = argc == 2 ? argv[1] : QDir::temp().filePath("kavrin-pgnbench.pgn").toStdString();
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    std::printf("making %s ...\n", path.c_str());
    std::fflush(stdout);
    if (!MakeFile(path)) {
      std::fprintf(stderr, "kavrin-pgnbench: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  // A fresh process: the peak memory counts the reading alone.
  std::string self = "/proc/self/exe";
  char *const again[] = {argv[0], const_cast<char *>("--measure"), const_cast<char *>(path.c_str()), nullptr};
  execv(self.c_str(), again);
  std::perror("kavrin-pgnbench: execv");
  return 1;
}
