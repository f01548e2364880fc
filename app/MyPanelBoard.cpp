#include "MyPanelBoard.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "BoardMarks.h"
#include "Config.h"
#include "PieceSets.h"
#include "PromoteDlg.h"
#include "platform/Cursors.h"
#include "platform/System.h"

namespace {

bool IsSquare(TSquare square) { return square.file >= 1 && square.file <= 8 && square.rank >= 1 && square.rank <= 8; }

size_t CellIndex(TSquare square) { return static_cast<size_t>((square.file - 1) * 16 + (square.rank - 1) * 2); }

QPoint Centre(const QRect &rect) { return {rect.left() + rect.width() / 2, rect.top() + rect.height() / 2}; }

int Step(int from, int to) { return to < from ? -2 : to > from ? 2 : 0; }

const QColor LastMoveTint(255, 214, 0, 110);
const QColor CheckTint(230, 0, 0, 140);
const QColor DestinationDot(20, 60, 20, 170);
// See-through enough to tell light squares from dark under the tint.
constexpr qreal SquareValueAlpha = 0.55;
constexpr double PawnUnits = 240.0;
const QChar Minus(0x2212);

QString PawnsText(int32_t value) {
  const QString digits = QString::number(std::fabs(value / PawnUnits), 'f', 2);
  if (digits == QLatin1String("0.00")) return digits;
  return (value < 0 ? QString(Minus) : QStringLiteral("+")) + digits;
}

}  // namespace

