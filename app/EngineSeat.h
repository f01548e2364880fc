#pragma once

// Which engine thinks for the game: the built-in one (its exports on the one
// search thread) or a UCI program chosen in the Engine dialog, each behind the
// ChessEngine interface. The seat turns the game and the time control into
// what the engine is told, its read-outs into the window's texts, and plays
// the move it found into the game: the built-in engine's with ForceMove (or,
// when a limited level chose another move than its line's first, as a
// person's), a program's as a person's. A program's score stands in for the built-in
// engine's mate announcement and resignation offer. When the program fails,
// the seat goes back to the built-in engine and says what happened.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "ChessTimer.h"
#include "Fen.h"
#include "engines/EngineList.h"
#include "quillon.h"

struct TConfig;
class TChessTimer;

class TEngineSeat : public QObject {
  Q_OBJECT
 public:
  explicit TEngineSeat(QObject *parent = nullptr);
  ~TEngineSeat() override;

  // The choice as kept between runs; the chosen program is started only when
  // it is first asked to think.
  const engines::EngineChoice &Choice() const { return m_choice; }
  // `entry` is the chosen program's (empty name for the built-in engine).
  void SetChoice(const engines::EngineChoice &choice, const engines::EngineEntry &entry);
  // Finds the entry of a kept choice among the user's engines and the installed ones.
  static engines::EngineEntry EntryOf(const engines::EngineChoice &choice);
  // The chosen program's entry; an empty name for the built-in engine.
  const engines::EngineEntry &Entry() const { return m_entry; }

  // True while a UCI program thinks instead of the built-in engine.
  bool External() const { return m_uci != nullptr; }
  // The name of the engine in charge, for game records and messages.
  QString Name() const;

  // A search of the game `start` + `moves` (engine records, legal in turn);
  // `searchEnded` follows once the engine has its move. A program not yet
  // started is started first. Only a search for the engine's move in play
  // (`play`) is held to the built-in engine's level; an analysis, a hint or
  // a move forced by Space searches at full strength.
  void Go(const pgn::Position &start, const std::vector<MoveRecord> &moves, const engines::SearchLimits &limits,
          bool play = false);
  // The running search is to give its move now.
  void Stop();
  // The running search is no longer wanted: its move, when it comes, is
  // dropped. The built-in engine's thread has ended when this returns.
  void Cancel();
  // A search asked for and not yet answered or cancelled.
  bool Searching() const { return m_wanted; }
  // The built-in engine's search thread runs: the library's side to move is
  // the search's, not the game's.
  bool EngineBusy() const { return !External() && m_engine->isSearching(); }

  // Plays the move of a search that ended (`found`: the legal move it gave)
  // into the game; true once a move was made.
  bool PlayMove(bool found, const MoveRecord &move);
  // Plays the move a search without deadline found earlier, `side` to move;
  // true once a move was made.
  bool PlayFound(const MoveRecord &move, uint8_t side);

  // The seed of the built-in engine's other moves at a limited level: 0 (as
  // the program starts) draws a new one for every game from a counter and
  // the clock; any other number is every game's seed from now on, so that a
  // test or a replay gets the same moves for the same moves of the person.
  // A game is new when it starts from another position than the last one
  // searched, or stands at its first move or before it and is not the game
  // of the last search.
  static void SetLevelSeed(uint64_t seed);
  // The seed of the game last searched.
  uint64_t GameSeed() const { return m_seed; }

  // The limits of a search for the side to move under the time control;
  // clocks that count down send the time left and the increment, with the
  // moves each side has made. `timeLeft`, when given, is each side's time
  // left as the game shows it (a game read with its clock comments), in
  // place of what the moves made give.
  static engines::SearchLimits LimitsOf(const TConfig &config, const TChessTimer &white, const TChessTimer &black,
                                        int32_t allowance, const TClockOptions &clocks = {}, int whiteMoves = 0,
                                        int blackMoves = 0, const int64_t *timeLeft = nullptr);

  // The read-outs of the search, in the window's texts.
  struct Readout {
    int32_t nodes = 0;  // negative: a book move
    bool hasValue = false;
    int32_t value = 0;
    QString line;     // the best line in the program's notation
    QString current;  // "5:Nf3": the depth and the root move being searched; empty before any
  };
  // The best line takes as much of it as fits `limit` characters.
  Readout ReadoutOf(int limit) const;

