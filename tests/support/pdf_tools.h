// Runs the real PDF tools over files the tests wrote: qpdf's structure check
// and poppler's text extraction.
#ifndef ZENTIL_TESTS_SUPPORT_PDF_TOOLS_H_
#define ZENTIL_TESTS_SUPPORT_PDF_TOOLS_H_

#include <cstdio>
#include <string>

namespace zentil::testing {

struct ToolResult {
  int status = -1;
  std::string output;  // standard output and error together
};

inline ToolResult RunTool(const std::string& command) {
  ToolResult result;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// qpdf --check: status 0 means no errors and no warnings.
inline ToolResult QpdfCheck(const std::string& pdf) {
  return RunTool("qpdf --check '" + pdf + "'");
}

// The text of the document as pdftotext lays it out (-layout keeps lines).
inline std::string PdfText(const std::string& pdf) {
  return RunTool("pdftotext -layout '" + pdf + "' -").output;
}

}  // namespace zentil::testing

#endif  // ZENTIL_TESTS_SUPPORT_PDF_TOOLS_H_
