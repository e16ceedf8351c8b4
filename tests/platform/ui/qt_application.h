#pragma once
// The test program's QApplication (offscreen), created before the first test.
#include <QApplication>

namespace quenlo::testing {

QApplication& TestApplication();

// Runs pending events, deferred deletions included.
void FlushEvents();

}  // namespace quenlo::testing
