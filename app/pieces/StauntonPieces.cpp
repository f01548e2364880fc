#include "StauntonPieces.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

// Each piece is a few outlined parts in a 100 × 100 box, painted eight times
// larger than wanted and averaged down. The painting carries a tone (0 black,
// 255 the lightest colour of the piece), so the averaged tone indexes a
// palette that runs from black through the piece's colour to its highlight:
// edges blend into the black outline and every colour is exact in 8 bits.

namespace staunton {

namespace {

// Large pieces are painted fewer times larger, so the painting stays small.
int Supersample(int size) { return std::clamp(512 / std::max(size, 1), 2, 8); }
constexpr double Outline = 2.9;  // outline width in box units

// One part of a piece: a shape filled with a rounded tone, or a detail line.
struct Part {
  QPainterPath path;
  enum Kind { Body, Line, Dot } kind = Body;
  double width = 0;  // of a line
};

using Piece = std::vector<Part>;

QPainterPath RoundedRect(double x0, double y0, double x1, double y1, double r) {
  QPainterPath p;
  p.addRoundedRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), r, r);
  return p;
}
QPainterPath Circle(double cx, double cy, double r) {
  QPainterPath p;
  p.addEllipse(QPointF(cx, cy), r, r);
  return p;
}
QPainterPath Ellipse(double cx, double cy, double rx, double ry) {
  QPainterPath p;
  p.addEllipse(QPointF(cx, cy), rx, ry);
  return p;
}
// A stem that flares from half-width `top` at y0 to half-width `bottom` at y1.
QPainterPath Stem(double y0, double top, double y1, double bottom) {
  QPainterPath p;
  const double h = y1 - y0;
  p.moveTo(50 - top, y0);
  p.cubicTo(50 - top, y0 + 0.45 * h, 50 - bottom + 0.35 * (bottom - top), y0 + 0.75 * h, 50 - bottom, y1);
  p.lineTo(50 + bottom, y1);
  p.cubicTo(50 + bottom - 0.35 * (bottom - top), y0 + 0.75 * h, 50 + top, y0 + 0.45 * h, 50 + top, y0);
  p.closeSubpath();
  return p;
}
QPainterPath Segment(QPointF a, QPointF b) {
  QPainterPath p;
  p.moveTo(a);
  p.lineTo(b);
  return p;
}

// The two-tier foot shared by all pieces; `w` is the half-width of the lower tier.
void AddFoot(Piece &piece, double w) {
  piece.push_back({RoundedRect(50 - w + 4, 73, 50 + w - 4, 81, 3.5)});
  piece.push_back({RoundedRect(50 - w, 80, 50 + w, 90, 2.5)});
}

Piece King() {
  Piece k;
  k.push_back({Stem(53, 10, 75, 21)});
  QPainterPath cross;
  cross.addRect(QRectF(QPointF(46.8, 1.5), QPointF(53.2, 22)));
  cross.addRect(QRectF(QPointF(40.5, 6.8), QPointF(59.5, 13.2)));
  k.push_back({cross.simplified()});
  QPainterPath crown;
  crown.moveTo(37, 50);
  crown.cubicTo(33, 44, 25, 39, 25, 31);
  crown.cubicTo(25, 22, 40, 18, 50, 25);
  crown.cubicTo(60, 18, 75, 22, 75, 31);
  crown.cubicTo(75, 39, 67, 44, 63, 50);
  crown.closeSubpath();
  k.push_back({crown});
  QPainterPath arch;
  arch.moveTo(50, 25.5);
  arch.lineTo(50, 45);
  k.push_back({arch, Part::Line, 1.8});
  k.push_back({RoundedRect(33.5, 47, 66.5, 55, 3.5)});
  AddFoot(k, 29);
  return k;
}

Piece Queen() {
  Piece q;
  q.push_back({Stem(53, 9, 75, 21)});
  const QPointF tips[5] = {{21, 25}, {34.5, 17}, {50, 13.5}, {65.5, 17}, {79, 25}};
  const QPointF valleys[4] = {{32, 37}, {43.5, 33}, {56.5, 33}, {68, 37}};
  QPainterPath crown;
  crown.moveTo(33, 51);
  crown.lineTo(tips[0]);
  for (int i = 0; i < 4; ++i) {
    crown.lineTo(valleys[i]);
    crown.lineTo(tips[i + 1]);
  }
  crown.lineTo(67, 51);
  crown.closeSubpath();
  q.push_back({crown});
  for (int i = 0; i < 5; ++i) q.push_back({Circle(tips[i].x(), tips[i].y(), i == 2 ? 5.2 : 4.7)});
  q.push_back({RoundedRect(31.5, 46.5, 68.5, 55, 3.5)});
  AddFoot(q, 29);
  return q;
}

