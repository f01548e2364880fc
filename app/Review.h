#pragma once

// A review of a game: every position of it analysed by an engine program of
// its own process, so that the window's game, its engine and the person's
// moves go on meanwhile, and each move judged by what it cost the mover's
// winning chances. The built-in engine reviews as quillon-uci, the same
// engine behind the same exports.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "Pgn.h"
#include "engines/ChessEngine.h"
#include "engines/UciEngine.h"

namespace review {

// An engine's value of a position, from White's side.
struct Value {
  bool known = false;
  int centipawns = 0;  // when no mate is announced
  int mate = 0;        // moves to mate: above 0 White mates, below 0 Black does; 0 none
  int checkmate = 0;   // the position is mate already: 1 White has given it, -1 Black; 0 not
  friend bool operator==(const Value &, const Value &) = default;

  static Value Centipawns(int amount) { return {true, amount, 0, 0}; }
  static Value Mate(int moves) { return {true, 0, moves, 0}; }
  static Value Checkmate(bool whiteWon) { return {true, 0, 0, whiteWon ? 1 : -1}; }
};

// The side a value says is mating or has mated: 1 White, -1 Black, 0 neither.
int MatingSide(const Value &value);

// A value of the program's units (a pawn is 240, mates as the built-in engine
// gives them) for the side to move, turned to White's side in centipawns or moves to mate.
Value FromEngineValue(int value, bool whiteToMove);

// The value of a position where the game is over by the rules (mate, which
// the winner's side takes; stalemate, fifty moves, a third repetition, no
// material to mate, all 0.00), with the positions before it since the start
// in `history`; nullopt while the game goes on there.
std::optional<Value> FinishedValue(const pgn::Position &position, const std::vector<pgn::Position> &history);

// White's chances of winning, 0 to 1: 1 / (1 + 10^(-centipawns / 400)), as
// the rating formula takes a difference of 400 points for ten to one; a mate
// is a certainty either way.
double WhiteChances(const Value &value);

// What a move cost: the mover's chances before it less those after it, with
// thresholds of a tenth, a fifth and three tenths; and mates as players mark
// them: a move that lets the opponent force mate, from a position not already
// lost, is a blunder, and one that lets a forced mate of the mover's own slip
// is a mistake at least.
enum class Mark { None, Inaccuracy, Mistake, Blunder };
Mark Classify(const Value &before, const Value &after, bool whiteMoved);
// "?!", "?", "??"; empty for none.
QString Glyph(Mark mark);
// The PGN numeric annotation glyph: 6, 2, 4; 0 for none.
int Nag(Mark mark);
// The mark of a NAG read from a file (6, 2 or 4), None for any other.
Mark MarkOfNag(int nag);

// "0.31", "-1.20", "#3", "#-2": the `[%eval ...]` text of a value, in pawns from White's side;
// a mate on the board is "#+0" when White gave it, "#-0" when Black did.
QString EvalText(const Value &value);
// Reads EvalText back (and the forms files hold: "+0.31", "#+3", "-0.0"); nullopt for anything else.
std::optional<Value> ParseEvalText(const QString &text);

// One position of the game as the engine saw it: its value, and its best move
// and line in coordinates (empty once the game is over there).
struct PositionReview {
  Value value;
  QString bestMove;
  QStringList line;
};

// Each side's count of marks and its average loss of value per move, in
// centipawns (mates counted at ±10 pawns).
struct SideSummary {
  int inaccuracies = 0, mistakes = 0, blunders = 0;
  double averageLoss = 0;
};
// `values` holds one value per position (moves + 1), White's moves first
// when `whiteFirst`.
SideSummary Summarize(const std::vector<Value> &values, bool whiteFirst, bool white);

// A review as a saved game carries it, as real files do: each move's value
// after it as "[%eval 0.31]" in a comment, its mark as a NAG, and, where the
// engine preferred another move, its line in SAN as a variation. The value of
// the start goes into `startComment`, written before the first move. `review`
// holds one entry a position of `moves` from `start` (or more); a move past
// its end gets no note.
std::vector<pgn::PgnGame::MoveNote> NotesOf(const pgn::Position &start, const std::vector<MoveRecord> &moves,
                                            const std::vector<PositionReview> &review, std::string &startComment);
// The review a game read from a file carries: one entry a position when the
// file gives the values ([%eval] after the moves, the start's in a comment
// before the first, which may be missing), the better move from each
// variation that names a legal one; empty when no move has a value.
std::vector<PositionReview> ReviewOfNotes(const pgn::Position &start, const std::vector<MoveRecord> &moves,
                                          const std::string &startEval,
                                          const std::vector<pgn::PgnEntry::MoveNote> &notes);

class GameReviewer : public QObject {
  Q_OBJECT
 public:
  explicit GameReviewer(QObject *parent = nullptr);
  ~GameReviewer() override;

  // Analyses the position after each prefix of `moves` (coordinates) from
  // `fen` (empty for the initial position), the start included, for
  // `msPerPosition` each; a position where the game is over takes its value
  // from the rules, with no engine asked. A review already running is given up first.
  void start(const engines::EngineEntry &engine, const engines::EngineSettings &settings, const QString &fen,
             const QStringList &moves, int msPerPosition);
  // Gives the review up: no further signal comes, and the engine process goes.
  void cancel();
  bool running() const { return m_engine != nullptr; }
  // The positions analysed so far, in order.
  const std::vector<PositionReview> &results() const { return m_results; }

 signals:
  void progress(int done, int total);
  void finished();
  // The review stopped short: the engine could not go on, or sent a value
  // that cannot be read; the text says so and names the engine.
  void failed(const QString &message);

 private:
  void next();
  // The rules' value of the position after `done` moves, when the game is over there.
  std::optional<Value> settledValue(int done) const;
  void found(const QString &move);
  // Gives the review up and tells why.
  void fail(const QString &message);

  std::unique_ptr<engines::UciEngine> m_engine;
  QString m_fen;
  QStringList m_moves;
  // The positions of the game, as far as its moves are legal.
  std::vector<pgn::Position> m_positions;
  bool m_whiteStarts = true;
  int m_ms = 300;
  std::vector<PositionReview> m_results;
};

// The program the built-in engine reviews as: quillon-uci beside the running
// program (installed or in the build folder), or on the PATH; empty when none is found.
QString QuillonUciProgram();

}  // namespace review
