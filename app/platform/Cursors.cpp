#include "Cursors.h"

#include <QGuiApplication>
#include <QPixmap>
#include <array>

namespace platform {
namespace {

struct Entry {
  int number;
  QPoint hotSpot;
  QCursor cursor;
};

// Hot spots: the finger's tip, the corner, the centre of the cross, the tip of
// the bubble's tail, the corner of the no-drop sign.
std::array<Entry, 5> &Table() {
  static std::array<Entry, 5> table = [] {
    std::array<Entry, 5> entries{{{CursorHand, {8, 14}, {}},
                                  {CursorDrag, {0, 0}, {}},
                                  {CursorCross, {16, 16}, {}},
                                  {CursorQuery, {0, 0}, {}},
                                  {CursorNoDrop, {2, 2}, {}}}};
    for (Entry &entry : entries) {
      const QPixmap bitmap(QStringLiteral(":/cursors/%1.xpm").arg(entry.number));
      entry.cursor = bitmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(bitmap, entry.hotSpot.x(), entry.hotSpot.y());
    }
    return entries;
  }();
  return table;
}

int g_screenCursor = CursorDefault;

}  // namespace

QCursor Cursor(int number) {
  for (const Entry &entry : Table())
    if (entry.number == number) return entry.cursor;
  return QCursor(Qt::ArrowCursor);
}

int CursorNumberOf(const QCursor &cursor) {
  if (cursor.shape() != Qt::BitmapCursor) return CursorDefault;
  for (const Entry &entry : Table())
    if (entry.cursor == cursor) return entry.number;
  return CursorDefault;
}

int ScreenCursor() { return g_screenCursor; }

void SetScreenCursor(int number) {
  // One override at most, so that giving it back always restores the widgets' own cursors.
  if (number == g_screenCursor) return;
  if (number == CursorDefault)
    QGuiApplication::restoreOverrideCursor();
  else if (g_screenCursor == CursorDefault)
    QGuiApplication::setOverrideCursor(Cursor(number));
  else
    QGuiApplication::changeOverrideCursor(Cursor(number));
  g_screenCursor = number;
}

}  // namespace platform
