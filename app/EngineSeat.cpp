#include "EngineSeat.h"

#include <QDateTime>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "ChessTimer.h"
#include "Config.h"
#include "GameRecords.h"
#include "Moves.h"
#include "engines/QuillonEngine.h"
#include "engines/Uci.h"
#include "engines/UciEngine.h"
#include "levels.h"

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

QString Notation(const MoveRecord &move, int32_t limit = 12) { return records::MoveNotation(move, limit); }

uint64_t FixedSeed = 0;

bool SameMoves(const std::vector<MoveRecord> &a, const std::vector<MoveRecord> &b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MoveRecord)) == 0);
}

// A limited level of the built-in engine may have chosen another move than
// the first of the line it searched, which ForceMove would play.
bool OtherThanSearched(const MoveRecord &move) {
  MoveRecord line[2] = {};
  int32_t value = 0;
  if (move.piece == 0 || GetMainLine(&value, line, 1) != QUILLON_OK || line[0].piece == 0) return false;
  return std::memcmp(&move, &line[0], 5) != 0;
}

qint64 Remaining(int64_t total, const TChessTimer &clock) {
  return std::max<int64_t>(total - clock.GetCurTicks(), MinimumAllowance);
}

}  // namespace

TEngineSeat::TEngineSeat(QObject *parent) : QObject(parent) { Attach(std::make_unique<engines::QuillonEngine>()); }

TEngineSeat::~TEngineSeat() = default;

void TEngineSeat::SetLevelSeed(uint64_t seed) { FixedSeed = seed; }

engines::EngineEntry TEngineSeat::EntryOf(const engines::EngineChoice &choice) {
  if (choice.chosen.isEmpty()) return {};
  for (const engines::EngineEntry &entry : choice.added)
    if (entry.name == choice.chosen) return entry;
  for (const engines::EngineEntry &entry : engines::EngineProbe::InstalledCandidates())
    if (entry.name == choice.chosen) return entry;
  return {};
}

void TEngineSeat::Attach(std::unique_ptr<engines::ChessEngine> engine) {
  m_wanted = false;
  m_goWaiting = false;
  // The engine going first: two built-in engines never search at once.
  m_uci = nullptr;
  m_engine.reset();
  m_engine = std::move(engine);
  m_uci = qobject_cast<engines::UciEngine *>(m_engine.get());
  connect(m_engine.get(), &engines::ChessEngine::ready, this, &TEngineSeat::Ready);
  connect(m_engine.get(), &engines::ChessEngine::bestMove, this, &TEngineSeat::BestMove);
  connect(m_engine.get(), &engines::ChessEngine::failed, this, &TEngineSeat::Failed);
  connect(m_engine.get(), &engines::ChessEngine::infoChanged, this, [this] { m_infoFresh = m_wanted; });
}

void TEngineSeat::SetChoice(const engines::EngineChoice &choice, const engines::EngineEntry &entry) {
  const bool program = !entry.name.isEmpty() && !choice.chosen.isEmpty();
  const bool same = program ? m_uci && entry == m_entry && choice.settings == m_choice.settings : !m_uci;
  m_choice = choice;
  if (same) return;
  m_entry = program ? entry : engines::EngineEntry{};
  if (!program) {
    Attach(std::make_unique<engines::QuillonEngine>());
    return;
  }
  auto uci = std::make_unique<engines::UciEngine>(entry);
  uci->setSettings(choice.settings);
  uci->setLines(m_lines);
  Attach(std::move(uci));
  // Started now, so that its first move does not wait for the handshake.
  m_engine->start();
}

QString TEngineSeat::Name() const {
  if (!m_uci) return m_engine->name();
  return m_uci->idName().isEmpty() ? m_entry.name : m_uci->idName();
}

