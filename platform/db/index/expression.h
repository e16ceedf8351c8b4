#pragma once
// xBase key and FOR expressions: compiled once from their text, evaluated
// over a record. Field references may carry an alias prefix
// ("COTACAO->CDINDX"); the alias is ignored, tables have one alias here.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/record_view.h"

namespace quenlo::platform::db {

namespace expression_detail {
struct Node;
}

// What an expression yields on a given table: its kind and, for character
// results, the width its values are padded to (index key length).
struct ExpressionShape {
  std::string problem;  // empty when the expression can be evaluated
  XValue::Kind kind = XValue::Kind::Character;
  int width = 0;
};

class Expression {
 public:
  // Raises DbError naming the text on a syntax error.
  static Expression Compile(std::string_view text);

  // Empty when the expression can be evaluated on a table with these fields,
  // else a reason (unknown field, unknown function, wrong argument types).
  std::string Check(const std::vector<FieldInfo>& fields) const;
  // Check plus the result kind and width.
  ExpressionShape Shape(const std::vector<FieldInfo>& fields) const;

  // Raises DbError when a field is missing or a type doesn't fit.
  XValue Evaluate(const RecordView& record) const;
  // For FOR filters: an empty expression is true; a non-logical result raises.
  bool EvaluateLogical(const RecordView& record) const;

  const std::string& Text() const { return text_; }
  bool Empty() const { return root_ == nullptr; }

 private:
  std::string text_;
  std::shared_ptr<const expression_detail::Node> root_;
};

}  // namespace quenlo::platform::db
