/*
 * Checks that ToQtFileFilter turns Windows-style "label|patterns" pairs into Qt "label (patterns)"
 * entries joined by ";;", with ';' between patterns becoming spaces; a label alone gets (*).
 */
#include "platform/ui/file_filter.h"

#include <gtest/gtest.h>

namespace quenlo::platform {
namespace {

TEST(FileFilterTest, TurnsWindowsPairsIntoQtFilters) {
  const struct {
    const char* erp;
    const char* qt;
  } cases[] = {
      {"XML (*.xml)|*.xml|Todos (*.*)|*.*", "XML (*.xml);;Todos (*.*)"},
      {"Certificados|*.pfx;*.p12", "Certificados (*.pfx *.p12)"},
      {"Imagens (*.bmp)|*.jpg;*.png", "Imagens (*.jpg *.png)"},  // the patterns win
      {"Arquivos", "Arquivos (*)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToQtFileFilter(c.erp), c.qt) << c.erp;
}

}  // namespace
}  // namespace quenlo::platform
