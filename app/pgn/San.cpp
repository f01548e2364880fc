#include "San.h"

#include <algorithm>

namespace pgn {

namespace {

constexpr std::string_view PieceLetters = " KQRBNP";

// The piece that moves: a promotion record names the new piece.
uint8_t moverOf(const MoveRecord &move) { return move.special == 3 ? uint8_t{QUILLON_PAWN} : move.piece; }

bool sameMove(const MoveRecord &a, const MoveRecord &b) {
  return a.fromFile == b.fromFile && a.fromRank == b.fromRank && a.toFile == b.toFile && a.toRank == b.toRank &&
         (a.special != 3 || a.piece == b.piece);
}

char fileLetter(uint8_t file) { return static_cast<char>('a' + file - 1); }
char rankDigit(uint8_t rank) { return static_cast<char>('0' + rank); }

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

uint8_t pieceOfLetter(char c) {
  const size_t code = PieceLetters.find(c);
  return code == std::string_view::npos || code == 0 ? uint8_t{0} : static_cast<uint8_t>(code);
}

// What a SAN text says, once its decorations are stripped.
struct SanParts {
  bool castling = false;
  bool longCastling = false;
  uint8_t piece = 0;      // 0: not given
  uint8_t promotion = 0;  // 0: none
  uint8_t fromFile = 0, fromRank = 0, toFile = 0, toRank = 0;
  bool squares = false;  // from-square and to-square both given (coordinate form)
};

bool splitSan(std::string_view text, SanParts &parts) {
  // No move is this long, whatever signs follow it; a huge token is not copied.
  if (text.size() > 32) return false;
  std::string s(text);
  // Trailing signs and glyphs: "+", "#", "!", "?", and an "e.p." note.
  for (;;) {
    if (!s.empty() && std::string_view("+#!?").find(s.back()) != std::string_view::npos) {
      s.pop_back();
    } else if (s.size() > 4 && s.compare(s.size() - 4, 4, "e.p.") == 0) {
      s.erase(s.size() - 4);
    } else {
      break;
    }
  }
  if (s.empty() || s.size() > 16) return false;

  // Castling with letter O, digit 0 or small o.
  std::string castle;
  for (const char c : s) castle += c == '0' || c == 'o' ? 'O' : c;
  if (castle == "O-O" || castle == "O-O-O") {
    parts.castling = true;
    parts.longCastling = castle.size() == 5;
    return true;
  }

  // A promotion at the end: "=Q", "Q", or "q" in the coordinate form.
  if (s.size() >= 3) {
    const char last = s.back();
    const char upper = last >= 'a' && last <= 'z' ? static_cast<char>(last - 'a' + 'A') : last;
    const char before = s[s.size() - 2];
    if (std::string_view("QRBN").find(upper) != std::string_view::npos && (before == '=' || isRank(before))) {
      parts.promotion = pieceOfLetter(upper);
      s.pop_back();
      if (s.back() == '=') s.pop_back();
    }
  }

  size_t i = 0;
  if (pieceOfLetter(s[0]) != 0) {
    parts.piece = pieceOfLetter(s[0]);
    i = 1;
  }
  std::string rest;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == 'x' || c == ':' || c == '-') continue;
    if (!isFile(c) && !isRank(c)) return false;
    rest += c;
  }
  // The to-square comes last; before it at most a file, a rank or both.
  if (rest.size() < 2 || rest.size() > 4) return false;
  const size_t to = rest.size() - 2;
  if (!isFile(rest[to]) || !isRank(rest[to + 1])) return false;
  parts.toFile = static_cast<uint8_t>(rest[to] - 'a' + 1);
  parts.toRank = static_cast<uint8_t>(rest[to + 1] - '0');
  if (rest.size() == 3) {
    if (isFile(rest[0]))
      parts.fromFile = static_cast<uint8_t>(rest[0] - 'a' + 1);
    else
      parts.fromRank = static_cast<uint8_t>(rest[0] - '0');
  } else if (rest.size() == 4) {
    if (!isFile(rest[0]) || !isRank(rest[1])) return false;
    parts.fromFile = static_cast<uint8_t>(rest[0] - 'a' + 1);
    parts.fromRank = static_cast<uint8_t>(rest[1] - '0');
    parts.squares = true;
  }
  return true;
}

}  // namespace

std::vector<MoveRecord> legalMoves() {
  // More moves than any position has, so the list is never cut short.
  constexpr int32_t Room = 255;
  std::vector<MoveRecord> moves(Room + 1);
  MoveRecord pattern{};
  GetValidMoves(&pattern, moves.data(), Room);
  const auto end = std::find_if(moves.begin(), moves.end(), [](const MoveRecord &m) { return m.piece == 0; });
  moves.erase(end, moves.end());
  return moves;
}

CheckMark checkMarkOfStatus(uint8_t status, bool &known) {
  known = true;
  switch (status) {
    case 1:
      return CheckMark::Check;
    case 2:
      return CheckMark::Mate;
    case 0:
    case 3:
      return CheckMark::None;
    default:
      known = false;
      return CheckMark::None;
  }
}