Piece Rook() {
  Piece r;
  r.push_back({Stem(33, 14, 74, 19)});
  QPainterPath top;
  const double y0 = 11, notch = 18.5;
  top.moveTo(28, 32);
  top.lineTo(28, y0);
  top.lineTo(37.5, y0);
  top.lineTo(37.5, notch);
  top.lineTo(45.5, notch);
  top.lineTo(45.5, y0);
  top.lineTo(54.5, y0);
  top.lineTo(54.5, notch);
  top.lineTo(62.5, notch);
  top.lineTo(62.5, y0);
  top.lineTo(72, y0);
  top.lineTo(72, 32);
  top.closeSubpath();
  r.push_back({top});
  r.push_back({RoundedRect(30.5, 29, 69.5, 35.5, 2.5)});
  r.push_back({Segment({37, 55}, {63, 55}), Part::Line, 1.6});
  AddFoot(r, 28);
  return r;
}

Piece Bishop() {
  Piece b;
  b.push_back({Stem(52, 7, 75, 19)});
  QPainterPath mitre;
  mitre.moveTo(50, 14.5);
  mitre.cubicTo(59, 21, 65, 31, 63, 41);
  mitre.cubicTo(61.5, 49, 38.5, 49, 37, 41);
  mitre.cubicTo(35, 31, 41, 21, 50, 14.5);
  mitre.closeSubpath();
  b.push_back({mitre});
  b.push_back({Segment({57.5, 25}, {48.5, 35.5}), Part::Line, 3.2});
  b.push_back({Circle(50, 10.5, 4.6)});
  b.push_back({RoundedRect(36, 46, 64, 53, 3.2)});
  AddFoot(b, 26);
  return b;
}

Piece Knight() {
  Piece n;
  QPainterPath head;
  head.moveTo(71, 74);
  head.cubicTo(75, 58, 74, 38, 62, 25);
  head.cubicTo(58, 21, 55, 19.5, 53, 18.5);
  head.lineTo(50, 8);
  head.lineTo(44, 17);
  head.cubicTo(36, 19, 27, 28, 20.5, 42);
  head.cubicTo(18, 47, 18.5, 53, 24, 55);
  head.cubicTo(28, 56.5, 31, 54, 34, 52);
  head.cubicTo(37, 50.5, 41, 49, 45, 47.5);
  head.cubicTo(48, 55, 36, 62, 32, 74);
  head.closeSubpath();
  n.push_back({head});
  // Mane along the back of the neck, eye, nostril and mouth.
  QPainterPath mane;
  mane.moveTo(56, 23);
  mane.cubicTo(65, 33, 68, 48, 66, 70);
  n.push_back({mane, Part::Line, 1.5});
  n.push_back({Ellipse(40.5, 28, 2.6, 2.1), Part::Dot});
  n.push_back({Ellipse(24.8, 46.5, 1.6, 1.4), Part::Dot});
  n.push_back({Segment({20.8, 51.5}, {27.5, 51}), Part::Line, 1.4});
  AddFoot(n, 28);
  return n;
}

Piece Pawn() {
  Piece p;
  p.push_back({Stem(47, 6.5, 75, 18)});
  p.push_back({Circle(50, 33, 11.5)});
  p.push_back({RoundedRect(37.5, 44, 62.5, 50.5, 3.2)});
  AddFoot(p, 25);
  return p;
}

// Colour of tone t (0..255) for White (cream) or Black (red) pieces.
QRgb Tone(int t, bool black) {
  struct Stop {
    double at;
    double r, g, b;
  };
  static const Stop white[] = {{0, 0, 0, 0}, {0.5, 150, 118, 70}, {0.82, 238, 214, 160}, {1, 255, 247, 222}};
  static const Stop red[] = {{0, 0, 0, 0}, {0.5, 112, 8, 10}, {0.82, 206, 30, 28}, {1, 255, 128, 104}};
  const Stop *stops = black ? red : white;
  const double x = t / 255.0;
  int i = 0;
  while (i < 2 && x > stops[i + 1].at) ++i;
  const Stop &a = stops[i], &b = stops[i + 1];
  const double f = (x - a.at) / (b.at - a.at);
  return qRgb(static_cast<int>(std::lround(a.r + f * (b.r - a.r))),
              static_cast<int>(std::lround(a.g + f * (b.g - a.g))),
              static_cast<int>(std::lround(a.b + f * (b.b - a.b))));
}

