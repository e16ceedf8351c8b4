#pragma once
// The test program's QApplication (offscreen), made on first use. When the
// program already has one, that one is used.
#include <QApplication>

namespace quenlo::testing {

QApplication& GuiApplication();

}  // namespace quenlo::testing