QColor ColorFromRef(uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

TPaBoard::TPaBoard(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Board"));
  // Every pixel comes from the board picture: no background is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // The cursor follows the pointer also while no button is down.
  setMouseTracking(true);
  ResizeBuffers();
}

void TPaBoard::ResizeBuffers() {
  m_square = std::max<int>(SquareSize, 1);
  MakePictures();
}

void TPaBoard::SetSquareSize(int square) {
  square = std::max<int>({square, SquareSize, 1});
  if (square == m_square && devicePixelRatioF() == m_ratio && !m_boardPicture.isNull()) return;
  m_square = square;
  MakePictures();
}

void TPaBoard::MakePictures() {
  // A piece in the hand goes back: its pictures are of the old size.
  if (m_draggedPiece.piece != 0) EndDrag(m_dragOrigin);
  const int s = m_square;
  // The pictures hold device pixels, so pieces and square edges are sharp on
  // screens that show more pixels than the program counts.
  m_ratio = devicePixelRatioF();
  m_imageRect = QRect(0, 0, s - 4, s - 4);
  const int pixels = static_cast<int>(std::lround(8 * s * m_ratio));
  m_boardPicture = QImage(pixels, pixels, QImage::Format_RGB32);
  m_boardPicture.setDevicePixelRatio(m_ratio);
  m_saveUnder = QImage(DeviceRect(QRect(0, 0, s, s)).size(), QImage::Format_RGB32);
  m_saveUnder.setDevicePixelRatio(m_ratio);
  m_saveUnder.fill(Qt::black);
  m_dragShown = false;
  setFixedSize(BoardPixelSize(), BoardPixelSize());
  DrawBoardPicture();
  update();
}

QRect TPaBoard::DeviceRect(const QRect &rect) const {
  const auto at = [this](int v) { return static_cast<int>(std::lround(v * m_ratio)); };
  return QRect(QPoint(at(rect.left()), at(rect.top())), QPoint(at(rect.right() + 1) - 1, at(rect.bottom() + 1) - 1));
}

int TPaBoard::BoardPixelSize() const { return 8 * m_square; }

void TPaBoard::ReloadPosition() {
  // A piece still in the hand goes back first: the new position replaces it.
  if (m_draggedPiece.piece != 0) EndDrag(m_dragOrigin);
  GetBoard(m_cells);
  PrepareLegalMoves();
  MoveRecord last{};
  if (GetLastMove(&last) != QUILLON_OK) last = {};
  // The whole board goes to the screen below in one copy, the marks with it.
  UpdateMarks(last, false);
  // The tables were of the position before.
  TakeSquareValues(m_valuesPiece);
  DrawBoardPicture();
  CopyToScreen(rect());
}

void TPaBoard::PrepareLegalMoves() {
  const MoveRecord pattern{};
  m_legalMoves.fill(MoveRecord{});
  GetValidMoves(&pattern, m_legalMoves.data(), LegalMoveRoom - 1);
}

void TPaBoard::ShowMove(const MoveRecord &move) {
  if (move.piece == 0) return;
  // A move played for the user while a piece is in the hand (the Think command
  // twice): the piece goes back, so that the cells are the position the move starts from.
  if (m_draggedPiece.piece != 0) EndDrag(m_dragOrigin);
  const TSquare from{move.fromFile, move.fromRank}, to{move.toFile, move.toRank};
  // The new last move is marked as its piece sets off, the check once all of it stands.
  UpdateMarks(move);

  // Step 1. The moving piece.
  if (Config.AnimateMoves == 0)
    PlacePiece(to, LiftPiece(from));
  else
    SlideMove(move.piece, from, to);

  // Step 2. What else the move changes.
  ShowSecondPiece(move);
  // The promotion's new piece, in the colour of the pawn.
  if (move.special == 3 && IsSquare(to)) PlacePiece(to, {move.piece, Cell(to).colour});
  UpdateMarks(move);
  ShowSquareValuesOf(m_valuesPiece);
}

void TPaBoard::UpdateMarks(const MoveRecord &move, bool toScreen) {
  const TSquare before[] = {m_lastFrom, m_lastTo, m_checked};
  const bool none = move.piece == 0;
  m_lastFrom = none ? NoSquare : TSquare{move.fromFile, move.fromRank};
  m_lastTo = none ? NoSquare : TSquare{move.toFile, move.toRank};
  m_checked = CheckedKing();
  if (!toScreen || (before[0] == m_lastFrom && before[1] == m_lastTo && before[2] == m_checked)) return;
  for (const TSquare square : {before[0], before[1], before[2], m_lastFrom, m_lastTo, m_checked})
    DrawSquare(square, true);
}

TSquare TPaBoard::CheckedKing() const {
  // Read from the cells the board shows, not asked of the engine, which may be
  // searching while an engine move is shown. In a legal position only the
  // side to move can stand in check.
  const auto at = [this](int file, int rank) -> TPiece {
    if (file < 1 || file > 8 || rank < 1 || rank > 8) return {};
    return Cell({static_cast<uint8_t>(file), static_cast<uint8_t>(rank)});
  };
  static constexpr int Knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  static constexpr int Lines[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (int file = 1; file <= 8; ++file)
    for (int rank = 1; rank <= 8; ++rank) {
      const TPiece king = at(file, rank);
      if (king.piece != QUILLON_KING) continue;
      const auto enemy = [&](TPiece piece, int code) { return piece.piece == code && piece.colour != king.colour; };
      const TSquare square{static_cast<uint8_t>(file), static_cast<uint8_t>(rank)};
      // A pawn takes toward the far side of its own colour.
      const int ahead = king.colour == QUILLON_WHITE ? 1 : -1;
      if (enemy(at(file - 1, rank + ahead), QUILLON_PAWN) || enemy(at(file + 1, rank + ahead), QUILLON_PAWN))
        return square;
      for (const auto &step : Knight)
        if (enemy(at(file + step[0], rank + step[1]), QUILLON_KNIGHT)) return square;
      for (int line = 0; line < 8; ++line) {
        const int df = Lines[line][0], dr = Lines[line][1];
        const int slider = line < 4 ? QUILLON_ROOK : QUILLON_BISHOP;
        for (int distance = 1; distance <= 7; ++distance) {
          const TPiece piece = at(file + distance * df, rank + distance * dr);
          if (piece.piece == QUILLON_EMPTY) {
            if (file + distance * df < 1 || file + distance * df > 8 || rank + distance * dr < 1 ||
                rank + distance * dr > 8)
              break;
            continue;
          }
          if (enemy(piece, slider) || enemy(piece, QUILLON_QUEEN) || (distance == 1 && enemy(piece, QUILLON_KING)))
            return square;
          break;
        }
      }
    }
  return NoSquare;
}

int TPaBoard::MarksOf(TSquare square) const {
  if (m_setupMode || !IsSquare(square)) return NoMark;
  const TBoardMarks &options = BoardMarks();
  int marks = NoMark;
  if (options.lastMove && (square == m_lastFrom || square == m_lastTo)) marks |= LastMoveMark;
  if (options.check && square == m_checked) marks |= CheckMark;
  if (options.legalMoves && m_showDestinations && LookUpLegalMove(TFindMode::To, square)) marks |= DestinationMark;
  return marks;
}

void TPaBoard::ShowSecondPiece(const MoveRecord &move) {
  const TSquare extra1{move.extra1File, move.extra1Rank}, extra2{move.extra2File, move.extra2Rank};
  switch (move.special) {
    case 1:  // en passant: the pawn taken
      LiftPiece(extra1);
      break;
    case 2:  // castling: the rook
      if (Config.AnimateMoves == 0)
        PlacePiece(extra2, LiftPiece(extra1));
      else
        SlideMove(QUILLON_ROOK, extra1, extra2);
      break;
    default:
      break;
  }
}

void TPaBoard::SlideMove(int pieceCode, TSquare from, TSquare to) {
  if (!IsSquare(from) || !IsSquare(to) || Cell(from).piece == 0) return;

  // Step 1. From the centre of one square to the centre of the other.
  const QRect origin = SquareRect(from), target = SquareRect(to);
  QPoint at = Centre(origin);
  const QPoint end = Centre(target);

  // Step 2. Two pixels a frame in each direction that has a way to go.
  int dx = Step(origin.left(), target.left());
  int dy = Step(origin.top(), target.top());

  // Step 3. The piece leaves its square and becomes the dragged piece.
  const TPiece piece = LiftPiece(from, false);
  m_draggedPiece = piece;
  StartDragImage(at, origin);

  // Step 4. Frame by frame; a knight (not a pawn promoting to one) goes
  // vertically first, then horizontally.
  const bool verticalFirst = pieceCode == QUILLON_KNIGHT && piece.piece == QUILLON_KNIGHT;
  do {
    if (!verticalFirst)
      at += QPoint(dx, dy);
    else if (at.y() != end.y())
      at.ry() += dy;
    else
      at.rx() += dx;
    MoveDragImage(at, true);
    if (std::abs(at.x() - end.x()) < std::abs(dx)) dx = end.x() - at.x();
    if (std::abs(at.y() - end.y()) < std::abs(dy)) dy = end.y() - at.y();
    platform::YieldProcessor();
  } while (at != end);

  // Step 5. The dragged image lies inside the target square, which is drawn anew with the piece.
  m_dragShown = false;
  m_draggedPiece = {};
  PlacePiece(to, piece);
}

void TPaBoard::PlacePiece(TSquare square, TPiece piece, bool toScreen) {
  if (!IsSquare(square)) return;
  m_cells[CellIndex(square)] = piece.piece;
  m_cells[CellIndex(square) + 1] = piece.colour;
  DrawSquare(square, toScreen);
}

TPiece TPaBoard::LiftPiece(TSquare square, bool toScreen) {
  if (!IsSquare(square)) return {};
  const TPiece piece = Cell(square);
  m_cells[CellIndex(square)] = 0;
  DrawSquare(square, toScreen);
  return piece;
}

void TPaBoard::DrawSquare(TSquare square, bool toScreen) {
  if (!IsSquare(square) || m_boardPicture.isNull()) return;
  const QRect rect = SquareRect(square);
  // A dragged piece over the square stays on top of it.
  const bool underDrag = m_dragShown && rect.intersects(m_dragRect);
  if (underDrag) RestoreSaveUnder();
  {
    QPainter painter(&m_boardPicture);
    PaintSquare(painter, square);
  }
  if (underDrag) DrawDraggedPiece();
  if (toScreen) CopyToScreen(underDrag ? rect.united(m_dragRect) : rect);
}

TSquare TPaBoard::SquareAt(QPoint point) const {
  const int s = m_square;
  if (s == 0) return NoSquare;
  // Divisions truncate toward zero: up to a square's width left of or below
  // the board still counts as the first column or row.
  const int column = point.x() / s;
  const int row = (height() - 1 - point.y()) / s;
  if (column < 0 || column > 7 || row < 0 || row > 7) return NoSquare;
  if (Config.BoardReversed) return {static_cast<uint8_t>(8 - column), static_cast<uint8_t>(8 - row)};
  return {static_cast<uint8_t>(column + 1), static_cast<uint8_t>(row + 1)};
}

QRect TPaBoard::SquareRect(TSquare square) const {
  const int s = m_square;
  const int h = height();
  if (Config.BoardReversed) return {(8 - square.file) * s, h - (9 - square.rank) * s, s, s};
  return {(square.file - 1) * s, h - square.rank * s, s, s};
}

TPiece TPaBoard::Cell(TSquare square) const {
  if (!IsSquare(square)) return {};
  return {m_cells[CellIndex(square)], m_cells[CellIndex(square) + 1]};
}

void TPaBoard::paintEvent(QPaintEvent *) {
  // Moved to a screen of another pixel ratio: the pictures follow.
  if (!m_copyOnly && devicePixelRatioF() != m_ratio) MakePictures();
  if (!m_copyOnly) DrawBoardPicture();
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), m_boardPicture);
}

