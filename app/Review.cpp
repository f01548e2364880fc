#include "Review.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Fen.h"
#include "GameRecords.h"
#include "Moves.h"
#include "engines/Uci.h"

namespace review {

namespace {

// Beyond this the program's values are mates (see uci::ValueFromMate).
constexpr int MateThreshold = 20000;
// A mate counts as this much in an average of values lost.
constexpr int MateCentipawns = 1000;
// A mover this far down stands lost already: a mate that follows is no blunder of the move.
constexpr int LostCentipawns = 700;

int CappedCentipawns(const Value &value) {
  if (const int side = MatingSide(value); side != 0) return side * MateCentipawns;
  return std::clamp(value.centipawns, -MateCentipawns, MateCentipawns);
}

}  // namespace

int MatingSide(const Value &value) {
  if (value.checkmate != 0) return value.checkmate > 0 ? 1 : -1;
  if (value.mate != 0) return value.mate > 0 ? 1 : -1;
  return 0;
}

Value FromEngineValue(int value, bool whiteToMove) {
  const int side = whiteToMove ? 1 : -1;
  if (value > MateThreshold) return Value::Mate(side * std::max(1, (32000 - value + 255) / 256));
  if (value < -MateThreshold) {
    // Mated: "mate 0" is the position itself, mate already given by the
    // other side, never a mate still to come.
    const int moves = std::max(0, (31872 + value + 255) / 256);
    if (moves == 0) return Value::Checkmate(!whiteToMove);
    return Value::Mate(-side * moves);
  }
  // 240 to a pawn, rounded to the nearest centipawn.
  const int centipawns = static_cast<int>(std::lround(value * 100.0 / 240.0));
  return Value::Centipawns(side * centipawns);
}

std::optional<Value> FinishedValue(const pgn::Position &position, const std::vector<pgn::Position> &history) {
  if (pgn::legalMovesOf(position).empty()) {
    if (pgn::inCheck(position)) return Value::Checkmate(position.side != QUILLON_WHITE);
    return Value::Centipawns(0);
  }
  if (position.halfmoveClock >= 100) return Value::Centipawns(0);
  if (records::CannotMate(position, QUILLON_WHITE) && records::CannotMate(position, QUILLON_BLACK))
    return Value::Centipawns(0);
  // A third time the same position, counted since the last capture or pawn move.
  int seen = 1;
  const auto same = [&position](const pgn::Position &other) {
    return other.board == position.board && other.side == position.side && other.castling == position.castling &&
           other.enPassantFile == position.enPassantFile;
  };
  const size_t back = std::min<size_t>(history.size(), static_cast<size_t>(std::max(0, position.halfmoveClock)));
  for (size_t i = history.size() - back; i < history.size(); ++i) seen += same(history[i]) ? 1 : 0;
  if (seen >= 3) return Value::Centipawns(0);
  return std::nullopt;
}

double WhiteChances(const Value &value) {
  if (const int side = MatingSide(value); side != 0) return side > 0 ? 1.0 : 0.0;
  return 1.0 / (1.0 + std::pow(10.0, -value.centipawns / 400.0));
}

Mark Classify(const Value &before, const Value &after, bool whiteMoved) {
  if (!before.known || !after.known) return Mark::None;
  const double drop =
      whiteMoved ? WhiteChances(before) - WhiteChances(after) : WhiteChances(after) - WhiteChances(before);
  Mark mark = Mark::None;
  if (drop >= 0.30)
    mark = Mark::Blunder;
  else if (drop >= 0.20)
    mark = Mark::Mistake;
  else if (drop >= 0.10)
    mark = Mark::Inaccuracy;
  // Mates as players mark them, whatever the chances say: walking into a
  // forced mate from a game not already lost (no mate against the mover, and
  // not seven pawns down) is a blunder; letting one's own forced mate slip
  // is a mistake at least.
  const int mover = whiteMoved ? 1 : -1;
  const int matingBefore = MatingSide(before) * mover, matingAfter = MatingSide(after) * mover;
  const bool lostBefore = matingBefore < 0 || (matingBefore == 0 && before.centipawns * mover <= -LostCentipawns);
  if (matingAfter < 0 && !lostBefore) return Mark::Blunder;
  if (matingBefore > 0 && matingAfter <= 0 && mark != Mark::Blunder) return Mark::Mistake;
  return mark;
}

QString Glyph(Mark mark) {
  switch (mark) {
    case Mark::Inaccuracy:
      return QStringLiteral("?!");
    case Mark::Mistake:
      return QStringLiteral("?");
    case Mark::Blunder:
      return QStringLiteral("??");
    case Mark::None:
      break;
  }
  return {};
}

int Nag(Mark mark) {
  switch (mark) {
    case Mark::Inaccuracy:
      return 6;
    case Mark::Mistake:
      return 2;
    case Mark::Blunder:
      return 4;
    case Mark::None:
      break;
  }
  return 0;
}

Mark MarkOfNag(int nag) {
  switch (nag) {
    case 6:
      return Mark::Inaccuracy;
    case 2:
      return Mark::Mistake;
    case 4:
      return Mark::Blunder;
    default:
      return Mark::None;
  }
}

QString EvalText(const Value &value) {
  // Mate on the board, named by its winner's sign: readers take "#0" as the
  // side to move mated, never as a mate still to come.
  if (value.checkmate != 0) return value.checkmate > 0 ? QStringLiteral("#+0") : QStringLiteral("#-0");
  if (value.mate != 0) return QStringLiteral("#%1").arg(value.mate);
  return QString::number(value.centipawns / 100.0, 'f', 2);
}

std::optional<Value> ParseEvalText(const QString &text) {
  static const QRegularExpression mate(QStringLiteral("^#([+-]?)(\\d{1,3})$"));
  static const QRegularExpression pawns(QStringLiteral("^([+-]?)(\\d{1,4})(?:\\.(\\d{1,2}))?$"));
  const QString trimmed = text.trimmed();
  if (const QRegularExpressionMatch found = mate.match(trimmed); found.hasMatch()) {
    const int moves = found.captured(2).toInt();
    if (moves == 0) {
      // Only a sign says who gave the mate.
      if (found.captured(1).isEmpty()) return std::nullopt;
      return Value::Checkmate(found.captured(1) == QLatin1String("+"));
    }
    return Value::Mate(found.captured(1) == QLatin1String("-") ? -moves : moves);
  }
  if (const QRegularExpressionMatch found = pawns.match(trimmed); found.hasMatch()) {
    QString fraction = found.captured(3);
    while (fraction.size() < 2) fraction += u'0';
    const int amount = found.captured(2).toInt() * 100 + fraction.toInt();
    return Value::Centipawns(found.captured(1) == QLatin1String("-") ? -amount : amount);
  }
  return std::nullopt;
}

SideSummary Summarize(const std::vector<Value> &values, bool whiteFirst, bool white) {
  SideSummary summary;
  int moves = 0;
  double lost = 0;
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    const bool whiteMoved = (i % 2 == 0) == whiteFirst;
    if (whiteMoved != white || !values[i].known || !values[i + 1].known) continue;
    switch (Classify(values[i], values[i + 1], whiteMoved)) {
      case Mark::Inaccuracy:
        ++summary.inaccuracies;
        break;
      case Mark::Mistake:
        ++summary.mistakes;
        break;
      case Mark::Blunder:
        ++summary.blunders;
        break;
      case Mark::None:
        break;
    }
    const int change = CappedCentipawns(values[i + 1]) - CappedCentipawns(values[i]);
    lost += std::max(0, whiteMoved ? -change : change);
    ++moves;
  }
  summary.averageLoss = moves > 0 ? lost / moves : 0;
  return summary;
}