void TEngineSeat::Go(const pgn::Position &start, const std::vector<MoveRecord> &moves,
                     const engines::SearchLimits &limits, bool play) {
  m_searchClock.start();
  m_clockRunning = true;
  if (!m_uci) {
    // The position searched, for the analysis panel's lines.
    m_root = start;
    for (const MoveRecord &move : moves) m_root = pgn::positionAfter(m_root, move);
    const bool newGame = !m_seeded || start != m_seedStart || (moves.size() <= 1 && !SameMoves(moves, m_seedMoves));
    if (newGame) {
      static uint64_t games = 0;
      m_seed = FixedSeed != 0
                   ? FixedSeed
                   : static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()) * 0x9E3779B97F4A7C15ull + ++games;
    }
    m_seeded = true;
    m_seedStart = start;
    m_seedMoves = moves;
    if (auto *quillon = qobject_cast<engines::QuillonEngine *>(m_engine.get()))
      quillon->setLevel(play ? m_choice.BuiltInLevel() : quillon::levels::Strongest, m_seed,
                        Config.TimeControlKind == MaxDepth ? int32_t{Config.MaxDepthPlies} : -1);
    // The built-in engine searches the library's game, which is this one.
    m_wanted = true;
    m_engine->go(limits);
    return;
  }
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
  if (!m_wanted) return;
  if (m_goWaiting) {
    // Not started yet: the search, once it starts, is to be short.
    m_limits = engines::SearchLimits::MoveTime(MinimumAllowance);
    return;
  }
  m_engine->stop();
}

void TEngineSeat::Cancel() {
  m_goWaiting = false;
  const bool wanted = m_wanted;
  m_wanted = false;
  // The built-in engine's thread is waited for, whoever started it.
  if (wanted || !m_uci) m_engine->cancel();
}

void TEngineSeat::BestMove(const QString &move) {
  if (!m_wanted) return;
  m_wanted = false;
  StopSearchClock();
  {
    const engines::SearchInfo info = m_engine->info();
    m_lastValueValid = info.hasValue;
    m_lastValue = info.value;
  }
  if (m_uci) {
    const engines::SearchInfo info = m_engine->info();
    m_moveHasValue = info.hasValue;
    m_moveValue = info.value;
    m_moveRootMoves = m_rootMoves;
  }
  MoveRecord record{};
  const bool legal = LegalRecord(move, record);
  emit searchEnded(legal, record);
}

bool TEngineSeat::PlayMove(bool found, const MoveRecord &move) {
  if (!m_uci) {
    // The engine's best move of the line it just searched, with its score;
    // a limited level's other move as a person's.
    if (found && OtherThanSearched(move)) return SubmitMove(&move) == QUILLON_OK;
    // Played only when the side to move changed: a search that kept no move
    // for the position leaves nothing to list.
    const uint8_t mover = GetPlayer();
    ForceMove();
    return GetPlayer() != mover;
  }
  if (!found || !records::PlayInEngine(move)) return false;
  MovePlayed();
  return true;
}

bool TEngineSeat::PlayFound(const MoveRecord &move, uint8_t side) {
  if (!m_uci) {
    // Nothing was played or searched since, so the engine's best move is this
    // one; should the engine keep no best move at this point, it is submitted.
    if (OtherThanSearched(move)) return SubmitMove(&move) == QUILLON_OK;
    ForceMove();
    if (GetPlayer() == side) SubmitMove(&move);
    return GetPlayer() != side;
  }
  // The built-in engine did not search: the program's move goes in as a person's would.
  if (!records::PlayInEngine(move)) return false;
  MovePlayed();
  return true;
}

void TEngineSeat::Failed(const QString &message) {
  StopSearchClock();
  m_wanted = false;
  m_goWaiting = false;
  m_scoreValid = false;
  // The engine object sent this signal and goes once it has returned; the
  // built-in engine takes its place.
  m_uci = nullptr;
  m_engine.release()->deleteLater();
  Attach(std::make_unique<engines::QuillonEngine>());
  emit failed(message);
}