void TPaBoard::changeEvent(QEvent *event) {
  // No repaint when the enabled state changes.
  if (event->type() == QEvent::EnabledChange) return;
  QWidget::changeEvent(event);
}

QRect TPaBoard::DragRectAt(QPoint centre) const {
  const int s = m_square;
  return {centre.x() - s / 2 + 2, centre.y() - s / 2 + 2, s - 4, s - 4};
}

void TPaBoard::StartDragImage(QPoint centre, const QRect &uncovered) {
  m_dragRect = DragRectAt(centre);
  DrawDraggedPiece();
  CopyToScreen(uncovered.isEmpty() ? m_dragRect : m_dragRect.united(uncovered));
}

void TPaBoard::MoveDragImage(QPoint centre, bool withPiece) {
  const QRect old = m_dragRect;
  RestoreSaveUnder();
  m_dragRect = DragRectAt(centre);
  if (withPiece) {
    DrawDraggedPiece();
  } else {
    SaveUnder();
    m_dragShown = false;
  }
  CopyToScreen(old.united(m_dragRect));
}

void TPaBoard::DrawBoardPicture() {
  if (m_boardPicture.isNull()) return;
  {
    QPainter painter(&m_boardPicture);
    for (uint8_t file = 1; file <= 8; ++file)
      for (uint8_t rank = 1; rank <= 8; ++rank) PaintSquare(painter, {file, rank});
  }
  if (m_dragShown) DrawDraggedPiece();
}