  // What the analysis panel shows of the search, the running one or the last:
  // its lines in SAN with move numbers, written from the position searched
  // without the engine (whose game is the search's while it runs), and the
  // values for the side to move there.
  struct AnalysisLine {
    bool hasValue = false;
    int32_t value = 0;
    QString san;
  };
  struct Analysis {
    uint8_t side = QUILLON_WHITE;  // to move in the position searched
    int depth = 0;
    int64_t nodes = 0;          // negative: a book move
    int64_t nps = 0;            // 0 when not known
    QList<AnalysisLine> lines;  // the best first; empty before the search has one
  };
  Analysis AnalysisOf(int maxMoves = 16) const;
  // The lines a search is to give (1 to 3): more than one only for a program
  // that offers MultiPV, told before its next search.
  void SetLines(int lines);
  bool OffersLines() const;

  // Whether the line of the search that ended begins with `move`: its
  // read-outs then tell of the move played and what follows it. Not while the
  // built-in engine searches.
  bool LineBeginsWith(const MoveRecord &move) const;

  // The engine record of a legal move of the game position given in coordinates.
  static bool LegalRecord(const QString &coordinates, MoveRecord &record);

  // The score of the program's last move counts for the game status from now
  // on, as the built-in engine's does once its move is played.
  void MovePlayed();
  // A new position or a take-back: neither the read-outs nor the score of an
  // earlier search count.
  void Forget() {
    m_scoreValid = false;
    m_infoFresh = false;
    m_lastValueValid = false;
  }
  // Whether the engine, playing `side`, takes a draw offered now: when its
  // last search found it half a pawn or more down, or when it cannot mate.
  bool AcceptsDraw(uint8_t side) const;
  // Replaces the built-in engine's mate announcement and resignation offer
  // in `status` by those of the program's last score.
  void AdjustStatus(uint8_t &status, int32_t &mateIn) const;
  // Half a pawn, in the engine's values (256 a pawn).
  static constexpr int32_t DrawAcceptValue = -128;

 signals:
  // The search ended with a legal move (`found`) or without one.
  void searchEnded(bool found, const MoveRecord &move);
  // The program failed and the built-in engine is in charge again; the text
  // names the program and what happened.
  void failed(const QString &message);

 private:
  void Attach(std::unique_ptr<engines::ChessEngine> engine);
  void Ready();
  void BestMove(const QString &move);
  void Failed(const QString &message);
  // The program's info of the search last asked for; empty before it speaks.
  engines::SearchInfo Info() const;
  int32_t ProgramNodes() const;
  QString ProgramLine(int limit) const;
  QString ProgramCurrent() const;

  engines::EngineChoice m_choice;
  engines::EngineEntry m_entry;
  std::unique_ptr<engines::ChessEngine> m_engine;
  engines::UciEngine *m_uci = nullptr;  // m_engine, when it is a program
  bool m_wanted = false;                // a search is asked for
  bool m_goWaiting = false;             // asked for before the program was ready
  bool m_infoFresh = false;             // the program's info is of the search last asked for
  engines::SearchLimits m_limits;
  pgn::Position m_root;  // the position searched
  int m_rootMoves = 0;   // its legal moves
  int m_moveValue = 0;   // the score of the move found last
  bool m_moveHasValue = false;
  int m_moveRootMoves = 0;
  // The game of the last search of the built-in engine, and its seed.
  bool m_seeded = false;
  pgn::Position m_seedStart;
  std::vector<MoveRecord> m_seedMoves;
  uint64_t m_seed = 0;
  bool m_scoreValid = false;  // `m_score` is that of the last move played
  // The value of the engine's last search for its move, from its side, for
  // either kind of engine.
  bool m_lastValueValid = false;
  int32_t m_lastValue = 0;
  int m_score = 0;
  int m_scoreRootMoves = 0;
  int m_lines = 1;
  // How long the last search ran, for the positions a second.
  QElapsedTimer m_searchClock;
  bool m_clockRunning = false;
  qint64 m_searchMs = 0;
  void StopSearchClock();
};
