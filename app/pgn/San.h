#pragma once

// Standard algebraic notation (SAN): written for the engine's moves, with the
// disambiguation taken from the engine's legal moves, and read back tolerantly
// into the engine's move. The move list keeps the engine's own notation
// (MoveToStr); SAN is for game records.

#include <string>
#include <string_view>
#include <vector>

#include "Fen.h"
#include "SetUp.h"
#include "quillon.h"

namespace pgn {

/// The legal moves of the engine's game position, in generation order, as
/// GetValidMoves gives them (special kind and extra squares filled in).
/// No engine search may be running.
std::vector<MoveRecord> legalMoves();

/// What a move does to the other king, for the suffix of its SAN.
enum class CheckMark { None, Check, Mate };

/// The mark for the engine's GetChessStatus result right after a move. Sets
/// `known` to false when that status does not tell whether the side to move
/// is in check: a draw count, a resignation offer or a mate announcement is
/// reported in place of a plain check.
CheckMark checkMarkOfStatus(uint8_t status, bool &known);

/// What tells `move` (one of `legal`) from another piece of its kind that
/// could reach the same square: its file if that is enough, else its rank,
/// else both ("b", "1", "h4"); empty when no other piece could, and for pawns
/// and castling, whose notation needs none.
std::string disambiguation(const MoveRecord &move, const std::vector<MoveRecord> &legal);

/// The SAN of `move`, one of `legal` (the legal moves of the position before
/// it, from legalMoves()): piece letter, the file or rank or square needed to
/// tell it from another piece of its kind reaching the same square, "x" for a
/// capture, the square, "=Q" for a promotion, "O-O" and "O-O-O" for castling,
/// then "+" or "#" as `mark` says.
std::string sanOf(const MoveRecord &move, const std::vector<MoveRecord> &legal, CheckMark mark);

/// Finds the move that SAN text names among `legal`. Tolerant of what real
/// files hold: "O-O" and "0-0", "e8=Q" and "e8Q", check and mate signs,
/// annotation glyphs ("!", "?!"), "e.p.", ":" or "-" between squares, and the
/// coordinate forms "e2e4" and "e7e8q". Returns true and sets `move` to the
/// engine's record of it, or returns false with the reason in `error` ("no
/// legal move matches it", "it matches more than one legal move", ...).
bool resolveSan(std::string_view text, const std::vector<MoveRecord> &legal, MoveRecord &move, std::string &error);

/// Whether a token has the shape of a move in one of the forms resolveSan()
/// reads (not whether it is legal anywhere). Lets a reader tell a game from
/// other text without the engine.
bool looksLikeMove(std::string_view text);

/// A game played into the engine move by move, knowing each move's check mark
/// and the position after it. Where the engine's status hides whether a move
/// gives check, the replay asks SetBoard, which may cost the engine its
/// history; finish() then puts the whole game back.
class GameReplay {
 public:
  /// Sets `start` up in the engine (setUpPosition) and returns its result.
  SetUpResult begin(const Position &start);
  /// Plays `move`, one of legalMoves() now, and returns the engine's record
  /// of it (GetLastMove), or false when the engine refuses it.
  bool play(const MoveRecord &move, MoveRecord &made, CheckMark &mark);
  /// Leaves the engine exactly as after playing every move from the start.
  void finish();
  /// The position reached, counters included.
  const Position &position() const { return m_position; }

 private:
  Position m_start;
  Position m_position;
  std::vector<MoveRecord> m_played;
  bool m_historyLost = false;
};

/// Replays a game in the engine from `start` (setUpPosition) and returns the
/// SAN of each move, check and mate signs included. `moves` are engine records
/// of legal moves in order (GetLastMove); the replay stops at the first move
/// the engine refuses, so the result then has fewer entries than `moves`.
/// Leaves the engine at the end of the moves replayed, with the search state
/// of a fresh game (no search may be running).
std::vector<std::string> sanOfGame(const Position &start, const std::vector<MoveRecord> &moves);

}  // namespace pgn
