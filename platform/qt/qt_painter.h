// The painter interface over QPainter, in the logical coordinates of a
// window-to-viewport mapping.
#pragma once

#include <QFont>
#include <QPainter>

#include "platform/window.h"

namespace platform {

// Adapts a QPainter to the Painter interface, so that paint procedures can draw without knowing
// Qt. It keeps no drawing state of its own: mapping and font live in the QPainter and last from
// one call to the next.
class QtPainter final : public Painter {
 public:
  explicit QtPainter(QPainter& painter) : painter_(painter) {}
  void SetMapping(int origin_x, int origin_y, int window_width, int window_height,
                  int viewport_width, int viewport_height) override;
  void FillRect(const Rect& rect, Color color) override;
  void FrameRect(const Rect& rect, Color color) override;
  void FillPattern(const Rect& rect, Color color) override;
  void FillPolygon(const std::vector<std::pair<int, int>>& points, Color color) override;
  void FillEllipse(const Rect& rect, Color color) override;
  void Line(int x1, int y1, int x2, int y2, Color color) override;
  void SelectFont(const FontSpec& font) override;
  Size TextExtent(std::string_view text) override;
  void Text(int x, int y, std::string_view text, Color color) override;

 private:
  // Borrowed, not owned: the QPainter must outlive this adapter, as it does in
  // PaintedWindow::paintEvent, where both are locals.
  QPainter& painter_;
};

}  // namespace platform