std::vector<pgn::PgnGame::MoveNote> NotesOf(const pgn::Position &start, const std::vector<MoveRecord> &moves,
                                            const std::vector<PositionReview> &review, std::string &startComment) {
  startComment.clear();
  std::vector<pgn::PgnGame::MoveNote> notes;
  if (review.empty()) return notes;
  if (review[0].value.known) startComment = "[%eval " + EvalText(review[0].value).toStdString() + "]";
  const size_t reviewed = std::min(moves.size(), review.size() - 1);
  notes.resize(reviewed);
  pgn::Position position = start;
  for (size_t i = 0; i < reviewed; ++i) {
    const PositionReview &before = review[i];
    const PositionReview &after = review[i + 1];
    pgn::PgnGame::MoveNote &note = notes[i];
    note.nag = Nag(Classify(before.value, after.value, position.side == QUILLON_WHITE));
    if (after.value.known) note.comment = "[%eval " + EvalText(after.value).toStdString() + "]";
    const QString played = engines::uci::Coordinates(moves[i]);
    if (!before.bestMove.isEmpty() && before.bestMove != played) {
      // The line the engine found, its first move the better one; at most
      // a few moves, as an annotator writes.
      std::vector<std::string> line;
      for (const QString &move : before.line.isEmpty() ? QStringList{before.bestMove} : before.line)
        line.push_back(move.toStdString());
      if (line.empty() || line[0] != before.bestMove.toStdString())
        line.insert(line.begin(), before.bestMove.toStdString());
      note.variation = pgn::sanLine(position, line, 8);
    }
    position = pgn::positionAfter(position, moves[i]);
  }
  return notes;
}

