#include "EngineSeat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "ChessTimer.h"
#include "Config.h"
#include "engines/Uci.h"

namespace {

// What a coordinate move does in `position`, as the engine's record of it
// would say, so that the program's own notation and the position after it can
// be worked out without asking the engine, whose game it is not.
std::optional<MoveRecord> RecordIn(const pgn::Position &position, const QString &move) {
  if (!engines::uci::IsCoordinateMove(move)) return std::nullopt;
  const int fromFile = move[0].toLatin1() - 'a', fromRank = move[1].toLatin1() - '1';
  const int toFile = move[2].toLatin1() - 'a', toRank = move[3].toLatin1() - '1';
  const int from = pgn::boardOffset(fromFile, fromRank), to = pgn::boardOffset(toFile, toRank);
  const uint8_t piece = position.board[from], colour = position.board[from + 1];
  if (piece == QUILLON_EMPTY || colour != position.side) return std::nullopt;
  const uint8_t target = position.board[to];
  if (target != QUILLON_EMPTY && position.board[to + 1] == colour) return std::nullopt;
  MoveRecord record{};
  record.piece = piece;
  record.fromFile = static_cast<uint8_t>(fromFile + 1);
  record.fromRank = static_cast<uint8_t>(fromRank + 1);
  record.toFile = static_cast<uint8_t>(toFile + 1);
  record.toRank = static_cast<uint8_t>(toRank + 1);
  record.capture = target != QUILLON_EMPTY ? 1 : 0;
  record.captured = target;
  if (piece == QUILLON_KING && std::abs(toFile - fromFile) == 2) {
    record.special = 2;
    const bool kingSide = toFile > fromFile;
    record.extra1File = kingSide ? 8 : 1;
    record.extra1Rank = record.fromRank;
    record.extra2File = kingSide ? 6 : 4;
    record.extra2Rank = record.fromRank;
  } else if (piece == QUILLON_PAWN && toFile != fromFile && target == QUILLON_EMPTY) {
    record.special = 1;
    record.capture = 1;
    record.extra1File = record.toFile;
    record.extra1Rank = record.fromRank;
  } else if (piece == QUILLON_PAWN && move.size() == 5) {
    record.special = 3;
    record.piece = static_cast<uint8_t>(QString("qrbn").indexOf(move[4]) + QUILLON_QUEEN);
  }
  return record;
}

QString Notation(const MoveRecord &move) {
  char text[34] = {};
  if (MoveToStr(&move, text, 12) != QUILLON_OK) return {};
  return QString::fromLatin1(text);
}

qint64 Remaining(int64_t total, const TChessTimer &clock) {
  return std::max<int64_t>(total - clock.GetCurTicks(), MinimumAllowance);
}

}  // namespace

TEngineSeat::TEngineSeat(QObject *parent) : QObject(parent) {}

TEngineSeat::~TEngineSeat() = default;

engines::EngineEntry TEngineSeat::EntryOf(const engines::EngineChoice &choice) {
  if (choice.chosen.isEmpty()) return {};
  for (const engines::EngineEntry &entry : choice.added)
    if (entry.name == choice.chosen) return entry;
  for (const engines::EngineEntry &entry : engines::EngineProbe::InstalledCandidates())
    if (entry.name == choice.chosen) return entry;
  return {};
}

void TEngineSeat::SetChoice(const engines::EngineChoice &choice, const engines::EngineEntry &entry) {
  const bool same = m_engine && entry == m_entry && choice.settings == m_choice.settings;
  m_choice = choice;
  if (same) return;
  m_wanted = false;
  m_goWaiting = false;
  m_engine.reset();
  m_entry = entry;
  if (entry.name.isEmpty() || choice.chosen.isEmpty()) return;
  m_engine = std::make_unique<engines::UciEngine>(entry);
  m_engine->setSettings(choice.settings);
  connect(m_engine.get(), &engines::ChessEngine::ready, this, &TEngineSeat::Ready);
  connect(m_engine.get(), &engines::ChessEngine::bestMove, this, &TEngineSeat::BestMove);
  connect(m_engine.get(), &engines::ChessEngine::failed, this, &TEngineSeat::Failed);
  connect(m_engine.get(), &engines::ChessEngine::infoChanged, this, [this] { m_infoFresh = m_wanted; });
  // Started now, so that its first move does not wait for the handshake.
  m_engine->start();
}

QString TEngineSeat::Name() const {
  if (!m_engine) return QStringLiteral("Quillon");
  return m_engine->idName().isEmpty() ? m_entry.name : m_engine->idName();
}

void TEngineSeat::Go(const pgn::Position &start, const std::vector<MoveRecord> &moves,
                     const engines::SearchLimits &limits) {
  if (!m_engine) return;
  QStringList coordinates;
  pgn::Position position = start;
  for (const MoveRecord &move : moves) {
    coordinates << engines::uci::Coordinates(move);
    position = pgn::positionAfter(position, move);
  }
  m_root = position;
  m_rootMoves = static_cast<int>(engines::uci::QuillonLegalMoves().size());
  const QString fen = pgn::isInitialSetup(start) && start.halfmoveClock == 0 && start.fullmoveNumber == 1
                          ? QString()
                          : QString::fromStdString(pgn::writeFen(start));
  m_engine->setGame(fen, coordinates);
  m_limits = limits;
  m_wanted = true;
  m_infoFresh = false;
  if (m_engine->isReady()) {
    m_goWaiting = false;
    m_engine->go(limits);
  } else {
    m_goWaiting = true;
  }
}

