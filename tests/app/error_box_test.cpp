#include "app/application.h"
#include "app/error_box.h"
#include "erp/database_error.h"
#include "tests/app/app_fixture.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct TTextCase {
  const char* Name;
  QString Message;
  QString Shown;
};

class ErrorBoxTextTest : public testing::TestWithParam<TTextCase> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopOnlyAfterACharacterAboveFullStop) {
  const TTextCase& Case = GetParam();
  EXPECT_EQ(ErrorBoxText(std::make_exception_ptr(std::runtime_error(Case.Message.toStdString()))), Case.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBoxTextTest,
    testing::Values(
        TTextCase{"Letter", "Disk full", "Disk full."},
        TTextCase{"FullStop", "Disk full.", "Disk full."},
        TTextCase{"Parenthesis", "Could not convert variant of type (Null) into type (OleStr)",
                  "Could not convert variant of type (Null) into type (OleStr)"},
        TTextCase{"Digit", "Error 42", "Error 42."},
        TTextCase{"Empty", "", ""},
        TTextCase{"Hyphen", "cut-", "cut-"},
        TTextCase{"Comma", "a,", "a,"},
        TTextCase{"Exclamation", "Stop!", "Stop!"},
        TTextCase{"Blank", "trailing ", "trailing "},
        TTextCase{"LineBreak", "two\nlines\n", "two\nlines\n"},
        TTextCase{"Slash", "path/", "path/."},  // U+002F is just above the full stop
        TTextCase{"Accented", "Código", "Código."},
        TTextCase{"ClosedDataset", "QueryGuias: Cannot perform this operation on a closed dataset",
                  "QueryGuias: Cannot perform this operation on a closed dataset."}),
    [](const testing::TestParamInfo<TTextCase>& Info) { return std::string(Info.param.Name); });

std::exception_ptr Nested(const char* Outer, const char* Inner) {
  try {
    try {
      throw std::runtime_error(Inner);
    } catch (...) {
      std::throw_with_nested(std::runtime_error(Outer));
    }
  } catch (...) {
    return std::current_exception();
  }
}

TEST(ErrorBox, ShowsTheInnermostNonEmptyMessageOfNestedErrors) {
  EXPECT_EQ(ErrorBoxText(Nested("Outer", "Disk full")), QStringLiteral("Disk full."));
  EXPECT_EQ(ErrorBoxText(Nested("Outer", "")), QStringLiteral("Outer."));
}

struct TTitleCase {
  const char* Name;
  QString Path;
  QString Title;
};

class TitleTest : public testing::TestWithParam<TTitleCase> {};

TEST_P(TitleTest, DropsDirectoryCutsAtFirstDotLowersAllButTheFirstCharacter) {
  EXPECT_EQ(TitleFromExecutable(GetParam().Path), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleTest,
    testing::Values(TTitleCase{"Plain", "/usr/bin/guias", "guias"},
                    TTitleCase{"Extension", "C:/Programas/GUIAS.EXE", "Guias"},
                    TTitleCase{"FirstDot", "/opt/Guias.Test.exe", "Guias"},
                    TTitleCase{"MixedCase", "/opt/iMPRESION", "impresion"},
                    TTitleCase{"Accents", "/opt/ÉTIQUETAS.bin", "Étiquetas"},
                    TTitleCase{"DotInDirectory", "/opt/v1.2/Guias", "Guias"},
                    TTitleCase{"LeadingDot", "/opt/.guias", ""}),
    [](const testing::TestParamInfo<TTitleCase>& Info) { return std::string(Info.param.Name); });

TEST(ErrorBox, CarriesTheApplicationTitleAndTheErrorIcon) {
  EnsureApplication();
  TRecordingMessageBox Boxes;
  Dispatch([] { throw EDatabaseError(QStringLiteral("Disk full")); });
  ASSERT_EQ(Boxes.Shown().size(), 1u);
  EXPECT_EQ(Boxes.Shown()[0].Caption, QStringLiteral("guias_app_tests"));
  EXPECT_EQ(Boxes.Shown()[0].Text, QStringLiteral("Disk full."));
  EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::miError);
}

// A widget whose key handler fails on "x": the failure escapes into the event dispatch.
class TFailingWidget : public QWidget {
public:
  QString Keys;

protected:
  void keyPressEvent(QKeyEvent* Event) override {
    if (Event->text() == u"x") throw std::runtime_error("Disk full");
    Keys += Event->text();
  }
};

TEST(ErrorBox, AnErrorEscapingAnEventIsShownAndTheNextEventIsHandled) {
  EnsureApplication();
  TRecordingMessageBox Boxes;
  TFailingWidget Widget;
  QTest::keyClicks(&Widget, QStringLiteral("axb"));
  EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Disk full.")});
  EXPECT_EQ(Widget.Keys, QStringLiteral("ab"));
}

TEST(ApplicationError, NamesTheKindTheModuleAndTheAddress) {
  const auto Error = std::make_exception_ptr(EDatabaseError(QStringLiteral("Cannot create the window")));
  EXPECT_EQ(ExceptionKind(Error), QStringLiteral("EDatabaseError"));
  EXPECT_EQ(ApplicationErrorText(ExceptionKind(Error), QStringLiteral("guias"), reinterpret_cast<void*>(0x4a1b2c),
                                 InnermostMessage(Error)),
            QStringLiteral("Exception EDatabaseError in module guias at 00000000004A1B2C.\n"
                           "Cannot create the window."));
  // Only a missing full stop is added here: a closing parenthesis gets one too.
  EXPECT_TRUE(ApplicationErrorText(QStringLiteral("E"), QStringLiteral("m"), nullptr, QStringLiteral("(x)"))
                  .endsWith(QStringLiteral("\n(x).")));
}

}  // namespace
