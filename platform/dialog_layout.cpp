/*
 * Moves or stretches a control's rectangle by the amount its dialog has outgrown the designed
 * size.
 */
#include <algorithm>

#include "platform/dialog_template.h"
#include "platform/window.h"

namespace platform {

// With a width of 250 designed as 200, kGrowWidth turns 10..60 into 10..110 and kFollowRight into
// 60..110. Below the designed size nothing moves.
Rect AnchoredBounds(const Rect& bounds, const Size& designed, const Size& now, uint32_t anchors) {
  int dx = std::max(0, now.width - designed.width);
  int dy = std::max(0, now.height - designed.height);
  Rect moved = bounds;
  if (anchors & kFollowRight) moved.left += dx;
  if (anchors & (kFollowRight | kGrowWidth)) moved.right += dx;
  if (anchors & kFollowBottom) moved.top += dy;
  if (anchors & (kFollowBottom | kGrowHeight)) moved.bottom += dy;
  return moved;
}

}  // namespace platform