void TPaBoard::PaintSquare(QPainter &painter, TSquare square) {
  const QRect rect = SquareRect(square);
  // h1 and a8 are light, a1 is dark.
  const bool light = (square.file + square.rank) % 2 != 0;
  painter.fillRect(rect, ColorFromRef(light ? Config.LightSquareColor : Config.DarkSquareColor));
  const int marks = MarksOf(square);
  // Tints see-through, so the square's own colour still tells light from dark.
  if (marks & LastMoveMark) painter.fillRect(rect, LastMoveTint);
  if (marks & CheckMark) painter.fillRect(rect, CheckTint);
  if (m_shownValues && !m_setupMode) {
    const reasons::SquareTable &table = *m_shownValues;
    const int32_t value = table.values[static_cast<size_t>((square.rank - 1) * 8 + square.file - 1)];
    painter.fillRect(rect, SquareValueTint(value, table.lowest, table.highest));
  }
  const TPiece piece = Cell(square);
  if (piece.piece != 0)
    DrawPiece(painter, rect.topLeft() + QPoint(2, 2), piece.piece, piece.colour, m_square - 4, m_ratio);
  if (marks & DestinationMark) {
    // On top of a piece that would be taken, so every destination shows.
    const qreal radius = std::max(m_square / 8.0, 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DestinationDot);
    painter.drawEllipse(QRectF(rect).center(), radius, radius);
    painter.restore();
  }
}

void TPaBoard::SaveUnder() {
  // Source rectangles count the picture's own (device) pixels.
  QPainter painter(&m_saveUnder);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), m_boardPicture, DeviceRect(m_dragRect));
}

void TPaBoard::RestoreSaveUnder() {
  if (!m_dragShown) return;
  QPainter painter(&m_boardPicture);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(m_dragRect.topLeft(), m_saveUnder, QRect(QPoint(0, 0), DeviceRect(m_dragRect).size()));
}

void TPaBoard::DrawDraggedPiece() {
  if (m_boardPicture.isNull()) return;
  SaveUnder();
  QPainter painter(&m_boardPicture);
  DrawPiece(painter, m_dragRect.topLeft(), m_draggedPiece.piece, m_draggedPiece.colour, m_square - 4, m_ratio);
  m_dragShown = true;
}

