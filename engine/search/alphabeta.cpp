// SearchNode and TryMove: the node routine and the trial of one move.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "evaluation.h"
#include "history.h"
#include "movegen.h"
#include "moves.h"
#include "score.h"
#include "search.h"
#include "status.h"

namespace quillon {

SearchState Search;
// Here rather than beside Think, so that a second compilation of the driver
// (the tests' probe) shares the one deadline the node counter reads.
SearchDeadline Deadline{};

void CheckDeadline() {
  if (std::chrono::steady_clock::now() >= Deadline.at) Readouts.AbortFlag.store(1);
}

namespace {

MoveWord &Candidate() { return Game.CandidateMove; }

void SwapSides() {
  const uint8_t side = Game.SideToMove;
  Game.SideToMove = Game.Opponent;
  Game.Opponent = side;
}

int16_t Truncate(int32_t value) { return static_cast<int16_t>(value); }

bool IsOfficerOf(int square, uint8_t colour) {
  if (!OnBoard(square)) return false;
  const BoardCell &cell = Game.Cell(square);
  return cell.colour == colour && cell.piece >= Queen && cell.piece <= Knight;
}
bool HoldsPawnOf(int square, uint8_t colour) {
  if (!OnBoard(square)) return false;
  const BoardCell &cell = Game.Cell(square);
  return cell.piece == Pawn && cell.colour == colour;
}

// Would the move leave the mover's king attacked? King moves and en passant
// get the full test; everything else only needs the pin test along one ray.
bool IsLegal(const MoveWord &move) {
  const uint8_t side = Game.SideToMove;
  const int king = Game.PieceList[side][0].square;
  if (move.kind == King || move.kind == KindEnPassant) return !LeavesKingInCheck(move);
  const AttackEntry &ray = Attack(move.from - king);
  if (ray.step == 0 || Attack(move.to - king).step == ray.step) return true;
  int square = king + ray.step;
  while (Game.Cell(square).piece == Empty) square += ray.step;
  if (square != move.from) return true;
  square += ray.step;
  while (OnBoard(square) && Game.Cell(square).piece == Empty) square += ray.step;
  if (!OnBoard(square)) return true;
  const BoardCell &cell = Game.Cell(square);
  const bool slider = cell.piece == Queen || cell.piece == Rook || cell.piece == Bishop;
  return !(slider && cell.colour == Game.Opponent && (ray.mask & PieceBits[cell.piece]));
}

void RaiseBest(NodeRecord &node, int16_t score) {
  if (score > node.Best) node.Best = score;
}

// Quiescence: stand pat, then only the moves that can change the material
// balance, and a few quiet checks within a budget.
void QuiescenceNode(NodeRecord &node, int p, const MoveWord &previous) {
  // 1. Stand pat.
  node.Best = -node.Eval;
  if (-node.Eval > node.Alpha) {
    node.Alpha = -node.Eval;
    if (node.Alpha >= node.Beta) return;
  }
  // 2-3. The move that mated among the siblings.
  node.Phase = PhaseMain;
  if (Search.MateKiller[p].set) {
    Candidate() = Search.MateKiller[p].move;
    if (IsPseudoLegal(Candidate()) && TryMove()) return;
  }
  // 4. The square of the last exchange, or the recapture of the last move.
  int skip;
  const FlaggedSquare &exchange = Search.CaptureKillerSquare[p];
  const BoardCell *onExchange = exchange.set ? &Game.Cell(exchange.square) : nullptr;
  if (onExchange && onExchange->piece >= Queen && onExchange->piece + 1 <= previous.kind) {
    skip = exchange.square;
    if (onExchange->colour == Game.Opponent && TryCapturesOn(exchange.square)) return;
  } else {
    skip = previous.to;
    if (previous.kind != King && IsSquareAttacked(Game.SideToMove, previous.to) && TryCapturesOn(previous.to)) return;
  }
  // 5. Victims worth taking, or standing on a line with their own king.
  const uint8_t enemy = Game.Opponent;
  const int enemyKing = Game.PieceList[enemy][0].square;
  SquaresInReach attacked(Game.SideToMove);  // each capture below is taken back before the next question
  for (int i = 1; i <= LastIndex(Game.LastPiece[enemy]); ++i) {
    const PieceEntry &entry = Game.PieceList[enemy][i];
    if (entry.piece == Empty) continue;
    const bool worth = -node.Eval + BasePieceValues[entry.piece] + 50 > node.Alpha;
    if (!worth && Attack(entry.square - enemyKing).step == 0) continue;
    if (entry.square == skip || !attacked.Covers(entry.square)) continue;
    if (TryCapturesOn(entry.square)) {
      if (!Search.CaptureKillerSquare[p].set) Search.CaptureKillerSquare[p] = {1, Game.History(p).to};
      return;
    }
  }
  // 6. The promotion of a pawn on the seventh rank.
  if (TryPromotionPush()) return;
  // 7. Quiet checks, within the budget.
  if (Eval.GameStage <= 2) return;
  if (Search.QuiescentCheckBudget > 0) {
    --Search.QuiescentCheckBudget;
    node.Phase = PhaseChecks;
    Search.MaxPly = static_cast<int16_t>(std::min<int>(Search.MaxPly, p + 3));
    const bool cut = TryQuietChecks();
    ++Search.QuiescentCheckBudget;
    Search.MaxPly = node.SavedMaxPly;
    if (cut) return;
    node.Phase = PhaseMain;
  } else if (Search.QuiescentCheckBudget == 0 && Search.NodeStack[p - 1].Best < -MateThreshold &&
             previous.kind == King) {
    // A king chased around after a check of ours: follow up with another check.
    const BoardCell &own = Game.Cell(Game.History(p - 2).to);
    if (own.piece != Empty && own.colour == Game.SideToMove) {
      --Search.QuiescentCheckBudget;
      node.Phase = PhaseChecks;
      const bool cut = TryQuietChecks();
      ++Search.QuiescentCheckBudget;
      if (cut) return;
      node.Phase = PhaseMain;
    }
  }
}

void FullNode(NodeRecord &node, int p, const MoveWord &previous) {
  // 1. Nothing found yet.
  node.Best = -MateScore;
  node.FirstMove = NoMove;

  // 2. The line move of the previous iteration.
  MoveWord *line = node.LineOut;
  if (line[p].kind != KindNone) {
    std::memcpy(node.Line, line, sizeof node.Line);
    Candidate() = node.FirstMove = line[p];
    node.Phase = PhaseFirst;
    const bool cut = TryMove();
    UpdateLine();
    if (cut) return;
  }

  // 3. In check: the evasions and nothing else.
  if (Search.InCheckFrom[p] != NotInCheck) {
    node.Phase = PhaseKillers;
    TryEvasions();
    return;
  }

  // 4. The null move.
  if (node.Depth >= 3 && node.Depth <= 12 && Search.NullMoveBudget > 0 && -node.Eval > node.Beta &&
      Eval.GameStage > 2) {
    if (TryNullMove()) return;
    // Passing loses to a mate: this node deserves half a ply more.
    if (Eval.NodeScore < -MateThreshold && Readouts.Iteration.load(std::memory_order_relaxed) > 2)
      node.Depth = static_cast<int16_t>(node.Depth + 2);
  }

  // 5-10 run until the first cut-off.
  [&] {
    // 5. Take back what the last move brought.
    node.Phase = PhaseMain;
    if (previous.kind >= Queen && IsSquareAttacked(Game.SideToMove, previous.to) && TryCapturesOn(previous.to)) return;
    // 6. Killers.
    node.Phase = PhaseKillers;
    for (const MoveWord &killer : {Search.Killer1[p], Search.Killer2[p]}) {
      Candidate() = killer;
      if (IsPseudoLegal(killer) && TryMove()) return;
    }
    // 7. Other captures, most valuable victims first.
    node.Phase = PhaseMain;
    const uint8_t enemy = Game.Opponent;
    SquaresInReach attacked(Game.SideToMove);
    for (int i = 1; i <= LastIndex(Game.LastPiece[enemy]); ++i) {
      const PieceEntry &entry = Game.PieceList[enemy][i];
      if (entry.piece == Empty || entry.square == previous.to) continue;
      if (attacked.Covers(entry.square) && TryCapturesOn(entry.square)) return;
    }
    // 8. Futility: quiet moves cannot reach the window from here.
    const bool futile = (node.Depth <= 4 && node.Best > -MateThreshold && -node.Eval + 70 < node.Alpha) ||
                        (node.Depth <= 8 && -node.Eval + Eval.PieceValues[Rook] < node.Alpha);
    if (futile) {
      // 9. Only the moves that can still change the picture.
      if (TryPromotionPush() || TryPushesToSeventh() || TryEnPassant() || TryQuietChecks()) return;
      if (node.Best < node.Alpha && node.Best < -node.Eval) node.Best = -node.Eval;
      return;
    }
    // 10. Everything else.
    if (Search.HomeKing[Game.SideToMove] && TryCastling()) return;
    if (TryQuietMoves() || TryEnPassant()) return;
    if (node.Best == -MateScore) node.Best = 0;  // no legal move and not in check: stalemate
  }();

  // 11. The move that last raised Alpha becomes a killer.
  StoreKiller(line[p]);
}

}  // namespace

int32_t SearchNode() {
  const int p = Game.Ply;
  NodeRecord &node = Search.NodeStack[p];
  const MoveWord previous = Game.History(p - 1);

  // 1. Siblings below this node share their mate killer and exchange square.
  node.SavedMaxPly = Search.MaxPly;
  Search.MateKiller[p + 1].set = 0;
  Search.CaptureKillerSquare[p + 1].set = 0;

  // 2-4. The move that led here gave no check and the depth is spent: quiescence.
  node.Quiescent = node.Depth <= 0 && Search.CheckFrom == NotInCheck;
  if (node.Quiescent)
    QuiescenceNode(node, p, previous);
  else
    FullNode(node, p, previous);

  // 5. The parent's ply limit again.
  Search.MaxPly = node.SavedMaxPly;
  return node.Best;
}

bool TryMove() {
  const int p = Game.Ply;
  NodeRecord &node = Search.NodeStack[p];
  NodeRecord &child = Search.NodeStack[p + 1];

  // 1. A stop request: try nothing more.
  if (Aborted()) return false;

  // 2. Moves this node has tried already.
  if (!node.Quiescent && node.Phase != PhaseFirst) {
    if (Candidate() == node.FirstMove) return false;
    if (node.Phase != PhaseKillers && IsKiller()) return false;
  }

  // 3. Legality.
  if (!IsLegal(Candidate())) return false;

  // 4. Enter the move; a stale continuation must not be followed.
  Game.History(p) = Candidate();
  if (p < LastPly && node.Phase != PhaseFirst) node.Line[p + 1].kind = KindNone;
  bool nullWindow = node.Phase != PhaseFirst && node.Best >= node.Alpha;

  for (;;) {
    // 5. Count it and score it.
    CountNode();
    child.Depth = static_cast<int16_t>(node.Depth - 4);
    Eval.NodeScore = Truncate(-node.Eval);
    ScoreMove();
    const MoveWord move = Candidate();

    // 6. The engine looks deeper at its own moves that win material.
    if (Game.SideToMove == Game.RootSide) {
      if (child.Depth < 12) {
        if (Eval.NodeScore > -node.Eval + 100) ++child.Depth;
        if (Eval.NodeScore > -node.Eval + 400) ++child.Depth;
      }
      if (child.Depth < 4 && Eval.NodeScore > node.Beta) child.Depth = 0;
    }

    // 7-12 leave the move's value in NodeScore, or prune it (true).
    const bool pruned = [&] {
      // 7. Neither side can win any more.
      if (Eval.MaterialDrawFlag) return false;

      // 8. Checks are searched a little deeper.
      GivesCheck();
      if (Search.CheckFrom != NotInCheck) {
        Search.InCheckFrom[p + 1] = Search.CheckFrom;
        child.Depth = static_cast<int16_t>(Eval.GameStage < 2 ? node.Depth : node.Depth + 1);
      } else {
        Search.InCheckFrom[p + 1] = NotInCheck;
      }

      // 9. The same piece again: a small penalty, and repetitions end the line.
      if (Game.History(p - 2).to == move.from && move.kind != Pawn) {
        Eval.NodeScore = Truncate(Eval.NodeScore - Search.RepeatPenalty);
        if (RepetitionAdjust()) return false;
      }

      // 10. Pawns near promotion, and pawn forks, get their full depth.
      Search.SeventhRankPawn[p + 2] = Search.SeventhRankPawn[p];
      if (move.kind == Pawn) {
        if (move.to < 24 || move.to >= 96) {
          child.Depth = Eval.GameStage == 0 && node.Depth <= 4 ? int16_t{5} : node.Depth;
          Search.SeventhRankPawn[p + 2] = move.to;
        } else {
          const int ahead = move.to + Forward();
          if (IsOfficerOf(ahead - 1, Game.Opponent) || IsOfficerOf(ahead + 1, Game.Opponent)) child.Depth = node.Depth;
          if (HoldsPawnOf(ahead, Game.Opponent)) {
            for (const int beside : {move.from - 1, move.from + 1})
              if (HoldsPawnOf(beside, Game.SideToMove)) Eval.NodeScore = Truncate(Eval.NodeScore - 100);
          }
        }
      }

      // 11. Prune moves that cannot reach Alpha, before they are made.
      const bool quiet = Search.CheckFrom == NotInCheck;
      if (child.Depth <= 0 && quiet && node.Phase != PhaseNull && Eval.NodeScore <= node.Alpha &&
          (node.Quiescent || Eval.NodeScore <= -node.Eval)) {
        RaiseBest(node, Eval.NodeScore);
        return true;
      }
      if (quiet && Readouts.Iteration.load(std::memory_order_relaxed) < 2 && node.Quiescent && p >= 2 &&
          move.captured >= move.kind && move.to != Game.History(p - 1).to && move.from != Game.History(p - 2).to &&
          Eval.NodeScore <= node.Alpha) {
        RaiseBest(node, Eval.NodeScore);
        return true;
      }

      // 12. Descend, unless the ply limit leaves the static score.
      if (Search.MaxPly <= p) return false;
      child.Eval = Eval.NodeScore;
      MakeMove(move);
      uint8_t &seventh = Search.SeventhRankPawn[p + 2];
      if (seventh != NoSquare && !HoldsPawnOf(seventh, Game.SideToMove)) seventh = NoSquare;
      SwapSides();
      Game.Ply = p + 1;
      child.Alpha = nullWindow ? -node.Alpha - 1 : -node.Beta;
      child.Beta = -node.Alpha;
      child.LineOut = node.Line;
      Eval.NodeScore = Truncate(-SearchNode());
      Game.Ply = p;
      SwapSides();
      UnmakeMove(Game.History(p));
      return false;
    }();
    if (pruned) return false;

    // 13. A stop unwinds at once; otherwise the move's value.
    if (Aborted()) return true;
    const int16_t v = Eval.NodeScore;

    // 14. Mates: the nearest is worth most; below it only shorter ones matter.
    if (v > node.Best) {
      node.Best = v;
      if (v == MateScore) {
        UpdateLine();
        Search.MateKiller[p] = {1, Game.History(p)};
        node.Best = MateScore - 128 * (p + 1);
        return true;
      }
      if (node.Best > MateThreshold)
        Search.MaxPly = static_cast<int16_t>(std::min(LastPly, (MateScore - node.Best) / 128 - 2));
    }

    // 15. A better move.
    if (v > node.Alpha) {
      UpdateLine();
      if (v >= node.Beta) return true;
      if (node.Depth >= 8 && !nullWindow) node.Best = std::min(node.Best + 8, node.Beta - 1);
      node.Alpha = node.Best;
      if (nullWindow && std::abs(node.Alpha - node.Beta) > 2) {
        // It beat the null window: search it again with the full one.
        nullWindow = false;
        Candidate() = Game.History(p);
        continue;
      }
    }
    // 16. No cut-off: on to the next move.
    return false;
  }
}

void UpdateLine() {
  const int p = Game.Ply;
  NodeRecord &node = Search.NodeStack[p];
  std::memcpy(node.LineOut, node.Line, sizeof node.Line);
  node.LineOut[p] = Game.History(p);
}

bool IsKiller() {
  const int p = Game.Ply;
  return Candidate() == Search.Killer1[p] || Candidate() == Search.Killer2[p];
}

void StoreKiller(const MoveWord &move) {
  const int p = Game.Ply;
  if (move.kind == KindNone || move.captured != Empty) return;
  if (Search.Killer1[p].kind == KindNone || move == Search.Killer2[p]) {
    Search.Killer2[p] = Search.Killer1[p];
    Search.Killer1[p] = move;
  } else if (!(move == Search.Killer1[p])) {
    Search.Killer2[p] = move;
  }
}

bool TryNullMove() {
  const int p = Game.Ply;
  NodeRecord &node = Search.NodeStack[p];
  --Search.NullMoveBudget;
  const int16_t savedMaxPly = Search.MaxPly;
  if (p + 5 < LastPly) Search.MaxPly = static_cast<int16_t>(p + 5);
  node.Phase = PhaseNull;
  const uint8_t king = Game.PieceList[Game.SideToMove][0].square;
  Candidate() = {king, king, King, Empty};
  const bool cut = TryMove();
  node.LineOut[p].kind = KindNone;  // the null move never stays in a line
  Search.MaxPly = savedMaxPly;
  ++Search.NullMoveBudget;
  node.Phase = PhaseMain;
  return cut;
}

}  // namespace quillon
