#pragma once

// The board panel: shows the position of the current game and is the surface
// on which the user moves pieces. It keeps its own copy of the engine's
// position and draws it through an off-screen picture of the whole board, so
// that dragging and sliding pieces never flicker.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "Reasons.h"
#include "quillon.h"

class QPainter;

// A square as (file, rank), both 1..8, file 1 = a, rank 1 = White's back rank;
// (0, 0) is no square.
struct TSquare {
  uint8_t file = 0;
  uint8_t rank = 0;
  friend bool operator==(TSquare, TSquare) = default;
};

constexpr TSquare NoSquare{};

// A piece code (0 empty, 1 king .. 6 pawn) with its colour (0 White, 1 Black).
struct TPiece {
  uint8_t piece = 0;
  uint8_t colour = 0;
  friend bool operator==(TPiece, TPiece) = default;
};

// A settings colour (0x00BBGGRR) as a QColor.
QColor ColorFromRef(uint32_t color);

// Room of the legal-move list: every legal move of a position and the closing zero record.
constexpr int LegalMoveRoom = 450;

// How FindLegalMove matches a square: as the origin of a move, or as the
// destination of a move from the drag origin.
enum class TFindMode { From, To };

class TPaBoard : public QWidget {
  Q_OBJECT

 public:
  explicit TPaBoard(QWidget *parent = nullptr);

  // Sizes the board picture (8s × 8s) and the save-under picture (s × s) for
  // the current SquareSize; after a new piece set, before the next layout.
  void ResizeBuffers();
  // The board grows with the window: squares of `square` pixels, never
  // smaller than the piece set's SquareSize.
  void SetSquareSize(int square);
  // The side of a square now: SquareSize, or more in a larger window.
  int Square() const { return m_square; }
  // Width and height the panel needs: 8 squares.
  int BoardPixelSize() const;

  // Takes the position from the engine, prepares the legal moves and paints the whole board.
  void ReloadPosition();
  // Fetches every legal move of the side to move; the list ends with a zero piece byte.
  void PrepareLegalMoves();

  // Shows a move the engine made (a record from GetLastMove); piece byte 0 shows nothing.
  void ShowMove(const MoveRecord &move);
  // Slides the piece on `from` to `to`, 2 pixels a frame; `pieceCode` 5 (a
  // knight that is not a promotion) goes vertically first.
  void SlideMove(int pieceCode, TSquare from, TSquare to);

  // Puts `piece` on `square` and redraws the square (on the screen too, unless
  // a caller shows several changes at once).
  void PlacePiece(TSquare square, TPiece piece, bool toScreen = true);
  // Takes the piece off `square` (the colour byte stays) and redraws the square.
  TPiece LiftPiece(TSquare square, bool toScreen = true);
  // Redraws one square into the board picture and, when `toScreen`, onto the screen.
  void DrawSquare(TSquare square, bool toScreen);

  // The square under a point of the panel, or NoSquare.
  TSquare SquareAt(QPoint point) const;
  // Where `square` lies on the panel.
  QRect SquareRect(TSquare square) const;

  // The panel ignores the enabled state of its window: it goes on receiving
  // mouse events while disabled (to show that it is not the user's turn) and
  // is not repainted when the state changes. This is its own flag.
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool Enabled() const { return m_enabled; }

  // The first legal move that starts on `square` (From), or that goes from the
  // drag origin to `square` (To), becomes the chosen move; false when there is
  // none, and the chosen move stays as it was.
  bool FindLegalMove(TFindMode mode, TSquare square);

  TPiece Cell(TSquare square) const;
  const MoveRecord *LegalMoves() const { return m_legalMoves.data(); }
  const MoveRecord &ChosenMove() const { return m_chosenMove; }
  TPiece DraggedPiece() const { return m_draggedPiece; }
  TSquare DragOrigin() const { return m_dragOrigin; }
  const QImage &BoardPicture() const { return m_boardPicture; }

  // What a square shows of what just happened, by the options in BoardMarks.
  enum Mark { NoMark = 0, LastMoveMark = 1, CheckMark = 2, DestinationMark = 4 };
  int MarksOf(TSquare square) const;

  // Setup mode: the position is edited freely and handed to the engine whole.
  // Empties every square but the kings' squares.
  void ClearSetupBoard();
  // Tag 1: the colours change and the ranks turn round; tag 2: the files turn round.
  void FlipSetupBoard(int tag);
  // ApplySetupPosition's answers of its own, beside SetBoard's.
  static constexpr uint8_t TooManyBlackPieces = 10;
  static constexpr uint8_t TooManyWhitePieces = 11;
  // Gives the squares to the engine with `side` to move: 0 accepted, more
  // than 16 pieces of one colour refused (the engine is not asked then), else
  // what SetBoard answers. The squares stay as they are.
  uint8_t ApplySetupPosition(uint8_t side) const;

  // Board → "Show square values": while a piece is in the hand, or else for
  // the piece last under the mouse, every square is tinted by that piece's
  // table, cold for its lowest entry, warm for its highest. `source` gives a
  // table of the position shown, or null while the engine cannot be asked.
  using SquareValuesSource = std::function<const reasons::SquareTable *(uint8_t colour, uint8_t piece)>;
  void SetSquareValuesSource(SquareValuesSource source) { m_valuesSource = std::move(source); }
  void SetShowSquareValues(bool on);
  bool ShowSquareValues() const { return m_showValues; }
  // The table the tint shows, or null when the board is not tinted.
  const reasons::SquareTable *shownSquareValues() const { return m_shownValues ? &*m_shownValues : nullptr; }
  // The piece and the range of its table in pawns ("White knight  −0.40 … +0.85"); empty without a tint.
  QString SquareValuesLegend() const;
  // The tint of an entry between the lowest and the highest of its table.
  static QColor SquareValueTint(int32_t value, int32_t lowest, int32_t highest);

