// fuzz-link: platform
// Arbitrary text as a key or filter expression: compiled, checked against a
// field list and evaluated over a record. Anything but DbError is a fault.
#include <cstdint>
#include <map>
#include <string>

#include "platform/db/db_error.h"
#include "platform/db/index/expression.h"

namespace {

using quenlo::platform::db::FieldInfo;
using quenlo::platform::db::RecordView;
using quenlo::platform::db::XValue;

// Every field in the fuzzer's field list has a value here; any other name returns nullopt, so
// unknown-field paths are reached too.
class FixedRecord : public RecordView {
 public:
  FixedRecord() {
    XValue code;
    // Padded with two spaces to width 6, matching CODE's declared width.
    code.text = "AB12  ";
    code.width = 6;
    values_["CODE"] = code;
    XValue price;
    price.kind = XValue::Kind::Numeric;
    // A negative number with a fraction exercises sign and decimal handling; width 10 and two
    // decimals match PRICE.
    price.number = -1234.5;
    price.width = 10;
    price.decimals = 2;
    values_["PRICE"] = price;
    XValue day;
    day.kind = XValue::Kind::Date;
    day.julian = 2460000;
    day.width = 8;
    values_["DAY"] = day;
    XValue flag;
    flag.kind = XValue::Kind::Logical;
    flag.logical = true;
    flag.width = 1;
    values_["FLAG"] = flag;
  }
  std::optional<XValue> Field(std::string_view name) const override {
    auto it = values_.find(std::string(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  bool Deleted() const override { return false; }

 private:
  std::map<std::string, XValue> values_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlo::platform::db;
  // Built once per process; names, types, widths and decimals match FixedRecord's values.
  static const std::vector<FieldInfo> fields = {
      {"CODE", 'C', 6, 0}, {"PRICE", 'N', 10, 2}, {"DAY", 'D', 8, 0}, {"FLAG", 'L', 1, 0}};
  static const FixedRecord record;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Compile, Shape and Evaluate run in order; a DbError at any step ends this input quietly.
  try {
    Expression expression = Expression::Compile(text);
    expression.Shape(fields);
    expression.Evaluate(record);
  } catch (const DbError&) {
  }
  return 0;
}