void TPaBoard::CopyToScreen(const QRect &rect) {
  // Painted now, not when the event loop next runs: a slide draws all its frames
  // before it returns.
  if (!isVisible() || rect.isEmpty()) return;
  m_copyOnly = true;
  repaint(rect);
  m_copyOnly = false;
}

// Mouse input

bool TPaBoard::FindLegalMove(TFindMode mode, TSquare square) {
  const MoveRecord *move = LookUpLegalMove(mode, square);
  if (!move) return false;
  m_chosenMove = *move;
  return true;
}

const MoveRecord *TPaBoard::LookUpLegalMove(TFindMode mode, TSquare square) const {
  if (!IsSquare(square)) return nullptr;
  for (const MoveRecord &move : m_legalMoves) {
    if (move.piece == 0) break;
    if (mode == TFindMode::From) {
      if (TSquare{move.fromFile, move.fromRank} == square) return &move;
    } else if (TSquare{move.fromFile, move.fromRank} == m_dragOrigin && TSquare{move.toFile, move.toRank} == square) {
      return &move;
    }
  }
  return nullptr;
}

int TPaBoard::HoverCursor(TSquare square) const {
  if (!m_enabled) return platform::CursorQuery;
  return LookUpLegalMove(TFindMode::From, square) ? platform::CursorHand : platform::CursorDefault;
}

void TPaBoard::SetCursorNumber(int number) {
  if (number == platform::CursorDefault)
    unsetCursor();
  else
    setCursor(platform::Cursor(number));
}

void TPaBoard::mousePressEvent(QMouseEvent *event) {
  if (m_setupMode)
    SetupMouseDown(event->button(), event->position().toPoint());
  else
    PlayMouseDown(event->button(), event->position().toPoint());
}

void TPaBoard::mouseMoveEvent(QMouseEvent *event) {
  if (m_setupMode)
    SetupMouseMove(event->position().toPoint());
  else
    PlayMouseMove(event->position().toPoint());
}

void TPaBoard::mouseReleaseEvent(QMouseEvent *event) {
  if (m_setupMode)
    SetupMouseUp(event->position().toPoint());
  else
    PlayMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void TPaBoard::PlayMouseDown(Qt::MouseButton button, QPoint point) {
  if (!m_enabled || m_draggedPiece.piece != 0 || button != Qt::LeftButton) return;
  const TSquare square = SquareAt(point);
  if (Cell(square).piece == 0) return;  // no square, or an empty one
  if (!FindLegalMove(TFindMode::From, square)) {
    platform::DefaultBeep();
    return;
  }
  BeginDrag(square, point);
}

void TPaBoard::PlayMouseMove(QPoint point) {
  const TSquare square = SquareAt(point);
  if (m_draggedPiece.piece == 0) {
    SetCursorNumber(HoverCursor(square));
    // Over an empty square the last piece's tint stays, so that it does not
    // flicker on the way from one piece to another.
    const TPiece hovered = Cell(square);
    if (m_showValues && hovered.piece != 0 && (hovered != m_valuesPiece || !m_shownValues)) ShowSquareValuesOf(hovered);
    return;
  }
  MoveDragImage(point, true);
  const bool droppable = square == m_dragOrigin || LookUpLegalMove(TFindMode::To, square);
  platform::SetScreenCursor(droppable ? platform::CursorDrag : platform::CursorNoDrop);
}

void TPaBoard::PlayMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint point) {
  // Any button drops the piece, wherever the pointer is.
  if (m_draggedPiece.piece == 0) return;
  const TSquare target = SquareAt(point);
  const TSquare origin = m_dragOrigin;
  if (FindLegalMove(TFindMode::To, target)) {
    const TPiece covered = EndDrag(target);
    if (CompleteMove()) {
      emit MouseUp(button, shift, point);
    } else {
      // No promotion piece chosen: the move is not made, board and engine stay as they were.
      PlacePiece(origin, LiftPiece(target, false), false);
      PlacePiece(target, covered, false);
      CopyToScreen(SquareRect(origin).united(SquareRect(target)));
    }
  } else {
    EndDrag(origin);
  }
  SetCursorNumber(HoverCursor(SquareAt(point)));
}

