// Key and filter expressions: what they yield over a record, what a table's
// field list says about them, and the errors for bad ones.
#include <gtest/gtest.h>

#include "platform/db/db_error.h"
#include "platform/db/index/cdx_key.h"
#include "platform/db/index/expression.h"
#include "tests/platform/db/index/test_record.h"

namespace quenlo::platform::db {
namespace {

using namespace testing;

// These seven fields cover character, numeric, integer, date, logical and memo types, so the Shape
// and Check results can be compared per type.
const std::vector<FieldInfo> kFields = {{"CODE", 'C', 6, 0},  {"NAME", 'C', 10, 0}, {"PRICE", 'N', 10, 2},
                                        {"QTY", 'I', 4, 0},   {"DAY", 'D', 8, 0},   {"ACTIVE", 'L', 1, 0},
                                        {"NOTES", 'M', 10, 0}};

MapRecord Sample() {
  MapRecord r;
  // NAME keeps leading and trailing blanks so the trimming functions differ visibly. The date is a
  // leap day.
  r.fields = {{"CODE", Text("ab12", 6)},     {"NAME", Text("  Joao ", 10)}, {"PRICE", Num(1234.5, 10, 2)},
              {"QTY", Num(-7, 4)},           {"DAY", Date(2024, 2, 29)},   {"ACTIVE", Bool(true)},
              {"NOTES", Text("memo", 10)}};
  return r;
}

TEST(Expression, CharacterResults) {
  struct Case {
    const char* text;
    const char* value;
    int width;  // from the field list
  };
  const Case cases[] = {
      {"CODE", "ab12  ", 6},
      {"items->CODE+NAME", "ab12    Joao    ", 16},
      {"CODE-NAME", "ab12  Joao      ", 16},  // '-' moves the blanks to the end
      {"UPPER(CODE)", "AB12  ", 6},
      {"DTOS(DAY)", "20240229", 8},
      {"STR(PRICE)", "      1235", 10},
      {"STR(PRICE,8,2)", " 1234.50", 8},
      {"STR(PRICE,6,2)", "1234.5", 6},  // fewer decimals when they don't fit
      {"STR(PRICE,3)", "***", 3},
      {"STR(QTY,4)", "  -7", 4},
      {"LEFT(CODE,3)", "ab1", 3},
      {"RIGHT(CODE,3)", "2  ", 3},
      {"SUBSTR(CODE,2,2)", "b1", 2},
      {"SUBS(CODE,3)", "12  ", 4},  // four-letter abbreviation, to the end
      {"SUBSTR(CODE,9,2)", "", 0},
      {"ALLTRIM(NAME)", "Joao", 10},
      {"TRIM(NAME)+'|'", "  Joao|", 11},
      {"LTRIM(NAME)", "Joao    ", 10},
      {"PADL(TRIM(CODE),6,'0')", "00ab12", 6},
      {"PADR(QTY,5)", "-7   ", 5},
      {"IIF(PRICE > 1000, 'big', 'small')", "big", 5},
      {"UPPER(\"x\"+[y])", "XY", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Expression e = Expression::Compile(c.text);
    XValue value = e.Evaluate(Sample());
    ASSERT_EQ(value.kind, XValue::Kind::Character);
    EXPECT_EQ(value.text, c.value);
    ExpressionShape shape = e.Shape(kFields);
    EXPECT_EQ(shape.problem, "");
    EXPECT_EQ(shape.kind, XValue::Kind::Character);
    EXPECT_EQ(shape.width, c.width);
  }
}

TEST(Expression, NumbersDatesAndFilters) {
  struct Case {
    const char* text;
    XValue::Kind kind;
    double number;
    bool logical;
  };
  const Case cases[] = {
      {"PRICE + QTY * 2", XValue::Kind::Numeric, 1220.5, false},
      {"VAL('  12.5xyz')", XValue::Kind::Numeric, 12.5, false},
      {"VAL(CODE)", XValue::Kind::Numeric, 0, false},
      {"-(QTY)", XValue::Kind::Numeric, 7, false},
      {"DAY + 1 - DAY", XValue::Kind::Numeric, 1, false},
      {"PRICE > 1000 .AND. ACTIVE", XValue::Kind::Logical, 0, true},
      {".NOT. ACTIVE .OR. QTY < 0", XValue::Kind::Logical, 0, true},
      {"!ACTIVE", XValue::Kind::Logical, 0, false},
      {"CODE = 'ab'", XValue::Kind::Logical, 0, true},  // a text equals what it begins with
      {"CODE == 'ab'", XValue::Kind::Logical, 0, false},
      {"CODE = 'ab12  x'", XValue::Kind::Logical, 0, false},
      {"'b1' $ CODE", XValue::Kind::Logical, 0, true},
      {"CODE <> 'zz' .and. DAY >= DAY", XValue::Kind::Logical, 0, true},
      {"DELETED()", XValue::Kind::Logical, 0, false},
      {"EMPTY(NAME) .OR. EMPTY(0)", XValue::Kind::Logical, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Expression e = Expression::Compile(c.text);
    XValue value = e.Evaluate(Sample());
    ASSERT_EQ(value.kind, c.kind);
    if (c.kind == XValue::Kind::Numeric) {
      EXPECT_DOUBLE_EQ(value.number, c.number);
    } else {
      EXPECT_EQ(value.logical, c.logical);
    }
    EXPECT_EQ(e.Check(kFields), "");
  }
  MapRecord deleted = Sample();
  deleted.deleted = true;
  EXPECT_FALSE(Expression::Compile("!DELETED()").EvaluateLogical(deleted));
  // An empty expression counts as true, which is how a tag without a filter takes every record.
  EXPECT_TRUE(Expression::Compile("").EvaluateLogical(deleted)) << "no filter lets every record in";
}

TEST(Expression, ChecksAgainstTheTableBeforeAnyRecord) {
  struct Case {
    const char* text;
    const char* problemMentions;
  };
  // Each problem message must mention the name or operator at fault. NOTES is a memo field, and
  // IIF's branches have different types.
  const Case cases[] = {
      {"MISSING", "MISSING"},
      {"CODE+PRICE", "+"},
      {"UPPER(PRICE)", "UPPER"},
      {"NOSUCH(CODE)", "NOSUCH"},
      {"LEFT(CODE)", "LEFT"},
      {"NOTES", "NOTES"},
      {"PRICE .AND. ACTIVE", ".AND."},
      {"IIF(ACTIVE, CODE, PRICE)", "IIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Expression e = Expression::Compile(c.text);
    std::string problem = e.Check(kFields);
    EXPECT_NE(problem.find(c.problemMentions), std::string::npos) << problem;
  }
}

TEST(Expression, SyntaxAndEvaluationErrorsRaise) {
  // Five thousand nested parentheses must be refused with DbError rather than compiled.
  const std::string deep = std::string(5000, '(') + "CODE" + std::string(5000, ')');
  for (std::string text : {"UPPER(CODE", "CODE +", "'open", "CODE ) ", "A->", "1..2", "@", deep.c_str()}) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_THROW(Expression::Compile(text), DbError);
  }
  // These compile but fail when evaluated: an unknown field, division by zero, and operators or
  // functions given the wrong types.
  for (const char* text : {"MISSING", "PRICE / 0", "CODE + 1", "STR(CODE)", "ACTIVE + 1"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Expression::Compile(text).Evaluate(Sample()), DbError);
  }
  EXPECT_THROW(Expression::Compile("PRICE").EvaluateLogical(Sample()), DbError);
}

TEST(CdxKey, NumericKeysSortAsTheirValues) {
  // Encoded keys compare in the same order as the numbers across the whole double range, and
  // decoding returns the exact value.
  const double values[] = {-1e300, -12.5, -1, -1e-9, 0, 1e-9, 1, 2, 12.5, 1e300};
  for (std::size_t i = 0; i + 1 < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_LT(EncodeNumericKey(values[i]), EncodeNumericKey(values[i + 1]));
    EXPECT_EQ(DecodeNumericKey(EncodeNumericKey(values[i])), values[i]);
  }
  // -0.0 and 0.0 give the same key, so searches for either find the same entries.
  EXPECT_EQ(EncodeNumericKey(-0.0), EncodeNumericKey(0.0));
  struct Case {
    XValue value;
    bool character;
    int length;
    std::string key;
  };
  // Character keys are padded with blanks or cut to the length. A date in a character key becomes
  // its DTOS text, and true becomes "T". A date in a numeric key is stored as its Julian day
  // number (2440588 for 1 Jan 1970).
  const Case cases[] = {
      {Text("ab", 2), true, 4, "ab  "},
      {Text("abcdef", 6), true, 4, "abcd"},
      {Date(1993, 1, 31), true, 8, "19930131"},
      {Bool(true), true, 1, "T"},
      {Date(1970, 1, 1), false, 8, EncodeNumericKey(2440588)},
      {Num(3.5), false, 8, EncodeNumericKey(3.5)},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromValue(c.value, c.character, c.length), c.key);
  // Text cannot fill a numeric key and a number cannot fill a character key; both raise DbError.
  EXPECT_THROW(KeyFromValue(Text("1", 1), false, 8), DbError);
  EXPECT_THROW(KeyFromValue(Num(1), true, 8), DbError);
}

}  // namespace
}  // namespace quenlo::platform::db
