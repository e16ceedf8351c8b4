// Typed readers of a node's content.
#include <gtest/gtest.h>

#include "dfe/xml/xml_document.h"
#include "platform/error.h"

namespace quenlo {
namespace {

using platform::DateTime;

// The root of a one-element document holding `conteudo`.
class No {
 public:
  // Owns the document, so the node returned by operator* lives only as long as this No; the tests
  // use it within one full expression.
  explicit No(const std::string& conteudo) { doc_.LoadFromXml("<v>" + conteudo + "</v>"); }
  TFiscXmlNode& operator*() { return *doc_.Root(); }

 private:
  TFiscXmlDocument doc_;
};

// AsInteger reads 64-bit values, and AsDouble takes a decimal point or comma. Empty text or any
// trailing garbage raises instead of reading as 0.
TEST(NodeReaders, IntegerAndDouble) {
  struct {
    const char* conteudo;
    std::int64_t inteiro;
  } inteiros[] = {{"42", 42}, {"-7", -7}, {"9000000000", 9000000000LL}};
  for (auto& c : inteiros) {
    SCOPED_TRACE(c.conteudo);
    EXPECT_EQ((*No(c.conteudo)).AsInteger(), c.inteiro);
  }
  struct {
    const char* conteudo;
    double valor;
  } decimais[] = {{"1234.56", 1234.56}, {"1234,56", 1234.56}, {"-0.5", -0.5}, {"7", 7.0}};
  for (auto& c : decimais) {
    SCOPED_TRACE(c.conteudo);
    EXPECT_DOUBLE_EQ((*No(c.conteudo)).AsDouble(), c.valor);
  }
  for (const char* ruim : {"", "12a", "1.2.3x"}) {
    SCOPED_TRACE(ruim);
    EXPECT_THROW((*No(ruim)).AsInteger(), platform::Exception);
    EXPECT_THROW((*No(ruim)).AsDouble(), platform::Exception);
  }
}

// The pattern sets the field order and separators. A time after an ISO date is read even when the
// pattern names only the date. Two-digit years pivot, 24 to 2024 and 75 to 1975. Eight bare digits
// read as year, month and day whatever the pattern, and an all-zero date gives the empty DateTime.
TEST(NodeReaders, DatesInThePatternsTheCallerNames) {
  struct {
    const char* conteudo;
    const char* formato;
    DateTime esperado;
  } casos[] = {
      {"2026-12-12", "YYYY-MM-DD", DateTime::Encode(2026, 12, 12)},
      {"2026-12-12T08:30:15-03:00", "YYYY-MM-DD", DateTime::Encode(2026, 12, 12, 8, 30, 15)},
      {"12.11.2026", "DD.MM.YYYY", DateTime::Encode(2026, 11, 12)},
      {"12-11-2026 10:00", "DD-MM-YYYY HH:NN", DateTime::Encode(2026, 11, 12, 10, 0, 0)},
      {"11/12/2026", "MM/DD/YYYY", DateTime::Encode(2026, 11, 12)},
      {"2026/12/12", "YYYY/MM/DD", DateTime::Encode(2026, 12, 12)},
      {"12/03/24", "DD/MM/YY", DateTime::Encode(2024, 3, 12)},
      {"24-03-12", "YY-MM-DD", DateTime::Encode(2024, 3, 12)},
      {"12/03/75", "DD/MM/YY", DateTime::Encode(1975, 3, 12)},
      {"20261212", "DD/MM/YYYY", DateTime::Encode(2026, 12, 12)},
      {"0000-00-00", "YYYY-MM-DD", DateTime()},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(std::string(c.conteudo) + " as " + c.formato);
    EXPECT_EQ((*No(c.conteudo)).AsDateTime(c.formato), c.esperado);
  }
}

TEST(NodeReaders, DateAndTimeParts) {
  No no("2026-12-12T08:30:15");
  // AsDate drops the clock. AsTime keeps only the clock on the 1899-12-30 base, and is compared in
  // milliseconds.
  EXPECT_EQ((*no).AsDate("YYYY-MM-DD"), DateTime::Encode(2026, 12, 12));
  EXPECT_EQ((*no).AsTime("YYYY-MM-DD").TotalMilliseconds(),
            DateTime::Encode(1899, 12, 30, 8, 30, 15).TotalMilliseconds());
}

TEST(NodeReaders, UnreadableDatesRaise) {
  struct {
    const char* conteudo;
    const char* formato;
  } casos[] = {{"2026-13-01", "YYYY-MM-DD"}, {"12/12/2026", "YYYY"}, {"amanha", "DD/MM/YYYY"},
               {"", "DD/MM/YYYY"}};
  // A month of 13, text that does not fit the pattern, words and empty text all raise.
  for (auto& c : casos) {
    SCOPED_TRACE(c.conteudo);
    EXPECT_THROW((*No(c.conteudo)).AsDateTime(c.formato), platform::Exception);
  }
}

}  // namespace
}  // namespace quenlo
