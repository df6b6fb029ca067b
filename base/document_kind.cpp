#include "base/document_kind.h"

#include "platform/ini_document.h"
#include "platform/path_parts.h"

namespace shell {

const std::vector<std::string>& DocumentExtensions() {
  static const std::vector<std::string> extensions = {"pdf", "odp", "pptx", "ppt", "key"};
  return extensions;
}

DocumentKind KindOfDocument(const std::string& path) {
  std::string_view name = platform::FileNamePart(path);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return DocumentKind::kPostScript;
  std::string_view extension = name.substr(dot + 1);
  if (platform::EqualsIgnoringCase(extension, "pdf")) return DocumentKind::kPdf;
  for (const std::string& known : DocumentExtensions())
    if (platform::EqualsIgnoringCase(extension, known)) return DocumentKind::kPresentation;
  return DocumentKind::kPostScript;
}

}  // namespace shell
