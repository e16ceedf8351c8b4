#pragma once
// Draws a report page with QPainter. The painter's origin must be the
// paper's corner and its unit one report pixel (96 per inch); the page's
// margins are applied here.
#include <QPainter>

#include "platform/report/report_page.h"

namespace quenlo::platform::report {

void PaintPage(QPainter& painter, const Page& page);

// Scales `painter` so that one unit is one report pixel on a device of
// `dotsPerInch`.
void UseReportPixels(QPainter& painter, double dotsPerInch);

}  // namespace quenlo::platform::report
