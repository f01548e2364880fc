// The search's generators compiled a second time under other names, with
// TryMove replaced by a recorder: the tests see every move a generator
// tries, in order, without a hook in the search itself.
#define TryMove ProbeTryMove
#define TryPromotions ProbeTryPromotions
#define TryCapturesOn ProbeTryCapturesOn
#define TryQuietMoves ProbeTryQuietMoves
#define TryCastling ProbeTryCastling
#define TryQuietChecks ProbeTryQuietChecks
#define TryEvasions ProbeTryEvasions
#define TryPromotionPush ProbeTryPromotionPush
#define TryPushesToSeventh ProbeTryPushesToSeventh
#define TryEnPassant ProbeTryEnPassant
#define GivesCheck ProbeGivesCheck
#define AttackerOfSquare ProbeAttackerOfSquare
#include "generators_probe.h"

#include "generators.cpp"

namespace quillon {

std::vector<MoveWord> ProbeTried;

bool ProbeTryMove() {
  ProbeTried.push_back(Game.CandidateMove);
  return false;
}

}  // namespace quillon
