#pragma once
// Words of a PDF file with their places, read by the independent pdftotext
// tool (poppler-utils), in points from the page's top left corner.
#include <string>
#include <vector>

namespace quenlo::testing {

struct PdfWord {
  int page = 0;  // from 1
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

std::vector<PdfWord> ReadPdfWords(const std::string& pdfFile);
// The first word equal to `text`, or null.
const PdfWord* FindWord(const std::vector<PdfWord>& words, const std::string& text);

// Report pixels (96 per inch) to points (72 per inch).
inline double PixelsToPoints(double pixels) { return pixels * 72.0 / 96.0; }

}  // namespace quenlo::testing
