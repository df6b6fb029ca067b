// What a presentation links to outside itself (a picture, an object, a
// sound named by address or path rather than kept in the file): never
// loaded when it is converted, and so missing from its slides; told to the
// customer before the order goes.
#pragma once

#include <string>
#include <vector>

namespace convert {

// The addresses and paths a presentation's package (OpenDocument or Office
// Open XML) links content from, as the file writes them, each once and at
// most a few; none for a file that is no such package. Hyperlinks are no
// content.
std::vector<std::string> LinkedContent(const std::string& path);

}  // namespace convert
