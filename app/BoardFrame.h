#pragma once

// The frame around the board: it fills the centre of the main window, keeps
// the board in its middle and draws a bevelled border and, when the settings
// ask for them, the file letters and rank digits around the board.

#include <QFrame>
#include <QRgb>

class TBoardFrame : public QFrame {
  Q_OBJECT

 public:
  enum TBevelCut { bvNone, bvLowered, bvRaised };

  explicit TBoardFrame(QWidget *parent = nullptr);

  TBevelCut BevelOuter() const { return m_bevelOuter; }
  TBevelCut BevelInner() const { return m_bevelInner; }
  int BevelWidth() const { return m_bevelWidth; }
  int BorderWidth() const { return m_borderWidth; }
  void SetBevels(TBevelCut outer, TBevelCut inner, int bevelWidth, int borderWidth);

  // Room kept on each side of the board: the margin the default window leaves
  // (so that window shows the board at its pieces' size), wide enough for the coordinates.
  static constexpr int BoardMargin = 48;

  // The 8s × 8s rectangle in the middle of the frame where the board goes.
  QRect BoardArea() const;
  // The largest whole square size whose board with its margins fits the
  // frame, and never less than the piece set's SquareSize.
  int FittingSquare() const;
  // The board's square size now (SquareSize while the frame has no board).
  int Square() const;
  // Places the child widgets (the board) in the board area, the board at the
  // fitting square size; also after a new piece set.
  void AlignControls();
  // The board at its pieces' size with its margins.
  QSize sizeHint() const override;

  // Grey of the shadow under the coordinates.
  static constexpr QRgb CoordinateShadow = qRgb(112, 112, 112);

 signals:
  // The frame changed its size (the main window re-centres the board on it).
  void Resized();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  TBevelCut m_bevelOuter = bvRaised;
  TBevelCut m_bevelInner = bvLowered;
  int m_bevelWidth = 1;
  int m_borderWidth = 0;
};
