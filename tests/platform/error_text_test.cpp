/*
 * Checks how errors become text. errorBoxText takes the innermost non-empty message of a possibly
 * nested exception and adds a full stop only when the last character's code is above the full
 * stop's. applicationErrorText builds a line naming the kind, module and address. exceptionKind
 * names project errors by their kind and standard ones by their family. Each parameterized case
 * carries a name used both in failure output and in the test name.
 */
#include "platform/error_text.h"

#include "erp/database_error.h"

#include <gtest/gtest.h>
#include <new>
#include <ostream>
#include <stdexcept>
#include <typeinfo>

namespace guias {

namespace {

struct TextCase {
  const char* name;
  QString message;
  QString shown;
};
// googletest calls PrintTo to show a parameter, so a failing case is shown by its name rather than
// its bytes.
void PrintTo(const TextCase& testCase, std::ostream* out) { *out << testCase.name; }

class ErrorBoxTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopOnlyAfterACharacterAboveFullStop) {
  const TextCase& testCase = GetParam();
  // Each message is thrown as a runtime_error and passed as an exception_ptr, as a caught error
  // would be.
  EXPECT_EQ(errorBoxText(std::make_exception_ptr(std::runtime_error(testCase.message.toStdString()))), testCase.shown);
}

// The full stop is U+002E: a letter or digit (U+0030 and up) or a slash gets one, while ), -,
// comma, !, space and line break lie below it and get none; empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBoxTextTest,
    testing::Values(TextCase{"Letter", "Disk full", "Disk full."}, TextCase{"FullStop", "Disk full.", "Disk full."},
                    TextCase{"Parenthesis", "Could not convert variant of type (Null) into type (OleStr)",
                             "Could not convert variant of type (Null) into type (OleStr)"},
                    TextCase{"Digit", "Error 42", "Error 42."}, TextCase{"Empty", "", ""},
                    TextCase{"Hyphen", "cut-", "cut-"}, TextCase{"Comma", "a,", "a,"},
                    TextCase{"Exclamation", "Stop!", "Stop!"}, TextCase{"Blank", "trailing ", "trailing "},
                    TextCase{"LineBreak", "two\nlines\n", "two\nlines\n"},
                    TextCase{"Slash", "path/", "path/."},  // U+002F is just above the full stop
                    TextCase{"Accented", "Código", "Código."},
                    TextCase{"ClosedDataset", "QueryGuias: Cannot perform this operation on a closed dataset",
                             "QueryGuias: Cannot perform this operation on a closed dataset."}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Builds a runtime_error with Outer's message that carries Inner nested in it, and returns it as
// an exception_ptr.
std::exception_ptr nested(const char* outer, const char* inner) {
  try {
    try {
      throw std::runtime_error(inner);
    } catch (...) {
      std::throw_with_nested(std::runtime_error(outer));
    }
  } catch (...) {
    return std::current_exception();
  }
}

TEST(ErrorBoxText, ShowsTheInnermostNonEmptyMessageOfNestedErrors) {
  EXPECT_EQ(errorBoxText(nested("Outer", "Disk full")), QStringLiteral("Disk full."));
  // An empty inner message falls back to the outer one.
  EXPECT_EQ(errorBoxText(nested("Outer", "")), QStringLiteral("Outer."));
}

TEST(ApplicationError, NamesTheKindTheModuleAndTheAddress) {
  const auto error = std::make_exception_ptr(DatabaseError(QStringLiteral("Cannot create the window")));
  EXPECT_EQ(exceptionKind(error), QStringLiteral("EDatabaseError"));
  // The address is written as sixteen upper-case hex digits, zero-padded: 0x4a1b2c gives
  // 00000000004A1B2C.
  EXPECT_EQ(applicationErrorText(exceptionKind(error), QStringLiteral("guias"), reinterpret_cast<void*>(0x4a1b2c),
                                 innermostMessage(error)),
            QStringLiteral("Exception EDatabaseError in module guias at 00000000004A1B2C.\n"
                           "Cannot create the window."));
  // Only a missing full stop is added here: a closing parenthesis gets one too.
  EXPECT_TRUE(applicationErrorText(QStringLiteral("E"), QStringLiteral("m"), nullptr, QStringLiteral("(x)"))
                  .endsWith(QStringLiteral("\n(x).")));
}

struct KindCase {
  const char* name;
  std::exception_ptr error;
  QString kind;
};
void PrintTo(const KindCase& testCase, std::ostream* out) { *out << testCase.name; }

// Returns Outer thrown with a runtime_error nested in it.
std::exception_ptr nestedIn(const DatabaseError& outer) {
  try {
    try {
      throw std::runtime_error("inner");
    } catch (...) {
      std::throw_with_nested(outer);
    }
  } catch (...) {
    return std::current_exception();
  }
}

class ExceptionKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(ExceptionKindTest, OursNameTheirKindOthersTheirStandardFamily) {
  EXPECT_EQ(exceptionKind(GetParam().error), GetParam().kind);
}

// std::range_error derives from std::runtime_error and std::out_of_range from std::logic_error, so
// each is named by that base; std::bad_cast has only std::exception above it, and a thrown int is
// no standard error at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionKindTest,
    testing::Values(
        KindCase{"Ours", std::make_exception_ptr(DatabaseError(QStringLiteral("x"))), "EDatabaseError"},
        // The wrapper throw_with_nested makes is a type of its own: the kind is still ours.
        KindCase{"OursWithANestedError", nestedIn(DatabaseError(QStringLiteral("x"))), "EDatabaseError"},
        KindCase{"RuntimeError", std::make_exception_ptr(std::runtime_error("x")), "std::runtime_error"},
        KindCase{"RangeErrorShowsItsFamily", std::make_exception_ptr(std::range_error("x")), "std::runtime_error"},
        KindCase{"OutOfMemory", std::make_exception_ptr(std::bad_alloc()), "std::bad_alloc"},
        KindCase{"OutOfRangeShowsItsFamily", std::make_exception_ptr(std::out_of_range("x")), "std::logic_error"},
        KindCase{"OtherStandardError", std::make_exception_ptr(std::bad_cast()), "std::exception"},
        KindCase{"NotAStandardError", std::make_exception_ptr(42), "Exception"}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace guias