std::string disambiguation(const MoveRecord &move, const std::vector<MoveRecord> &legal) {
  const uint8_t piece = moverOf(move);
  if (piece == QUILLON_PAWN || move.special == 2) return {};
  // Another piece of the kind reaching the same square: name the file if
  // that tells them apart, else the rank, else both.
  bool rival = false, sameFile = false, sameRank = false;
  for (const MoveRecord &other : legal) {
    if (moverOf(other) != piece || other.special == 2 || other.toFile != move.toFile || other.toRank != move.toRank ||
        (other.fromFile == move.fromFile && other.fromRank == move.fromRank))
      continue;
    rival = true;
    sameFile |= other.fromFile == move.fromFile;
    sameRank |= other.fromRank == move.fromRank;
  }
  std::string text;
  if (rival && (!sameFile || sameRank)) text += fileLetter(move.fromFile);
  if (rival && sameFile) text += rankDigit(move.fromRank);
  return text;
}

std::string sanOf(const MoveRecord &move, const std::vector<MoveRecord> &legal, CheckMark mark) {
  std::string text;
  const uint8_t piece = moverOf(move);
  if (move.special == 2) {
    text = move.toFile < move.fromFile ? "O-O-O" : "O-O";
  } else if (piece == QUILLON_PAWN) {
    if (move.capture) text += {fileLetter(move.fromFile), 'x'};
    text += {fileLetter(move.toFile), rankDigit(move.toRank)};
    if (move.special == 3 && move.piece < PieceLetters.size()) text += {'=', PieceLetters[move.piece]};
  } else {
    if (piece < PieceLetters.size()) text += PieceLetters[piece];
    text += disambiguation(move, legal);
    if (move.capture) text += 'x';
    text += {fileLetter(move.toFile), rankDigit(move.toRank)};
  }
  if (mark == CheckMark::Check) text += '+';
  if (mark == CheckMark::Mate) text += '#';
  return text;
}

bool resolveSan(std::string_view text, const std::vector<MoveRecord> &legal, MoveRecord &move, std::string &error) {
  SanParts parts;
  if (!splitSan(text, parts)) {
    error = "it is not a move";
    return false;
  }
  std::vector<const MoveRecord *> matches;
  for (const MoveRecord &candidate : legal) {
    if (parts.castling) {
      if (candidate.special == 2 && (candidate.toFile < candidate.fromFile) == parts.longCastling)
        matches.push_back(&candidate);
      continue;
    }
    if (candidate.toFile != parts.toFile || candidate.toRank != parts.toRank) continue;
    if (parts.fromFile && candidate.fromFile != parts.fromFile) continue;
    if (parts.fromRank && candidate.fromRank != parts.fromRank) continue;
    // Without a letter a move is a pawn's, unless both squares are given
    // ("e2e4", "g1f3"), which name the piece by where it stands.
    const uint8_t piece = moverOf(candidate);
    if (parts.piece ? piece != parts.piece : !parts.squares && piece != QUILLON_PAWN) continue;
    if (candidate.special == 3 ? candidate.piece != parts.promotion : parts.promotion != 0) continue;
    matches.push_back(&candidate);
  }
  if (matches.size() == 1) {
    move = *matches.front();
    return true;
  }
  if (matches.empty()) {
    const bool promotes = std::any_of(legal.begin(), legal.end(), [&](const MoveRecord &m) {
      return m.special == 3 && m.toFile == parts.toFile && m.toRank == parts.toRank;
    });
    error =
        promotes && parts.promotion == 0 ? "it does not say which piece the pawn becomes" : "no legal move matches it";
  } else {
    error = "it matches more than one legal move";
  }
  return false;
}

bool looksLikeMove(std::string_view text) {
  SanParts parts;
  return splitSan(text, parts);
}

SetUpResult GameReplay::begin(const Position &start) {
  m_start = m_position = start;
  m_played.clear();
  m_historyLost = false;
  return setUpPosition(start);
}

bool GameReplay::play(const MoveRecord &move, MoveRecord &made, CheckMark &mark) {
  if (SubmitMove(&move) != QUILLON_OK) return false;
  GetLastMove(&made);
  m_played.push_back(made);
  m_position = positionAfter(m_position, made);
  int32_t mateIn = 0;
  bool known = true;
  mark = checkMarkOfStatus(GetChessStatus(&mateIn), known);
  if (known) return true;

  // SetBoard refuses a position whose side to move could take the other
  // king, and then changes nothing. Accepted, it has replaced the game: the
  // position goes back in with its own castling and en passant, which is all
  // the moves that follow need, and finish() restores the rest.
  Board board{};
  GetBoard(board.data());
  if (SetBoard(GetPlayer() ^ 1, board.data()) == QUILLON_ATTACKS_KING) {
    mark = CheckMark::Check;
    return true;
  }
  m_historyLost = true;
  if (!setUpPosition(m_position).accepted) finish();
  return true;
}

void GameReplay::finish() {
  if (!m_historyLost) return;
  setUpPosition(m_start);
  for (const MoveRecord &move : m_played) SubmitMove(&move);
  m_historyLost = false;
}

std::vector<std::string> sanOfGame(const Position &start, const std::vector<MoveRecord> &moves) {
  std::vector<std::string> texts;
  GameReplay replay;
  if (!replay.begin(start).accepted) return texts;
  for (const MoveRecord &wanted : moves) {
    const std::vector<MoveRecord> legal = legalMoves();
    const auto found =
        std::find_if(legal.begin(), legal.end(), [&](const MoveRecord &m) { return sameMove(m, wanted); });
    MoveRecord made{};
    CheckMark mark = CheckMark::None;
    if (found == legal.end() || !replay.play(*found, made, mark)) break;
    texts.push_back(sanOf(*found, legal, mark));
  }
  replay.finish();
  return texts;
}

}  // namespace pgn
