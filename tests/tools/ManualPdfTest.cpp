// The manual the build typesets into the bundle: a PDF with its chapters' pages and the
// pictures of the controls embedded.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(ManualPdf, TheBundleHoldsTheManualWithItsPagesAndPictures) {
  std::ifstream in(std::string(TESSARO_BUNDLE_DIR) + "TessaroManual.pdf", std::ios::binary);
  if (!in) GTEST_SKIP() << "the bundle has no manual (built without the generators)";
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string pdf = bytes.str();
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  // Page objects ("/Type /Page" also starts "/Type /Pages": counted apart).
  const int pages = count(pdf, "/Type /Page") - count(pdf, "/Type /Pages");
  EXPECT_GE(pages, 7);  // a title page, then one chapter per page at least
  EXPECT_GE(count(pdf, "/Subtype /Image"), 20);
  EXPECT_NE(pdf.find("Tessaro manual"), std::string::npos);  // the document's title
}
