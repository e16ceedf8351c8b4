/*
 * Works out where each bar of a one-dimensional bar code falls on the page.
 */
#include "platform/report/report_page.h"

namespace quenlo::platform::report {

std::vector<Rect> BarRectangles(const BarCode& code) {
  double modules = 0;
  for (int w : code.pattern) modules += w;
  // A 100-pixel rectangle holding 80 one-pixel modules starts at left + 10; a pattern wider than
  // its rectangle sticks out equally on both sides.
  double x = code.rect.left + (code.rect.width - modules * code.module) / 2;
  std::vector<Rect> bars;
  bool bar = true;
  for (int w : code.pattern) {
    const double width = w * code.module;
    if (bar) bars.push_back(Rect{x, code.rect.top, width, code.rect.height});
    x += width;
    // Only even positions are bars; spaces just move x along.
    bar = !bar;
  }
  return bars;
}

}  // namespace quenlo::platform::report
