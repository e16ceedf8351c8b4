#include "platform/db/index/expression.h"

#include "platform/db/db_error.h"

namespace quenlo::platform::db {
namespace expression_detail {
struct Node {};
}  // namespace expression_detail

Expression Expression::Compile(std::string_view text) {
  Expression e;
  e.text_ = std::string(text);
  return e;
}
std::string Expression::Check(const std::vector<FieldInfo>& fields) const { return Shape(fields).problem; }
ExpressionShape Expression::Shape(const std::vector<FieldInfo>&) const { return {"not implemented yet", {}, 0}; }
XValue Expression::Evaluate(const RecordView&) const { throw DbError("expression evaluation not implemented yet"); }
bool Expression::EvaluateLogical(const RecordView&) const { return true; }

}  // namespace quenlo::platform::db