// Paints a piece large: the tone picture and the coverage picture, both grey.
void Paint(const Piece &piece, int size, QImage &tone, QImage &cover) {
  const int big = size * Supersample(size);
  tone = QImage(big, big, QImage::Format_RGB32);
  cover = QImage(big, big, QImage::Format_RGB32);
  tone.fill(Qt::black);
  cover.fill(Qt::black);
  QPainter t(&tone), c(&cover);
  for (QPainter *p : {&t, &c}) {
    p->setRenderHint(QPainter::Antialiasing);
    p->scale(big / 100.0, big / 100.0);
  }
  const QPen outline(Qt::black, Outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const QPen cover_pen(Qt::white, Outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (const Part &part : piece) {
    if (part.kind != Part::Body) {
      if (part.kind == Part::Line) {
        t.strokePath(part.path, QPen(Qt::black, part.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      } else {
        t.fillPath(part.path, Qt::black);
      }
      continue;
    }
    // Lit from the upper left: a rounded tone across each part, brightest left of centre.
    const QRectF box = part.path.boundingRect();
    QLinearGradient shade(box.left(), box.top(), box.right(), box.top() + 0.25 * box.width());
    shade.setColorAt(0.0, QColor(200, 200, 200));
    shade.setColorAt(0.32, QColor(255, 255, 255));
    shade.setColorAt(0.7, QColor(212, 212, 212));
    shade.setColorAt(1.0, QColor(150, 150, 150));
    t.fillPath(part.path, shade);
    t.strokePath(part.path, outline);
    c.fillPath(part.path, Qt::white);
    c.strokePath(part.path, cover_pen);
  }
}

}  // namespace

PieceBitmaps Render(int pieceCode, int size) {
  static Piece (*const pieces[])() = {King, Queen, Rook, Bishop, Knight, Pawn};
  if (pieceCode < 1 || pieceCode > 6 || size < 1 || size > MaxSize) return {};
  const Piece piece = pieces[pieceCode - 1]();
  const int n = Supersample(size);
  QImage tone, cover;
  Paint(piece, size, tone, cover);
  PieceBitmaps out{QImage(size, size, QImage::Format_RGB32), QImage(size, size, QImage::Format_RGB32),
                   QImage(size, size, QImage::Format_RGB32)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Average the tone and the coverage over the pixel's n × n block.
      long toneSum = 0, coverSum = 0;
      for (int v = 0; v < n; ++v) {
        const QRgb *t = reinterpret_cast<const QRgb *>(tone.constScanLine(y * n + v)) + x * n;
        const QRgb *c = reinterpret_cast<const QRgb *>(cover.constScanLine(y * n + v)) + x * n;
        for (int u = 0; u < n; ++u) {
          toneSum += qRed(t[u]);
          coverSum += qRed(c[u]);
        }
      }
      const int samples = n * n;
      const bool inside = coverSum >= 255L * samples / 2;
      const int level = inside ? static_cast<int>((toneSum + samples / 2) / samples) : 0;
      out.white.setPixel(x, y, Tone(level, false));
      out.black.setPixel(x, y, Tone(level, true));
      out.mask.setPixel(x, y, inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
  }
  return out;
}

// The program's icon: the White knight on a rounded square of the board's dark
// colour, with an alpha channel. The scalable form, resources/icons/kavrin.svg,
// draws the same parts in the same box.
QImage Icon(int size) {
  const int big = size * 8;  // the icon keeps its finest painting
  QImage canvas(big, big, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(big / 100.0, big / 100.0);
  p.fillPath(RoundedRect(3, 3, 97, 97, 16), QColor(0x00, 0x40, 0x80));
  p.translate(5, 5);
  p.scale(0.9, 0.9);
  const QPen outline(Qt::black, Outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (const Part &part : Knight()) {
    if (part.kind == Part::Line) {
      p.strokePath(part.path, QPen(Qt::black, part.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else if (part.kind == Part::Dot) {
      p.fillPath(part.path, Qt::black);
    } else {
      const QRectF box = part.path.boundingRect();
      QLinearGradient shade(box.left(), box.top(), box.right(), box.top() + 0.25 * box.width());
      shade.setColorAt(0.0, QColor(Tone(200, false)));
      shade.setColorAt(0.32, QColor(Tone(255, false)));
      shade.setColorAt(0.7, QColor(Tone(212, false)));
      shade.setColorAt(1.0, QColor(Tone(150, false)));
      p.fillPath(part.path, shade);
      p.strokePath(part.path, outline);
    }
  }
  p.end();
  // Qt's smooth scaling averages each block of pixels, as Render does by hand.
  return canvas.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace staunton