void TPaBoard::BeginDrag(TSquare origin, QPoint point) {
  m_dragOrigin = origin;
  platform::SetScreenCursor(platform::CursorDrag);
  // The release must come here even when it happens outside the board.
  grabMouse();
  m_draggedPiece = LiftPiece(origin, false);
  m_showDestinations = !m_setupMode && BoardMarks().legalMoves;
  // The tint and the lifted piece reach the screen in one copy.
  const bool tinted = TakeSquareValues(m_draggedPiece);
  const bool whole = m_showDestinations || tinted;
  if (whole) DrawBoardPicture();
  StartDragImage(point, whole ? rect() : SquareRect(origin));
}

TPiece TPaBoard::EndDrag(TSquare square) {
  // The dragged image leaves the picture and the piece lands on its square in
  // the same copy to the screen: no frame shows the board without it.
  const QRect shown = m_dragRect;
  RestoreSaveUnder();
  m_dragShown = false;
  const TPiece piece = m_draggedPiece;
  m_draggedPiece = {};
  if (mouseGrabber() == this) releaseMouse();
  platform::SetScreenCursor(platform::CursorDefault);
  const TPiece covered = Cell(square);
  PlacePiece(square, piece, false);
  const bool destinationsShown = m_showDestinations;
  m_showDestinations = false;
  if (destinationsShown) DrawBoardPicture();
  CopyToScreen(destinationsShown ? rect() : shown.united(SquareRect(square)));
  return covered;
}

void TPaBoard::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  if (m_draggedPiece.piece == 0) ShowSquareValuesOf({});
}

// Square values

void TPaBoard::SetShowSquareValues(bool on) {
  m_showValues = on;
  ShowSquareValuesOf(on ? m_draggedPiece : TPiece{});
}

bool TPaBoard::TakeSquareValues(TPiece piece) {
  if (!m_showValues || m_setupMode) piece = {};
  m_valuesPiece = piece;
  std::optional<reasons::SquareTable> next;
  if (piece.piece != 0 && m_valuesSource)
    if (const reasons::SquareTable *table = m_valuesSource(piece.colour, piece.piece)) next = *table;
  if (next == m_shownValues) return false;
  m_shownValues = next;
  emit SquareValuesShown();
  return true;
}

void TPaBoard::ShowSquareValuesOf(TPiece piece) {
  if (!TakeSquareValues(piece)) return;
  DrawBoardPicture();
  CopyToScreen(rect());
}

QString TPaBoard::SquareValuesLegend() const {
  if (!m_shownValues) return {};
  static const char *const Names[] = {"", "king", "queen", "rook", "bishop", "knight", "pawn"};
  const reasons::SquareTable &table = *m_shownValues;
  return QStringLiteral("%1 %2  %3 \u2026 %4")
      .arg(table.colour == QUILLON_WHITE ? QStringLiteral("White") : QStringLiteral("Black"),
           QLatin1String(Names[table.piece <= QUILLON_PAWN ? table.piece : 0]), PawnsText(table.lowest),
           PawnsText(table.highest));
}

QColor TPaBoard::SquareValueTint(int32_t value, int32_t lowest, int32_t highest) {
  const double share = highest > lowest
                           ? std::clamp(double(int64_t{value} - lowest) / double(int64_t{highest} - lowest), 0.0, 1.0)
                           : 0.5;
  // Blue (hue 240) for the lowest entry, through green and yellow, to red for the highest.
  return QColor::fromHsvF(static_cast<float>((1.0 - share) * 240.0 / 360.0), 1.0f, 1.0f,
                          static_cast<float>(SquareValueAlpha));
}

bool TPaBoard::CompleteMove() {
  const TSquare to{m_chosenMove.toFile, m_chosenMove.toRank};
  if (m_chosenMove.special != 3) {
    ShowSecondPiece(m_chosenMove);
    return true;
  }
  // A promotion: the chooser is asked, on top of the board, which piece the pawn becomes.
  int choice = TPromote::NoPromotion;
  {
    // In the colour of the pawn, whatever side the engine's search has on the move.
    TPromote chooser(Cell(to).colour, this);
    choice = chooser.exec();
  }
  if (choice < QUILLON_QUEEN || choice > QUILLON_KNIGHT) return false;
  m_chosenMove.piece = static_cast<uint8_t>(choice);
  PlacePiece(to, {m_chosenMove.piece, Cell(to).colour});
  return true;
}