engines::SearchLimits TEngineSeat::LimitsOf(const TConfig &config, const TChessTimer &white, const TChessTimer &black,
                                            int32_t allowance, const TClockOptions &clocks, int whiteMoves,
                                            int blackMoves, const int64_t *timeLeft) {
  if (CountsDown(config, clocks)) {
    // The clocks as they stand: the time left, the increment, and the moves
    // to the next control of the side to move (the program's turn).
    const int64_t increment = IncrementMs(config, clocks);
    const auto left = [&](const TChessTimer &clock, int moves, int side) {
      // The time as it stands, short as it may be: a program told of more would spend it.
      return std::max<int64_t>(timeLeft ? timeLeft[side] : TimeLeft(config, clocks, clock, moves), 1);
    };
    const int togo = MovesToGo(config, white.Running() ? whiteMoves : blackMoves);
    return engines::SearchLimits::Clock(left(white, whiteMoves, 0), left(black, blackMoves, 1), increment, increment,
                                        togo);
  }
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

engines::SearchInfo TEngineSeat::Info() const { return m_infoFresh ? m_engine->info() : engines::SearchInfo{}; }

TEngineSeat::Readout TEngineSeat::ReadoutOf(int limit) const {
  Readout readout;
  if (m_uci) {
    readout.nodes = ProgramNodes();
    readout.line = ProgramLine(limit);
    readout.current = ProgramCurrent();
    readout.hasValue = Info().hasValue;
    readout.value = Info().value;
    return readout;
  }
  // The built-in engine's own words: its line in its notation, as much of it
  // as fits, and the root move it searches.
  readout.nodes = GetNodes();
  MoveRecord line[34] = {};
  int32_t value = 0;
  if (GetMainLine(&value, line, 33) == QUILLON_OK && line[0].piece != 0) {
    for (int i = 0; i < 33 && line[i].piece != 0; ++i) {
      const QString move = Notation(line[i], 10) + ' ';
      if (readout.line.size() + move.size() > limit) break;
      readout.line += move;
    }
  }
  readout.hasValue = true;
  readout.value = value;
  char current[32] = {};
  int16_t depth = 0;
  GetCurrentMove(current, 30, &depth);
  if (depth > 0) readout.current = QString::number(depth) + ':' + QString::fromLatin1(current);
  return readout;
}

int32_t TEngineSeat::ProgramNodes() const { return static_cast<int32_t>(std::min<qint64>(Info().nodes, INT32_MAX)); }

QString TEngineSeat::ProgramLine(int limit) const {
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

QString TEngineSeat::ProgramCurrent() const {
  const engines::SearchInfo info = Info();
  if (info.depth <= 0) return {};
  // Engines name the root move they search only now and then (Stockfish after
  // some seconds); until they do, the best line's first move stands for it.
  const QString move = info.currentMove.isEmpty() && !info.line.isEmpty() ? info.line.first() : info.currentMove;
  const std::optional<MoveRecord> record = RecordIn(m_root, move);
  return QString::number(info.depth) + ':' + (record ? Notation(*record) : QString());
}

void TEngineSeat::StopSearchClock() {
  if (m_clockRunning) m_searchMs = m_searchClock.elapsed();
  m_clockRunning = false;
}

void TEngineSeat::SetLines(int lines) {
  m_lines = std::clamp(lines, 1, engines::SearchInfo::MaxLines);
  if (m_uci) m_uci->setLines(m_lines);
}

bool TEngineSeat::OffersLines() const { return m_uci && m_uci->offersLines(); }

TEngineSeat::Analysis TEngineSeat::AnalysisOf(int maxMoves) const {
  Analysis analysis;
  analysis.side = m_root.side;
  // The built-in engine's read-outs are those its exports allow during a search.
  const engines::SearchInfo info = m_uci ? Info() : m_engine->info();
  analysis.depth = info.depth;
  analysis.nodes = info.nodes;
  const qint64 ms = m_clockRunning ? m_searchClock.elapsed() : m_searchMs;
  analysis.nps = info.nps > 0 ? info.nps : info.nodes > 0 && ms > 0 ? info.nodes * 1000 / ms : 0;
  const auto add = [&](bool hasValue, int value, const QStringList &line) {
    std::vector<std::string> moves;
    for (const QString &move : line) moves.push_back(move.toStdString());
    const std::string san = pgn::sanLine(m_root, moves, static_cast<size_t>(std::max(maxMoves, 0)));
    if (!san.empty()) analysis.lines << AnalysisLine{hasValue, value, QString::fromStdString(san)};
  };
  add(info.hasValue, info.value, info.line);
  for (const engines::PrincipalLine &other : info.otherLines) add(other.hasValue, other.value, other.line);
  return analysis;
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

bool TEngineSeat::LineBeginsWith(const MoveRecord &move) const {
  const engines::SearchInfo info = m_uci ? Info() : m_engine->info();
  return !info.line.isEmpty() && info.line.first() == engines::uci::Coordinates(move);
}

void TEngineSeat::MovePlayed() {
  m_scoreValid = m_moveHasValue;
  m_score = m_moveValue;
  m_scoreRootMoves = m_moveRootMoves;
}

bool TEngineSeat::AcceptsDraw(uint8_t side) const {
  if (records::CannotMate(records::EnginePosition(), side)) return true;
  return m_lastValueValid && m_lastValue <= DrawAcceptValue;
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
