#pragma once

// Which engine thinks for the window: the built-in one, reached through its
// exports on the window's search thread, or a UCI program chosen in the
// Engine dialog. For the program the seat holds the process, turns the game
// and the time control into what the protocol asks, the engine's info into the
// window's read-out texts, and its score into the game status's mate
// announcement and resignation offer. When the program fails, the seat goes
// back to the built-in engine and says what happened.

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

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

  // True while a UCI program thinks for the window instead of the built-in engine.
  bool External() const { return m_engine != nullptr; }
  // The name of the engine in charge, for game records and messages.
  QString Name() const;
  engines::UciEngine *Engine() const { return m_engine.get(); }

  // A search of the game `start` + `moves` (engine records, legal in turn);
  // `moved` follows once the program gives its move. A program not yet
  // started is started first.
  void Go(const pgn::Position &start, const std::vector<MoveRecord> &moves, const engines::SearchLimits &limits);
  // The running search is to give its move now.
  void Stop();
  // The running search is no longer wanted: its move, when it comes, is dropped.
  void Cancel();
  // A search asked for and not yet answered or cancelled.
  bool Searching() const { return m_wanted; }

  // The limits of a search for the side to move under the time control.
  static engines::SearchLimits LimitsOf(const TConfig &config, const TChessTimer &white, const TChessTimer &black,
                                        int32_t allowance);

  // The read-outs of the search, in the window's texts.
  int32_t Nodes() const;
  bool HasValue() const { return Info().hasValue; }
  int32_t Value() const { return Info().value; }
  // The best line in the program's notation, as much of it as fits `limit` characters.
  QString LineText(int limit) const;
  // "5:Nf3": the depth and the root move being searched; empty before any.
  QString CurrentText() const;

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
  }
  // Replaces the built-in engine's mate announcement and resignation offer
  // in `status` by those of the program's last score.
  void AdjustStatus(uint8_t &status, int32_t &mateIn) const;

 signals:
  // The search ended with this legal move (coordinates; empty when the
  // position has none).
  void moved(const QString &move);
  // The program failed and the built-in engine is in charge again; the text
  // names the program and what happened.
  void failed(const QString &message);

 private:
  void Launch();
  void Ready();
  void BestMove(const QString &move);
  void Failed(const QString &message);
  // The program's info of the search last asked for; empty before it speaks.
  engines::SearchInfo Info() const;

  engines::EngineChoice m_choice;
  engines::EngineEntry m_entry;
  std::unique_ptr<engines::UciEngine> m_engine;
  bool m_wanted = false;     // a search is asked for
  bool m_goWaiting = false;  // asked for before the program was ready
  bool m_infoFresh = false;  // the program's info is of the search last asked for
  engines::SearchLimits m_limits;
  pgn::Position m_root;  // the position searched
  int m_rootMoves = 0;   // its legal moves
  int m_moveValue = 0;   // the score of the move found last
  bool m_moveHasValue = false;
  int m_moveRootMoves = 0;
  bool m_scoreValid = false;  // `m_score` is that of the last move played
  int m_score = 0;
  int m_scoreRootMoves = 0;
};
