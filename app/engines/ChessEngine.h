#pragma once

// What the window's turn logic asks of an engine, whichever engine it is: the
// game to think about, a search under a time control, the read-outs while it
// runs, the move it found, and the faults it ran into. Every call returns at
// once; results arrive as signals on the window's thread.

#include <QObject>
#include <QString>
#include <QStringList>

namespace engines {

// How long a search may run. The clocks hold the time each side has left.
struct SearchLimits {
  enum class Kind { Clock, MoveTime, Depth, Infinite };
  Kind kind = Kind::Infinite;
  qint64 whiteMs = 0, blackMs = 0;        // Clock: time left
  qint64 whiteIncMs = 0, blackIncMs = 0;  // Clock: added after each move
  int movesToGo = 0;                      // Clock: moves to the next control, 0 for the whole game
  qint64 moveTimeMs = 0;                  // MoveTime
  int depth = 0;                          // Depth, in plies

  static SearchLimits Clock(qint64 white, qint64 black, qint64 whiteInc = 0, qint64 blackInc = 0, int toGo = 0) {
    SearchLimits l;
    l.kind = Kind::Clock;
    l.whiteMs = white;
    l.blackMs = black;
    l.whiteIncMs = whiteInc;
    l.blackIncMs = blackInc;
    l.movesToGo = toGo;
    return l;
  }
  static SearchLimits MoveTime(qint64 ms) {
    SearchLimits l;
    l.kind = Kind::MoveTime;
    l.moveTimeMs = ms;
    return l;
  }
  static SearchLimits Depth(int plies) {
    SearchLimits l;
    l.kind = Kind::Depth;
    l.depth = plies;
    return l;
  }
  static SearchLimits Infinite() { return SearchLimits{}; }
};

// A principal line after the best one, as an engine offering MultiPV gives it.
struct PrincipalLine {
  int depth = 0;
  bool hasValue = false;
  int value = 0;     // as SearchInfo::value
  QStringList line;  // in coordinates
};

// The read-outs of the running (or last) search.
struct SearchInfo {
  // The most lines an engine is asked for and kept of it.
  static constexpr int MaxLines = 3;

  int depth = 0;          // iteration reached, in plies
  qint64 nodes = 0;       // positions seen
  bool hasValue = false;  // `value` holds a score of this search
  int value = 0;          // in the program's units (a pawn is 240; mates as the built-in engine gives them)
  QStringList line;       // best line, moves in coordinates ("e2e4", "e7e8q")
  QString currentMove;    // the root move being searched, in coordinates
  qint64 nps = 0;         // positions a second, when the engine says
  // The second and third lines (MultiPV 2 and 3), as far as they came.
  QList<PrincipalLine> otherLines;
  // The first line of this search whose score could not be read ("score cp"
  // without a number), as the engine sent it; empty when every one could.
  QByteArray unreadable;
};

// The strength and resources asked of an engine; 0 leaves the engine's default.
struct EngineSettings {
  bool limitStrength = false;
  int strength = 0;  // Elo where the engine offers UCI_Elo, else its Skill Level
  int threads = 0;
  int hashMb = 0;
  // Tells an engine that offers `OwnBook` to leave its book: a review wants
  // a value for every position, which a book move does not give.
  bool noBook = false;
  bool operator==(const EngineSettings &) const = default;
};

class ChessEngine : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The name shown in messages and lists.
  virtual QString name() const = 0;
  // Gets the engine going; `ready` or `failed` follows.
  virtual void start() = 0;
  virtual bool isReady() const = 0;
  // The game to think about: a set-up position as FEN (empty for the initial
  // position) and the moves played from it, in coordinates.
  virtual void setGame(const QString &fen, const QStringList &moves) = 0;
  // Starts a search of the game last set; `bestMove` ends it.
  virtual void go(const SearchLimits &limits) = 0;
  // Asks the running search for its move now; `bestMove` follows.
  virtual void stop() = 0;
  // Ends the running search without wanting its move: a `bestMove` of it may
  // still come, and the caller drops it.
  virtual void cancel() = 0;
  virtual bool isSearching() const = 0;
  virtual SearchInfo info() const = 0;

 signals:
  void ready();
  // The read-outs changed.
  void infoChanged();
  // The search ended with this move (coordinates), checked to be legal.
  void bestMove(const QString &move);
  // The engine cannot go on; the text names the engine and what happened.
  // No further signal comes from it until `start` again.
  void failed(const QString &message);
};

}  // namespace engines