std::vector<PositionReview> ReviewOfNotes(const pgn::Position &start, const std::vector<MoveRecord> &moves,
                                          const std::string &startEval,
                                          const std::vector<pgn::PgnEntry::MoveNote> &notes) {
  std::vector<PositionReview> review(moves.size() + 1);
  bool any = false;
  if (const std::optional<Value> value = ParseEvalText(QString::fromStdString(startEval))) review[0].value = *value;
  pgn::Position position = start;
  std::vector<pgn::Position> history;
  for (size_t i = 0; i < moves.size(); ++i) {
    history.push_back(position);
    const std::string eval = i < notes.size() ? notes[i].eval : std::string();
    if (const std::optional<Value> value = ParseEvalText(QString::fromStdString(eval))) {
      review[i + 1].value = *value;
      any = true;
    } else if (const std::optional<Value> over = FinishedValue(pgn::positionAfter(position, moves[i]), history)) {
      // Files leave the value after a mate out, or write it as a plain "#0": the rules give it.
      review[i + 1].value = *over;
    }
    if (i >= notes.size()) {
      position = pgn::positionAfter(position, moves[i]);
      continue;
    }
    // The variation's moves, resolved in turn from the position before the move.
    pgn::Position line = position;
    for (const std::string &text : notes[i].alternative) {
      MoveRecord move{};
      std::string error;
      if (!pgn::resolveSan(text, pgn::legalMovesOf(line), move, error)) break;
      const QString coordinates = engines::uci::Coordinates(move);
      if (review[i].bestMove.isEmpty()) review[i].bestMove = coordinates;
      review[i].line << coordinates;
      line = pgn::positionAfter(line, move);
    }
    position = pgn::positionAfter(position, moves[i]);
  }
  // Where the engine agreed with the move, the file has no variation: its best move was the one played.
  for (size_t i = 0; i < moves.size(); ++i)
    if (review[i].bestMove.isEmpty()) review[i].bestMove = engines::uci::Coordinates(moves[i]);
  if (!any) return {};
  return review;
}

GameReviewer::GameReviewer(QObject *parent) : QObject(parent) {}

GameReviewer::~GameReviewer() = default;

