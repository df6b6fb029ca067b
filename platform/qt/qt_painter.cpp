/*
 * Draws the painter interface's shapes and text through a QPainter. Every shape call brings its
 * own colour, so shapes do not depend on the call before them. Text does: SelectFont leaves its
 * font in the QPainter, and TextExtent and Text measure with whatever font is set there.
 */
#include "platform/qt/qt_painter.h"

#include <QFontMetrics>
#include <QPolygon>
#include <algorithm>

namespace platform {
namespace {

QColor ToQt(Color color) { return QColor(color.red, color.green, color.blue); }
QRect ToQt(const Rect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

}  // namespace

void QtPainter::SetMapping(int origin_x, int origin_y, int window_width, int window_height,
                           int viewport_width, int viewport_height) {
  // Qt scales the window onto the viewport: a window 100 wide on a viewport 200 wide makes each
  // logical unit two pixels.
  painter_.setWindow(origin_x, origin_y, window_width, window_height);
  painter_.setViewport(0, 0, viewport_width, viewport_height);
}

void QtPainter::FillRect(const Rect& rect, Color color) {
  painter_.fillRect(ToQt(rect), ToQt(color));
}

void QtPainter::FrameRect(const Rect& rect, Color color) {
  painter_.setPen(ToQt(color));
  painter_.setBrush(Qt::NoBrush);
  // The outline of drawRect reaches one unit past the size it is given, so one is taken off: a 10
  // by 5 rectangle is passed as 9 by 4 and its frame still fills 10 by 5.
  painter_.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

void QtPainter::FillPattern(const Rect& rect, Color color) {
  painter_.fillRect(ToQt(rect), QBrush(ToQt(color), Qt::Dense4Pattern));
}

void QtPainter::FillPolygon(const std::vector<std::pair<int, int>>& points, Color color) {
  QPolygon polygon;
  for (auto [x, y] : points) polygon << QPoint(x, y);
  painter_.setPen(ToQt(color));
  painter_.setBrush(ToQt(color));
  painter_.drawPolygon(polygon);
}

void QtPainter::FillEllipse(const Rect& rect, Color color) {
  painter_.setPen(ToQt(color));
  painter_.setBrush(ToQt(color));
  painter_.drawEllipse(ToQt(rect));
}

void QtPainter::Line(int x1, int y1, int x2, int y2, Color color) {
  painter_.setPen(ToQt(color));
  painter_.drawLine(x1, y1, x2, y2);
}

void QtPainter::SelectFont(const FontSpec& font) {
  QFont qfont(QString::fromStdString(font.face));
  qfont.setStyleHint(QFont::SansSerif);
  // Qt rejects a pixel size below 1.
  qfont.setPixelSize(std::max(1, font.height));
  qfont.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
  qfont.setItalic(font.italic);
  // The average character width asked for, by stretching the face. The
  // original platform's font mapper took the nearest face it had, so a width
  // far from the face's own (2 units at a height of 13) never squeezed the
  // text unreadably: the stretch stays within what a real face would give.
  if (font.width > 0) {
    // Measured before any stretch is set. With a natural width of 8, asking for 6 gives 75
    // percent; asking for 2 gives 25, which is raised to 75.
    int natural = QFontMetrics(qfont).averageCharWidth();
    if (natural > 0) qfont.setStretch(std::clamp(font.width * 100 / natural, 75, 200));
  }
  painter_.setFont(qfont);
}

Size QtPainter::TextExtent(std::string_view text) {
  QFontMetrics metrics(painter_.font());
  QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return {metrics.horizontalAdvance(qtext), metrics.height()};
}

void QtPainter::Text(int x, int y, std::string_view text, Color color) {
  painter_.setPen(ToQt(color));
  QFontMetrics metrics(painter_.font());
  // The caller gives the top of the text, drawText wants its baseline: y 20 with an ascent of 12
  // draws at 32.
  painter_.drawText(QPoint(x, y + metrics.ascent()),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace platform
