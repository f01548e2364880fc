#include "MoveList.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// The move list draws every cell itself: blue move numbers, moves aligned on
// their last square with the check or mate sign in the margin, and a raised
// frame around the selected cell.
class MoveCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // Draw_move
    painter->save();
    const QPalette &palette = option.palette;
    QRect rect = option.rect;
    painter->fillRect(rect, palette.color(QPalette::Button));
    if (option.state & QStyle::State_Selected) {
      painter->setPen(palette.color(QPalette::Light));
      painter->drawLine(rect.topLeft(), rect.topRight());
      painter->drawLine(rect.topLeft(), rect.bottomLeft());
      painter->setPen(palette.color(QPalette::Dark));
      painter->drawLine(rect.bottomLeft(), rect.bottomRight());
      painter->drawLine(rect.topRight(), rect.bottomRight());
    }
    painter->setFont(option.font);
    if (index.column() == 0) {
      painter->setPen(Qt::blue);
      painter->drawText(rect, Qt::AlignCenter, QString::number(index.row() + 1));
    } else {
      const QString text = index.data().toString().left(10);
      QRect area = rect.adjusted(0, 1, -15, -1);
      if (text.endsWith('#') || text.endsWith('+')) area.setRight(area.right() + 9);
      // A text wider than its place (a move with its review mark, "Nxe5??")
      // takes the margin and the whole cell, and a smaller font if even that
      // is too narrow: a cut letter would show another move.
      if (painter->fontMetrics().horizontalAdvance(text) > area.width()) {
        area = rect.adjusted(1, 1, -2, -1);
        QFont font = option.font;
        const bool pixels = font.pixelSize() > 0;
        for (int size = pixels ? font.pixelSize() : font.pointSize();
             size > 6 && QFontMetrics(font).horizontalAdvance(text) > area.width(); --size) {
          if (pixels)
            font.setPixelSize(size - 1);
          else
            font.setPointSize(size - 1);
        }
        painter->setFont(font);
      }
      painter->setPen(Qt::black);
      painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter->restore();
  }
};

}  // namespace

MoveList::MoveList(QWidget *parent) : QTableWidget(1, 3, parent) {
  setObjectName("StringGrid1");
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(20);
  setShowGrid(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new MoveCellDelegate(this));
  // Eight rows of 20 px inside the grid's frame, as in a 164-pixel grid with
  // its border; a taller window gives it more rows (the info panel lets it grow).
  ensurePolished();
  setMinimumHeight(8 * 20 + 2 * frameWidth());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // The columns follow the grid's width once the layout has given it one.
  horizontalHeader()->setMinimumSectionSize(1);
  fitColumns();
  connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
    const QTableWidgetItem *cell = item(row, column);
    if (column < 1 || row < 0 || !cell || cell->text().isEmpty()) return;
    const size_t halfMoves = static_cast<size_t>(row) * 2 + static_cast<size_t>(column);
    if (halfMoves <= static_cast<size_t>(m_count)) emit moveClicked(halfMoves);
  });
}

void MoveList::addMove(const QString &text, bool scroll) {
  // 1-4. Its cell: odd half-moves in White's column, even ones in Black's.
  ++m_count;
  const int column = m_count % 2 == 1 ? 1 : 2;
  const int row = (m_count - 1) / 2;
  if (row >= rowCount()) setRowCount(row + 1);
  setItem(row, column, new QTableWidgetItem(text));
  if (column == 1) setItem(row, 2, new QTableWidgetItem);
  setItem(row, 0, new QTableWidgetItem);
  // 5. The newest move stands in the last visible row.
  if (scroll) {
    if ((m_count + 1) / 2 > rowCount()) setRowCount((m_count + 1) / 2);
    setCurrentCell(row, column);
    const int last = visibleRows() - 1;
    if (row >= last) {
      // The grid lays new rows out only later; the top row needs them now.
      doItemsLayout();
      verticalScrollBar()->setValue(row - last);
    }
  }
}

int MoveList::visibleRows() const {
  // Never fewer than the described eight, which the grid's least height holds.
  return std::max(viewport()->height(), 8 * 20) / 20;
}

void MoveList::setMoves(const QStringList &texts) {
  clearMoves();
  for (qsizetype i = 0; i < texts.size(); ++i) addMove(texts[i], i + 1 == texts.size());
}

void MoveList::removeLastMove() {
  if (m_count <= 0) return;
  const int column = m_count % 2 == 1 ? 1 : 2;
  const int row = (m_count - 1) / 2;
  --m_count;
  if (column == 1 && row > 0) {
    setRowCount(row);
    setCurrentCell(row - 1, 2);
  } else {
    setItem(row, column, new QTableWidgetItem);
    if (m_count > 0) setCurrentCell(row, 1);
  }
}

void MoveList::clearMoves() {
  m_count = 0;
  setRowCount(1);
  for (int column = 0; column < 3; ++column) setItem(0, column, new QTableWidgetItem);
}

void MoveList::resizeEvent(QResizeEvent *event) {
  QTableWidget::resizeEvent(event);
  fitColumns();
}

void MoveList::fitColumns() {
  setColumnWidth(0, 25);
  const int half = std::max((width() - 50) / 2, 1);
  setColumnWidth(1, half);
  setColumnWidth(2, half);
}