void TEngineSeat::Ready() {
  if (!m_goWaiting || !m_wanted) return;
  m_goWaiting = false;
  m_engine->go(m_limits);
}

void TEngineSeat::Stop() {
  if (!m_wanted || !m_engine) return;
  if (m_goWaiting) {
    // Not started yet: the search, once it starts, is to be short.
    m_limits = engines::SearchLimits::MoveTime(MinimumAllowance);
    return;
  }
  m_engine->stop();
}

void TEngineSeat::Cancel() {
  m_goWaiting = false;
  if (!m_wanted) return;
  m_wanted = false;
  if (m_engine) m_engine->cancel();
}

void TEngineSeat::BestMove(const QString &move) {
  if (!m_wanted) return;
  m_wanted = false;
  const engines::SearchInfo info = m_engine->info();
  m_moveHasValue = info.hasValue;
  m_moveValue = info.value;
  m_moveRootMoves = m_rootMoves;
  emit moved(move);
}

void TEngineSeat::Failed(const QString &message) {
  m_wanted = false;
  m_goWaiting = false;
  m_scoreValid = false;
  // The engine object sent this signal and goes once it has returned.
  m_engine.release()->deleteLater();
  emit failed(message);
}

engines::SearchLimits TEngineSeat::LimitsOf(const TConfig &config, const TChessTimer &white, const TChessTimer &black,
                                            int32_t allowance) {
  switch (config.TimeControlKind) {
    case GameTime: {
      const int64_t total = int64_t{std::max(config.GameMinutes, 0)} * 60000;
      return engines::SearchLimits::Clock(Remaining(total, white), Remaining(total, black));
    }
    case MovesInMinutes: {
      const int64_t period = int64_t{std::max(config.ControlMinutes, 0)} * 60000;
      return engines::SearchLimits::Clock(Remaining(period, white), Remaining(period, black), 0, 0,
                                          std::max(config.ControlMoves, 0));
    }
    case MaxDepth:
      return engines::SearchLimits::Depth(std::clamp<int>(config.MaxDepthPlies, 1, 99));
    case NoLimit:
      return engines::SearchLimits::Infinite();
    default:
      return engines::SearchLimits::MoveTime(allowance);
  }
}

engines::SearchInfo TEngineSeat::Info() const {
  return m_engine && m_infoFresh ? m_engine->info() : engines::SearchInfo{};
}

int32_t TEngineSeat::Nodes() const { return static_cast<int32_t>(std::min<qint64>(Info().nodes, INT32_MAX)); }

QString TEngineSeat::LineText(int limit) const {
  QString text;
  pgn::Position position = m_root;
  for (const QString &coordinates : Info().line) {
    const std::optional<MoveRecord> record = RecordIn(position, coordinates);
    if (!record) break;
    const QString move = Notation(*record) + ' ';
    if (text.size() + move.size() > limit) break;
    text += move;
    position = pgn::positionAfter(position, *record);
  }
  return text;
}

QString TEngineSeat::CurrentText() const {
  const engines::SearchInfo info = Info();
  if (info.depth <= 0) return {};
  // Engines name the root move they search only now and then (Stockfish after
  // some seconds); until they do, the best line's first move stands for it.
  const QString move = info.currentMove.isEmpty() && !info.line.isEmpty() ? info.line.first() : info.currentMove;
  const std::optional<MoveRecord> record = RecordIn(m_root, move);
  return QString::number(info.depth) + ':' + (record ? Notation(*record) : QString());
}

bool TEngineSeat::LegalRecord(const QString &coordinates, MoveRecord &record) {
  std::vector<MoveRecord> moves(450);
  const MoveRecord any{};
  if (coordinates.isEmpty() || GetValidMoves(&any, moves.data(), 449) != QUILLON_OK) return false;
  for (const MoveRecord &move : moves) {
    if (move.piece == 0) break;
    if (engines::uci::Coordinates(move) == coordinates) {
      record = move;
      return true;
    }
  }
  return false;
}

void TEngineSeat::MovePlayed() {
  m_scoreValid = m_moveHasValue;
  m_score = m_moveValue;
  m_scoreRootMoves = m_moveRootMoves;
}

void TEngineSeat::AdjustStatus(uint8_t &status, int32_t &mateIn) const {
  // As the built-in engine reads its last score: a mate it sees is announced,
  // a position about nine pawns down (and not yet a mate) is offered up.
  if (!m_scoreValid || (status != 0 && status != 1)) return;
  if (m_score >= 29824) {
    if (status == 0) status = 5;
    mateIn = (31872 - m_score + 64) / 256;
  } else if (m_score > -25500 && m_score < -2176 && m_scoreRootMoves > 1) {
    status = 4;
  }
}
