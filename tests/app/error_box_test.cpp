/*
 * Covers how errors reach the user. It checks the rule that turns the executable's path into the
 * window title, and that the error box carries the title, the error icon and the message ending in
 * a period. It checks that an exception escaping a key handler is shown without losing the next
 * key, and the fixed kind name that exceptionKind gives each error class. The box tests record
 * boxes through RecordedErrorBox instead of showing them.
 */
#include "app/application.h"
#include "app/print_command_errors.h"
#include "erp/database_error.h"
#include "labels/fill/expression.h"
#include "labels/layout/layout_error.h"
#include "labels/template/report_error.h"
#include "platform/error_text.h"
#include "platform/print_service.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QWidget>

namespace guias {

namespace {

struct TitleCase {
  const char* name;
  QString path;
  QString title;
};
void PrintTo(const TitleCase& testCase, std::ostream* out) { *out << testCase.name; }

class TitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, DropsDirectoryCutsAtFirstDotLowersAllButTheFirstCharacter) {
  EXPECT_EQ(titleFromExecutable(GetParam().path), GetParam().title);
}

// The directory is dropped first, then the name is cut at its first dot, then everything after the
// first character is lowered. "C:/Programas/GUIAS.EXE" gives "Guias". A dot in the directory has
// no effect, and a leading dot leaves nothing.
INSTANTIATE_TEST_SUITE_P(Cases, TitleTest,
                         testing::Values(TitleCase{"Plain", "/usr/bin/guias", "guias"},
                                         TitleCase{"Extension", "C:/Programas/GUIAS.EXE", "Guias"},
                                         TitleCase{"FirstDot", "/opt/Guias.Test.exe", "Guias"},
                                         TitleCase{"MixedCase", "/opt/iMPRESION", "impresion"},
                                         TitleCase{"Accents", "/opt/ÉTIQUETAS.bin", "Étiquetas"},
                                         TitleCase{"DotInDirectory", "/opt/v1.2/Guias", "Guias"},
                                         TitleCase{"LeadingDot", "/opt/.guias", ""}),
                         [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST(ErrorBox, CarriesTheApplicationTitleAndTheErrorIcon) {
  ensureApplication();
  RecordedErrorBox errors;
  RecordingMessageBox& boxes = errors.boxes;
  // The caption is the test program's own name from ensureApplication, and the text gains a final
  // period: "Disk full" is shown as "Disk full.".
  dispatch(boxes, [] { throw DatabaseError(QStringLiteral("Disk full")); });
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("guias_app_tests"));
  EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Disk full."));
  EXPECT_EQ(boxes.shown()[0].icon, MessageIcon::Error);
}

// A widget whose key handler fails on "x": the failure escapes into the event dispatch.
class FailingWidget : public QWidget {
 public:
  QString keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // The throw comes before the key is appended, so "axb" leaves only "ab".
    if (event->text() == u"x") throw std::runtime_error("Disk full");
    keys += event->text();
  }
};

TEST(ErrorBox, AnErrorEscapingAnEventIsShownAndTheNextEventIsHandled) {
  ensureApplication();
  RecordedErrorBox errors;
  RecordingMessageBox& boxes = errors.boxes;
  FailingWidget widget;
  QTest::keyClicks(&widget, QStringLiteral("axb"));
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Disk full.")});
  EXPECT_EQ(widget.keys, QStringLiteral("ab"));
}

// The kinds the box of an error escaping start-up has always shown for our
// errors, written out here: they stay whatever the classes are called.
struct KindCase {
  const char* name;
  // An exception_ptr lets one parameter type carry errors of different classes.
  std::exception_ptr error;
  const char* kind;
};
void PrintTo(const KindCase& testCase, std::ostream* out) { *out << testCase.name; }

class ApplicationErrorKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(ApplicationErrorKindTest, OurErrorsShowTheKindTheyHaveAlwaysShown) {
  EXPECT_EQ(exceptionKind(GetParam().error), QLatin1String(GetParam().kind));
}

// The kind depends only on the error's class, so every case shares this message.
const QString message = QStringLiteral("x");
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationErrorKindTest,
    testing::Values(KindCase{"Database", std::make_exception_ptr(DatabaseError(message)), "EDatabaseError"},
                    KindCase{"Report", std::make_exception_ptr(ReportError(message)), "EfrxError"},
                    KindCase{"Layout", std::make_exception_ptr(LayoutError(message)), "guias::LayoutError"},
                    KindCase{"Compile", std::make_exception_ptr(CompileError(message)), "EfrxCompileError"},
                    KindCase{"Convert", std::make_exception_ptr(ConvertError(message)), "EConvertError"},
                    KindCase{"VariantTypeCast", std::make_exception_ptr(VariantTypeCastError(message, message)),
                             "EVariantTypeCastError"},
                    KindCase{"PrintService", std::make_exception_ptr(PrintServiceError(message)),
                             "EPrintServiceError"}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace guias