  bool SetupMode() const { return m_setupMode != 0; }
  void SetSetupMode(bool on) { m_setupMode = on ? 1 : 0; }
  int32_t SetupPiece() const { return m_setupPiece; }
  uint8_t SetupColour() const { return m_setupColour; }
  void SetSetupPiece(int32_t piece, uint8_t colour) {
    m_setupPiece = piece;
    m_setupColour = colour;
  }

 signals:
  // The user has dropped a legal move and the board shows it complete; the
  // chosen move holds it. Fired with the button, the shift state and the
  // point of the release that dropped it.
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint point);
  // Another table tints the board, or none does.
  void SquareValuesShown();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

  // The extras of the chosen move once its piece stands on the destination:
  // the pawn taken en passant, the castling rook, the promotion piece from the
  // chooser. False when the chooser was cancelled: the move is not made.
  bool CompleteMove();

  // Drag drawing, shared by sliding and by dragging with the mouse. The
  // dragged piece is drawn into the board picture, the pixels it covers kept
  // in the save-under picture. `uncovered`, the square the piece left, goes
  // to the screen in the same copy, so the piece is never seen twice or not at all.
  void StartDragImage(QPoint centre, const QRect &uncovered = QRect());
  virtual void MoveDragImage(QPoint centre, bool withPiece);
  QRect DragRectAt(QPoint centre) const;

 private:
  // Play mode: only pieces with a legal move are lifted, only legal drops are
  // played. Setup mode edits positions with handlers of its own.
  void PlayMouseDown(Qt::MouseButton button, QPoint point);
  void PlayMouseMove(QPoint point);
  void PlayMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint point);
  // Setup mode: the same gestures edit the position freely.
  void SetupMouseDown(Qt::MouseButton button, QPoint point);
  void SetupMouseMove(QPoint point);
  void SetupMouseUp(QPoint point);

  const MoveRecord *LookUpLegalMove(TFindMode mode, TSquare square) const;
  // The panel's cursor over `square` while nothing is dragged.
  int HoverCursor(TSquare square) const;
  void SetCursorNumber(int number);
  // Lifts the piece on `origin` as the dragged piece, drawn centred on `point`;
  // the mouse is grabbed until the drop.
  void BeginDrag(TSquare origin, QPoint point);
  // Ends the drag: the dragged piece stands on `square` (the drop or the
  // origin), shown in one copy to the screen; gives what stood there before.
  TPiece EndDrag(TSquare square);
  // The pawn taken en passant and the castling rook, as they follow the moving piece.
  void ShowSecondPiece(const MoveRecord &move);
  // The king of either colour that stands attacked in the cells, or NoSquare.
  TSquare CheckedKing() const;
  // Takes `move` as the last move and the checked king anew; with `toScreen`
  // the squares whose marks changed are redrawn and shown.
  void UpdateMarks(const MoveRecord &move, bool toScreen = true);

  // Takes the table of `piece` (none: no tint) for the position shown; true
  // when the tint changed and the board is to be drawn anew.
  bool TakeSquareValues(TPiece piece);
  // The same, and the whole board drawn and shown when the tint changed.
  void ShowSquareValuesOf(TPiece piece);

  // Fills the board picture with all 64 squares, the dragged piece on top.
  void DrawBoardPicture();
  void PaintSquare(QPainter &painter, TSquare square);
  // The board picture under the drag rectangle into the save-under picture, and back.
  void SaveUnder();
  void RestoreSaveUnder();
  // Draws the dragged piece into the board picture at the drag rectangle,
  // saving first what it covers.
  void DrawDraggedPiece();
  // Copies a part of the board picture to the screen at once.
  void CopyToScreen(const QRect &rect);
  // The pictures for the square size and the screen's pixel ratio.
  void MakePictures();
  // A rectangle of the panel in the pictures' own pixels.
  QRect DeviceRect(const QRect &rect) const;

  uint8_t m_cells[QUILLON_BOARD_BYTES] = {};
  TPiece m_draggedPiece;
  QRect m_dragRect;
  QRect m_imageRect;
  TSquare m_dragOrigin;
  QImage m_boardPicture;
  QImage m_saveUnder;
  std::array<MoveRecord, LegalMoveRoom> m_legalMoves{};
  MoveRecord m_chosenMove{};
  uint8_t m_setupMode = 0;
  int32_t m_setupPiece = QUILLON_PAWN;
  uint8_t m_setupColour = QUILLON_WHITE;

  int m_square = 0;          // side of a square, logical pixels
  qreal m_ratio = 1;         // device pixels per logical pixel of the pictures
  bool m_dragShown = false;  // the dragged piece is in the board picture
  bool m_enabled = true;
  bool m_copyOnly = false;  // the paint under way copies the picture without redrawing it
  // The marks' squares: the last move's origin and destination, the checked king.
  TSquare m_lastFrom, m_lastTo, m_checked;
  bool m_showDestinations = false;  // the user has lifted a piece in play
  bool m_showValues = false;
  SquareValuesSource m_valuesSource;
  TPiece m_valuesPiece;  // whose table the tint is to show
  std::optional<reasons::SquareTable> m_shownValues;
};
