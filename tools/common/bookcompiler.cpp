#include "bookcompiler.h"

#include <memory>
#include <sstream>

#include "book.h"
#include "history.h"
#include "movegen.h"
#include "moves.h"
#include "quillon.h"
#include "state.h"

namespace quillon::book {

namespace {

constexpr int MaxPlies = 42;
constexpr int MaxIndex = 62;  // 63 is the marker

struct Node {
  std::string text;
  bool knownOnly = false;
  int index = -1;
  int firstLine = 0;
  std::vector<std::unique_ptr<Node>> children;
};

struct Failure {
  std::string message;
};

int Square(const std::string &text, size_t at) {
  const char file = text[at];
  const char rank = text[at + 1];
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
  return (rank - '1') * 16 + (file - 'a');
}

void GenerateAtGamePosition() {
  ++Game.Ply;
  GenerateMoves();
  --Game.Ply;
}

// The position of `text` in the move list of the position on the board, or
// -1 with the reason it is not a legal move there.
int IndexOf(const std::string &text, std::string &why) {
  if (text.size() < 4 || text.size() > 5 || Square(text, 0) < 0 || Square(text, 2) < 0) {
    why = "not a coordinate move";
    return -1;
  }
  const int from = Square(text, 0);
  const int to = Square(text, 2);
  uint8_t promotion = 0;
  if (text.size() == 5) {
    const size_t piece = std::string("qrbn").find(text[4]);
    if (piece == std::string::npos) {
      why = "unknown promotion piece";
      return -1;
    }
    promotion = static_cast<uint8_t>(KindPromoteQueen + piece);
  }
  GenerateAtGamePosition();
  for (int i = 1; i <= Game.MoveCount; ++i) {
    const MoveWord &move = Game.MoveList[i];
    if (move.from != from || move.to != to) continue;
    const bool isPromotion = move.kind >= KindPromoteQueen && move.kind <= KindPromoteKnight;
    if (isPromotion != (promotion != 0) || (isPromotion && move.kind != promotion)) continue;
    if (LeavesKingInCheck(move)) {
      why = "illegal move (leaves the king in check)";
      return -1;
    }
    return i - 1;
  }
  why = "illegal move";
  return -1;
}

void PlayGameMove(const MoveWord &move) {
  Game.History(0) = move;
  GameMakeMove(move);
  ShiftHistory();
}

// One line of the file into the tree; a message when it breaks a rule.
std::string AddLine(const std::string &line, int number, Node &root) {
  std::istringstream words(line);
  std::string word;
  if (!(words >> word) || word[0] == '#') return {};
  NewGame();
  Node *node = &root;
  int plies = 0;
  do {
    if (++plies > MaxPlies) return "line longer than " + std::to_string(MaxPlies) + " plies";
    const bool knownOnly = word[0] == '?';
    const std::string text = knownOnly ? word.substr(1) : word;
    std::string why;
    const int index = IndexOf(text, why);
    if (index < 0) return why + ": " + text + " (ply " + std::to_string(plies) + ")";
    if (index > MaxIndex)
      return "move " + text + " has index " + std::to_string(index) + ", above " + std::to_string(MaxIndex);

    Node *child = nullptr;
    for (const auto &existing : node->children)
      if (existing->text == text) child = existing.get();
    if (child) {
      if (child->knownOnly != knownOnly)
        return "reply " + text + " is " + (knownOnly ? "known only" : "a candidate") + " here but not on line " +
               std::to_string(child->firstLine);
    } else {
      // Candidates come before known-only replies in every list of replies.
      if (node->children.empty() && knownOnly) return "reply " + text + " is known only but listed first";
      if (!knownOnly && !node->children.empty() && node->children.back()->knownOnly)
        return "candidate " + text + " listed after a known-only reply";
      auto made = std::make_unique<Node>();
      made->text = text;
      made->knownOnly = knownOnly;
      made->index = index;
      made->firstLine = number;
      child = made.get();
      node->children.push_back(std::move(made));
    }
    GenerateAtGamePosition();
    PlayGameMove(Game.MoveList[index + 1]);
    node = child;
  } while (words >> word);
  return {};
}

// Preorder: in each list the candidates, the marker when known-only replies
// follow, then the known-only replies.
void Write(const Node &node, std::vector<uint8_t> &bytes) {
  const auto &children = node.children;
  for (size_t i = 0; i < children.size(); ++i) {
    const Node &child = *children[i];
    if (child.knownOnly && i > 0 && !children[i - 1]->knownOnly) bytes.push_back(BookMarker);
    uint8_t byte = static_cast<uint8_t>(child.index);
    if (!child.children.empty()) byte |= BookHasChildren;
    if (i + 1 == children.size()) byte |= BookLastSibling;
    bytes.push_back(byte);
    Write(child, bytes);
  }
}

}  // namespace

bool Compile(std::istream &lines, std::vector<uint8_t> &bytes, std::string &error) {
  Node root;
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string problem = AddLine(line, number, root);
    if (!problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  bytes.assign(1, 0xFF);
  Write(root, bytes);
  if (bytes.size() > static_cast<size_t>(BookSize)) {
    error = "the book needs " + std::to_string(bytes.size()) + " bytes, more than " + std::to_string(BookSize);
    return false;
  }
  bytes.resize(BookSize, 0);
  return true;
}

std::string AsResourceSource(const std::vector<uint8_t> &bytes) {
  std::ostringstream out;
  out << "// Generated by bookc from the opening lines; do not edit.\n"
      << "#include \"resources.h\"\n\nnamespace quillon {\n\nnamespace {\n\n"
      << "const uint8_t OpeningMoves[" << bytes.size() << "] = {\n";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << static_cast<int>(bytes[i]) << (i + 1 < bytes.size() ? "," : "");
    if (i % 24 == 23) out << "\n";
  }
  out << "};\n\n}  // namespace\n\n"
      << "const ModuleResource ModuleResources[1] = {{\"OPENINGLIB\", \"OPENINGMOVES\", OpeningMoves, " << bytes.size()
      << "}};\nconst int ModuleResourceCount = 1;\n\n}  // namespace quillon\n";
  return out.str();
}

}  // namespace quillon::book
