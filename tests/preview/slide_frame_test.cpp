// The 35 mm slide's 3:2 frame: which pages image with borders, and how the
// warning names them.
#include "preview/slide_frame.h"

#include <gtest/gtest.h>

namespace preview {
namespace {

// The ratio is the longer side over the shorter, so 480 x 720 is 3:2 just as 720 x 480 is. A near
// miss still fits: 720 / 475 is 1.52 and passes, 720 / 460 is 1.57 and does not.
TEST(SlideFrameTest, ShapesAreNamedAndOnlyThoseOffTheFrameBorder) {
  struct Case {
    double width, height;
    const char* name;
    bool fits;
  } cases[] = {
      {720, 480, "3:2", true},     {480, 720, "3:2", true},     {720, 475, "1.52:1", true},
      {720, 540, "4:3", false},    {1280, 720, "16:9", false},  {612, 792, "1.29:1", false},
      {595, 842, "1.42:1", false}, {720, 460, "1.57:1", false}, {500, 500, "1:1", false},
  };
  for (const Case& c : cases) {
    PageShape shape{1, c.width, c.height};
    EXPECT_EQ(ShapeName(shape), c.name) << c.width << "x" << c.height;
    EXPECT_EQ(FitsTheSlideFrame(shape), c.fits) << c.width << "x" << c.height;
  }
}

TEST(SlideFrameTest, AWarningNamesEachShapesPagesInTheirOrder) {
  // Pages 1 and 6 fit and are left out. Page 6 parts 5 from 7, so the 4:3 pages read "2-3, 5 and
  // 7".
  std::vector<PageShape> shapes = {{1, 720, 480}, {2, 720, 540}, {3, 720, 540}, {4, 612, 792},
                                   {5, 720, 540}, {6, 480, 720}, {7, 720, 540}};
  EXPECT_EQ(
      FrameWarnings("talk.ps", shapes),
      (std::vector<std::string>{"talk.ps: pages 2-3, 5 and 7 are 4:3: the slides will have borders",
                                "talk.ps: page 4 is 1.29:1: the slide will have borders"}));
  EXPECT_TRUE(FrameWarnings("talk.ps", {{1, 720, 480}, {2, 480, 720}}).empty());
  // 720 / 479.99 is about 1.50003, near enough to be named 3:2, while the size keeps its decimals.
  EXPECT_EQ(ShapeLines("talk.ps", {{1, 720, 479.99}}),
            std::vector<std::string>{"talk.ps: page 1 is 720 x 479.99 points, 3:2"});
}

}  // namespace
}  // namespace preview