void GameReviewer::start(const engines::EngineEntry &engine, const engines::EngineSettings &settings,
                         const QString &fen, const QStringList &moves, int msPerPosition) {
  cancel();
  m_fen = fen;
  m_moves = moves;
  m_ms = std::max(msPerPosition, 10);
  // The side to move of the start: the FEN's second field.
  m_whiteStarts = fen.isEmpty() || fen.section(u' ', 1, 1) != QLatin1String("b");
  m_results.clear();
  m_positions.clear();
  pgn::Position position = pgn::initialPosition();
  std::string error;
  if (fen.isEmpty() || pgn::parseFen(fen.toStdString(), position, error)) {
    m_positions.push_back(position);
    for (const QString &text : moves) {
      const std::optional<MoveRecord> move = pgn::legalMoveOf(position, text.toStdString());
      if (!move) break;
      position = pgn::positionAfter(position, *move);
      m_positions.push_back(position);
    }
  }
  m_engine = std::make_unique<engines::UciEngine>(engine);
  // The positions are not the window's game, whose legal moves the client
  // would check the answers against; an answer is checked when it is shown.
  m_engine->setLegalMoves({});
  m_engine->setSettings(settings);
  connect(m_engine.get(), &engines::ChessEngine::ready, this, &GameReviewer::next);
  connect(m_engine.get(), &engines::ChessEngine::bestMove, this, &GameReviewer::found);
  connect(m_engine.get(), &engines::ChessEngine::failed, this, [this](const QString &message) {
    // The engine object sent this signal; it goes once the signal has returned.
    m_engine.release()->deleteLater();
    emit failed(tr("The review failed: %1").arg(message));
  });
  m_engine->start();
}

void GameReviewer::cancel() {
  if (!m_engine) return;
  m_engine->disconnect(this);
  if (m_engine->isSearching()) m_engine->cancel();
  // Deleted from the event loop, never inside one of its own signals.
  m_engine.release()->deleteLater();
}

void GameReviewer::fail(const QString &message) {
  cancel();
  emit failed(message);
}

std::optional<Value> GameReviewer::settledValue(int done) const {
  if (done < 0 || static_cast<size_t>(done) >= m_positions.size()) return std::nullopt;
  const std::vector<pgn::Position> history(m_positions.begin(), m_positions.begin() + done);
  return FinishedValue(m_positions[static_cast<size_t>(done)], history);
}

void GameReviewer::next() {
  int done = static_cast<int>(m_results.size());
  const int total = static_cast<int>(m_moves.size()) + 1;
  // Where the game is over the rules give the value, and there is no move to find.
  while (done < total) {
    const std::optional<Value> over = settledValue(done);
    if (!over) break;
    PositionReview position;
    position.value = *over;
    m_results.push_back(position);
    ++done;
    emit progress(done, total);
    if (!m_engine) return;
  }
  if (done >= total) {
    cancel();
    emit finished();
    return;
  }
  m_engine->setGame(m_fen, m_moves.mid(0, done));
  m_engine->go(engines::SearchLimits::MoveTime(m_ms));
}

void GameReviewer::found(const QString &move) {
  const engines::SearchInfo info = m_engine->info();
  const int index = static_cast<int>(m_results.size());
  const bool whiteToMove = (index % 2 == 0) == m_whiteStarts;
  // A value that could not be read is no value of zero: the review stops
  // and says which engine sent what.
  if (!info.unreadable.isEmpty()) {
    const QString line = QString::fromStdString(pgn::excerpt(info.unreadable.simplified().toStdString()));
    fail(tr("The review failed: the engine %1 sent a line that cannot be read: \"%2\".").arg(m_engine->name(), line));
    return;
  }
  PositionReview position;
  if (info.hasValue) position.value = FromEngineValue(info.value, whiteToMove);
  position.bestMove = move;
  position.line = info.line;
  m_results.push_back(position);
  emit progress(index + 1, static_cast<int>(m_moves.size()) + 1);
  if (m_engine) next();
}

QString QuillonUciProgram() {
  // Installed beside the program; in the build folder one level up.
  const QDir here(QCoreApplication::applicationDirPath());
  for (const QString &path :
       {here.filePath(QStringLiteral("quillon-uci")), here.filePath(QStringLiteral("../quillon-uci"))}) {
    const QFileInfo file(path);
    if (file.isFile() && file.isExecutable()) return file.canonicalFilePath();
  }
  return QStandardPaths::findExecutable(QStringLiteral("quillon-uci"));
}

}  // namespace review