// Setup mode

namespace {
bool OnEdgeRank(TSquare square) { return square.rank == 1 || square.rank == 8; }
}  // namespace

void TPaBoard::SetupMouseDown(Qt::MouseButton button, QPoint point) {
  if (!m_enabled || m_draggedPiece.piece != 0) return;
  const TSquare square = SquareAt(point);
  if (!IsSquare(square)) return;
  const TPiece piece = Cell(square);
  if (button == Qt::LeftButton) {
    if (piece.piece != QUILLON_EMPTY) {
      BeginDrag(square, point);  // no legality in setup mode
    } else if (!(m_setupPiece == QUILLON_PAWN && OnEdgeRank(square))) {
      PlacePiece(square, {static_cast<uint8_t>(m_setupPiece), m_setupColour});
    }
  } else if (button == Qt::RightButton && piece.piece != QUILLON_EMPTY && piece.piece != QUILLON_KING) {
    LiftPiece(square);
  }
}

void TPaBoard::SetupMouseMove(QPoint point) {
  if (m_draggedPiece.piece != 0) {
    MoveDragImage(point, true);
    return;
  }
  const TSquare square = SquareAt(point);
  if (!m_enabled)
    SetCursorNumber(platform::CursorQuery);
  else if (!IsSquare(square))
    SetCursorNumber(platform::CursorDefault);
  else
    SetCursorNumber(Cell(square).piece != QUILLON_EMPTY ? platform::CursorHand : platform::CursorCross);
}

void TPaBoard::SetupMouseUp(QPoint point) {
  if (m_draggedPiece.piece == 0) return;
  const TPiece piece = m_draggedPiece;
  const TSquare target = SquareAt(point);
  const TSquare origin = m_dragOrigin;
  if (!IsSquare(target)) {
    // Off the board: a king comes back, anything else leaves the board.
    EndDrag(origin);
    if (piece.piece != QUILLON_KING) LiftPiece(origin);
  } else if (Cell(target).piece == QUILLON_KING || (piece.piece == QUILLON_PAWN && OnEdgeRank(target))) {
    EndDrag(origin);
  } else {
    EndDrag(target);
  }
  SetupMouseMove(point);
}

void TPaBoard::ClearSetupBoard() {
  for (uint8_t file = 1; file <= 8; ++file)
    for (uint8_t rank = 1; rank <= 8; ++rank) {
      const TSquare square{file, rank};
      const TPiece piece = Cell(square);
      if (piece.piece != QUILLON_EMPTY && piece.piece != QUILLON_KING) LiftPiece(square);
    }
  DrawBoardPicture();
  update();
}

void TPaBoard::FlipSetupBoard(int tag) {
  if (tag != 1 && tag != 2) return;
  uint8_t before[QUILLON_BOARD_BYTES];
  std::copy(std::begin(m_cells), std::end(m_cells), before);
  std::fill(std::begin(m_cells), std::end(m_cells), uint8_t{0});
  for (uint8_t file = 1; file <= 8; ++file)
    for (uint8_t rank = 1; rank <= 8; ++rank) {
      const size_t from = CellIndex({file, rank});
      if (before[from] == QUILLON_EMPTY) continue;
      const TSquare to =
          tag == 1 ? TSquare{file, static_cast<uint8_t>(9 - rank)} : TSquare{static_cast<uint8_t>(9 - file), rank};
      m_cells[CellIndex(to)] = before[from];
      m_cells[CellIndex(to) + 1] = tag == 1 ? static_cast<uint8_t>(before[from + 1] ^ 1) : before[from + 1];
    }
  DrawBoardPicture();
  update();
}

uint8_t TPaBoard::ApplySetupPosition(uint8_t side) const {
  uint8_t board[QUILLON_BOARD_BYTES] = {};
  int count[2] = {0, 0};
  for (size_t i = 0; i < QUILLON_BOARD_BYTES; i += 2) {
    if (m_cells[i] == QUILLON_EMPTY) continue;
    board[i] = m_cells[i];
    board[i + 1] = m_cells[i + 1];
    ++count[m_cells[i + 1] & 1];
  }
  if (count[QUILLON_WHITE] > 16) return TooManyWhitePieces;
  if (count[QUILLON_BLACK] > 16) return TooManyBlackPieces;
  return SetBoard(side, board);
}
