// What a customer's file is, by its name: PostScript goes as it is; a PDF
// file or a presentation is converted first.
#pragma once

#include <string>
#include <vector>

namespace shell {

enum class DocumentKind { kPostScript, kPdf, kPresentation };

DocumentKind KindOfDocument(const std::string& path);
inline bool NeedsConversion(const std::string& path) {
  return KindOfDocument(path) != DocumentKind::kPostScript;
}

// The extensions of the documents converted (without the dot).
const std::vector<std::string>& DocumentExtensions();

// The Debian package whose LibreOffice converts presentations.
inline constexpr const char* kPresentationPackage = "libreoffice-impress-nogui";

}  // namespace shell
