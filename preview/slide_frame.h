// The frame of a 35 mm slide is 3:2: a page of another shape images with
// borders. What the preflight warns of, never refuses.
#pragma once

#include <string>
#include <vector>

#include "preview/ghostscript.h"

namespace preview {

// The shape's name: "4:3" for the common ones (within 1%), else "1.29:1".
std::string ShapeName(const PageShape& shape);
// Whether the page images as a slide without borders (within 2% of 3:2,
// either way up).
bool FitsTheSlideFrame(const PageShape& shape);
// A line for each shape other than the frame's, naming the file and its
// pages: "talk.ps: page 4 is 4:3: the slide will have borders".
std::vector<std::string> FrameWarnings(const std::string& name,
                                       const std::vector<PageShape>& shapes);
// A line for each page: "talk.ps: page 1 is 720 x 480 points, 3:2".
std::vector<std::string> ShapeLines(const std::string& name, const std::vector<PageShape>& shapes);

}  // namespace preview
