#include "platform/error_text.h"

#include "erp/database_error.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace guias {

namespace {

struct TextCase {
  const char* name;
  QString message;
  QString shown;
};
void PrintTo(const TextCase& testCase, std::ostream* out) { *out << testCase.name; }

class ErrorBoxTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopOnlyAfterACharacterAboveFullStop) {
  const TextCase& testCase = GetParam();
  EXPECT_EQ(errorBoxText(std::make_exception_ptr(std::runtime_error(testCase.message.toStdString()))), testCase.shown);
}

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
  EXPECT_EQ(errorBoxText(nested("Outer", "")), QStringLiteral("Outer."));
}

TEST(ApplicationError, NamesTheKindTheModuleAndTheAddress) {
  const auto error = std::make_exception_ptr(DatabaseError(QStringLiteral("Cannot create the window")));
  EXPECT_EQ(exceptionKind(error), QStringLiteral("EDatabaseError"));
  EXPECT_EQ(applicationErrorText(exceptionKind(error), QStringLiteral("guias"), reinterpret_cast<void*>(0x4a1b2c),
                                 innermostMessage(error)),
            QStringLiteral("Exception EDatabaseError in module guias at 00000000004A1B2C.\n"
                           "Cannot create the window."));
  // Only a missing full stop is added here: a closing parenthesis gets one too.
  EXPECT_TRUE(applicationErrorText(QStringLiteral("E"), QStringLiteral("m"), nullptr, QStringLiteral("(x)"))
                  .endsWith(QStringLiteral("\n(x).")));
}

}  // namespace

}  // namespace guias
