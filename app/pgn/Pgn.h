#pragma once

// Games in Portable Game Notation. Export writes the standard's export
// format; import reads what real files hold, in two steps: without the engine
// a text is split into games, either whole (scanPgn(): tags, the main line's
// move texts, the result) or as an index a chooser lists (readGameText(),
// indexPgn()); loadPgn() then plays one game into the engine, resolving each
// move against the engine's legal moves.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Fen.h"
#include "San.h"
#include "SetUp.h"
#include "quillon.h"

namespace pgn {

struct Tag {
  std::string name;
  std::string value;
};

/// A game to export.
struct PgnGame {
  /// The Seven Tag Roster is written first and in its order, with "?" (and
  /// "????.??.??" for the date) for a missing one; the rest follow sorted by
  /// name, or in the order given when `othersInOrder`. Result, SetUp and FEN
  /// given here are ignored: they come from `result` and `start`.
  std::vector<Tag> tags;
  bool othersInOrder = false;
  Position start = initialPosition();
  std::vector<std::string> san;  ///< the moves, from sanOf() or sanOfGame()
  std::string result = "*";      ///< "1-0", "0-1", "1/2-1/2" or "*"
  /// What follows a move, where anything does: its NAG (0 for none), a
  /// comment's text ("[%eval 0.31]"), and a variation, the line that could
  /// have been played instead, in SAN with its move numbers ("4... Nf6 5. d4").
  struct MoveNote {
    int nag = 0;
    std::string comment;
    std::string variation;
  };
  /// None, or one for each of `san`.
  std::vector<MoveNote> notes;
  /// A comment before the first move ("[%eval 0.20]", the start's value); "" for none.
  std::string startComment;
};

/// The export-format text of the game: tag pairs (with `SetUp` "1" and `FEN`
/// when `start` is not the initial position), a blank line, the moves with
/// their numbers in lines of at most 79 characters, the result token, and a
/// blank line after it.
std::string exportPgn(const PgnGame &game);
/// The tag pairs exportPgn() writes for the game, in its order, their values
/// not yet escaped.
std::vector<Tag> exportedTags(const PgnGame &game);

/// The result token for the engine's GetChessStatus after the last move, with
/// `sideToMove` the side then to move: mate and stalemate end the game, and so
/// do the draws the program declares (fifty moves, repetition, no material);
/// "*" for anything else.
std::string resultOfStatus(uint8_t status, uint8_t sideToMove);

/// A game as a text holds it, before its moves are resolved.
struct PgnEntry {
  std::vector<Tag> tags;           ///< every tag pair, in the text's order
  std::vector<std::string> moves;  ///< the main line's move texts, as written
  std::string result = "*";        ///< the termination token; "*" when there is none
  /// What is wrong with the game's text that the reader mended, in
  /// sentences ("The comment opened at line 3 is not closed; ..."); "" for
  /// nothing. loadPgn() starts its message with it.
  std::string note;
  /// What the text says of a move after it: the value of a `[%eval ...]`
  /// command in a comment ("0.31", "#-3", as written), the first NAG of a
  /// move's assessment (1 to 6, also from a glyph written on the move, "??"
  /// as 4), and the moves of the first variation, the line the annotator
  /// would have played instead (move texts as written, at most
  /// MaxAlternativeMoves).
  struct MoveNote {
    std::string eval;
    int nag = 0;
    std::vector<std::string> alternative;
    /// The mover's time left after the move, from a `[%clk 0:04:58]`
    /// command in a comment (hours, minutes, seconds, tenths and so on), in
    /// ms; -1 for none.
    int64_t clock = -1;
  };
  static constexpr size_t MaxAlternativeMoves = 32;
  /// One note for each of `moves`, or none at all when the text says nothing of any.
  std::vector<MoveNote> notes;
  /// The `[%eval ...]` of a comment before the first move: the start's value.
  std::string startEval;
  /// The value of the first tag of that name, "" when there is none.
  std::string tag(std::string_view name) const;
  /// The number of moves as a game list shows it: a move of White and the
  /// reply of Black count as one, a lone last move as one too.
  size_t moveCount() const { return (moves.size() + 1) / 2; }
};

/// The time of a `[%clk ...]` command in a comment, in ms: "0:04:58",
/// "1:02:05.3", "4:58"; -1 when the comment has none or it is no time (a
/// field out of its range, more than 999 hours).
int64_t clockOfComment(std::string_view comment);
/// The command for a time left in ms: "[%clk 0:04:58]", with tenths where
/// the time has them ("[%clk 0:00:09.4]").
std::string clockCommand(int64_t milliseconds);

/// Splits a text into its games. Reads tag pairs, "{}" and ";" comments,
/// "%" escape lines, NAGs ("$1"), annotation glyphs, variations in
/// parentheses (skipped, also nested; a comment or variation left open ends
/// at the next tag section, with a note), move numbers ("12." and "12..."),
/// result tokens, a byte-order mark, CR and LF line ends, and games that
/// follow each other without a blank line. For a text known to hold PGN: a
/// game is a tag section, or moves, or a result token, and every token of
/// its movetext is taken for a move (loadPgn() says which one is not); words
/// before the first move of a game without tags are taken for prose around
/// it and skipped. An empty list means the text holds no game.
std::vector<PgnEntry> scanPgn(std::string_view text);

/// Where a piece of a text lies in it.
struct TextSpan {
  size_t at = 0;
  size_t size = 0;
};

/// A game of a text as a list of games shows it, before its moves are read:
/// where it lies, the tags the list shows, its result and its length. A
/// few dozen bytes a game, whatever its text holds.
struct PgnIndexEntry {
  TextSpan text;                  ///< the game, from its first tag or move to its result
  TextSpan white, black, date;    ///< those tags' values as written; empty when missing
  std::string_view result = "*";  ///< the termination token, a literal
  size_t plies = 0;               ///< the main line's moves
  std::string note;               ///< as PgnEntry::note
  /// As PgnEntry::moveCount().
  size_t moveCount() const { return (plies + 1) / 2; }
};

/// Told how far a reader has come: `done` bytes of `total`.
using Progress = std::function<void(size_t done, size_t total)>;

/// The games of a text of unknown origin, as readGameText() finds them,
/// without their moves: one pass that keeps no move text, reporting its
/// progress every megabyte or so when asked to.
std::vector<PgnIndexEntry> indexPgn(std::string_view text, const Progress &progress = {});

/// What an opened file or a pasted text holds.
struct GameText {
  enum class Kind { None, Fen, Pgn };
  Kind kind = Kind::None;
  Position position;                  ///< Kind::Fen
  std::string_view text;              ///< Kind::Pgn: the text, which `games` index
  std::shared_ptr<const void> owner;  ///< keeps the bytes of `text`
  std::vector<PgnIndexEntry> games;   ///< Kind::Pgn, at least one
  std::string error;                  ///< Kind::None: why the text holds no game
  /// A tag value the index keeps, its escapes undone.
  std::string value(TextSpan span) const;
  /// Game `index` read whole (its tags, moves and note), from `text`.
  PgnEntry game(size_t index) const;
};

/// Tells a FEN from PGN by the content: a first non-blank line shaped like a
/// placement (eight ranks separated by "/") is read as a FEN, and its faults
/// reported as such; anything else is scanned as PGN. Bytes of value 0 make
/// the text binary (an old ".chs" file, say), which holds no game here.
///
/// A text from anywhere (the clipboard, any file) holds a game only where it
/// looks like one, unlike scanPgn(): a tag pair is [Name "value"] at the
/// start of a line (or after another pair on it), and a game without tags
/// starts with "1." or with a move at the start of a line, has two moves or
/// more unless numbered, and holds nothing but movetext. A word that is not
/// a move makes such a "game" prose ("12.Nf3 was my mistake"), skipped like
/// the words around it; a result alone ("the score was 1-0") is no game.
///
/// The games are indexed (indexPgn()) and each read whole only when asked
/// for (GameText::game()), from the text, which the result keeps: through
/// `owner` when given (something that holds `text`'s bytes, so that a large
/// file is not held twice), else as a copy of its own.
GameText readGameText(std::string_view text, const Progress &progress = {}, std::shared_ptr<const void> owner = {});

/// What loadPgn() did.
struct PgnLoad {
  /// False: the game could not start (a bad FEN tag, or a position the engine
  /// refuses); the engine keeps the game it had and `message` says why.
  bool accepted = false;
  Position start;                 ///< the position the game starts from
  SetUpResult setUp;              ///< how the engine took `start`
  std::vector<MoveRecord> moves;  ///< the engine's records of the moves played
  std::vector<std::string> san;   ///< their SAN, check signs included
  /// True when every move of the entry was played.
  bool complete = false;
  /// Why the game stops early; "" when there is nothing to say. Several
  /// sentences in one text.
  std::string message;
};

/// Plays `entry` into the engine: its start position (the FEN tag when there
/// is one, else the initial position) through setUpPosition(), then each move
/// as resolveSan() finds it among the engine's legal moves. The first move that
/// does not resolve ends the game there, with the moves before it played and
/// a message naming it. No engine search may be running.
PgnLoad loadPgn(const PgnEntry &entry);

}  // namespace pgn
