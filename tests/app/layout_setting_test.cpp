// The window with a label layout of the user's own in its settings
// ([Label] Template=): what it prints, and what it does with a layout it
// cannot use.
#include "app/line_edit.h"
#include "app/preview_window.h"
#include "labels/template/label_template.h"
#include "platform/qt/qt_print_service.h"
#include "tests/app/app_fixture.h"
#include "tests/app/printing_scope.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace guias {

namespace {

const WindowFixture::Rows items = {
    {"A-1001", "TORNILLO HEXAGONAL M8 x 40", "4006381333931"},
    {"B-2002", "ARANDELA PLANA M8", "5901234123457"},
};

QString layoutSetting(const QString& path) { return QStringLiteral("[Label]\nTemplate=%1\n").arg(path); }

TEST(LayoutSettingOverCups, TheWindowPrintsTheLayoutOfTheSetting) {
  if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups& cups = sharedPrivateCups();
  cups.addQueue(QStringLiteral("window-layout"));
  cups.setDefault(QStringLiteral("window-layout"));
  WindowFixture w(items, SqliteFixture::itemsInRowOrder(),
                  layoutSetting(qEnvironmentVariable("GUIAS_SOURCE_DIR") + QStringLiteral("/examples/shelf_60x40.glabels")));
  EXPECT_TRUE(w.boxes().shown().empty()) << w.boxes().texts().join(u'\n').toStdString();
  PrintingScope<QtPrintService> printing(w.form());
  QTest::keyClicks(w.form().searchEdit, QStringLiteral("590"));
  ASSERT_EQ(w.currentCode(), QStringLiteral("B-2002"));
  w.form().copiesEdit->setText(QStringLiteral("2"));
  QTest::mouseClick(w.form().printButton, Qt::LeftButton);
  EXPECT_TRUE(w.boxes().shown().empty()) << w.boxes().texts().join(u'\n').toStdString();

  const std::vector<QByteArray> jobs = cups.waitForJobs(QStringLiteral("window-layout"), 1);
  ASSERT_EQ(jobs.size(), 1u) << cups.log().toStdString();
  // 60 x 40 mm (170.08 x 113.39 points), two copies; Qt writes whole points.
  EXPECT_EQ(pdfPageSizes(jobs[0]), (QStringList{"170 x 113", "170 x 113"}));
  EXPECT_EQ(pdfBarcodes(jobs[0]), (QStringList{"EAN-13:5901234123457", "EAN-13:5901234123457"}));
  const QString text = pdfText(jobs[0]);
  for (const char* expected : {"ARANDELA PLANA M8", "Ref. B-2002"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
}

TEST(LayoutSetting, ALayoutThatCannotBeUsedIsShownAtStartAndTheBuiltInLabelTakesItsPlace) {
  QTemporaryDir dir;
  const QString nested = dir.filePath(QStringLiteral("nested.glabels"));
  QFile deep(nested);
  ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
  // Deep enough to exhaust the stack of a reader that walks it unbounded.
  deep.write("<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">" +
             QByteArray("<Span>").repeated(60000) + QByteArray("</Span>").repeated(60000) + "</Glabels-document>\n");
  deep.close();
  const QString fifo = dir.filePath(QStringLiteral("fifo.glabels"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const struct {
    QString path;
    const char* why;
  } cases[] = {
      {QStringLiteral("/nonexistent/shelf.glabels"), "cannot be read: No such file or directory"},
      {nested, "<Span> on line 2: elements nested more than 64 deep are not supported"},
      {fifo, "cannot be read: it is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    WindowFixture w(items, SqliteFixture::itemsInRowOrder(), layoutSetting(c.path));
    ASSERT_EQ(w.boxes().texts().size(), 1) << w.boxes().texts().join(u'\n').toStdString();
    const QString shown = w.boxes().texts().front();
    EXPECT_TRUE(shown.contains(c.path)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.why))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("The built-in label is printed instead."))) << shown.toStdString();
    EXPECT_NE(w.form().labelReport->findObject(QString::fromLatin1(LabelNames::barCode)), nullptr);
    EXPECT_EQ(w.form().itemQuery->recordCount(), 2) << "start-up goes on";
  }
}

// A layout's text whose fixed part looks like a deep expression, with the
// preview open from the start: fixed text is plain and the preview shows it;
// with a merge field it cannot be told from its fields, so the layout is
// refused and the built-in label takes its place. Never a crash.
TEST(LayoutSetting, FixedTextLikeADeepExpressionIsPlainOrTheLayoutIsRefused) {
  QTemporaryDir dir;
  const QByteArray everyDelimiter = "[{\xee\x80\x80 \xee\x80\x82";  // [ { U+E000 U+E002
  const QByteArray deep = "\xee\x80\x82" + QByteArray("-").repeated(50000) + "7\xee\x80\x83";
  const auto layout = [&dir](const char* name, const QByteArray& span) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
        "<Template brand=\"guias\" part=\"test\" size=\"Other\">\n"
        "<Label-rectangle id=\"0\" width=\"60mm\" height=\"40mm\"><Layout nx=\"1\" ny=\"1\" x0=\"0mm\" "
        "y0=\"0mm\" dx=\"0mm\" dy=\"0mm\"/></Label-rectangle></Template>\n<Objects id=\"0\" rotate=\"False\">\n"
        "<Object-text x=\"2mm\" y=\"2mm\" w=\"56mm\" h=\"30mm\"><Span>" +
        span + "</Span></Object-text>\n</Objects>\n</Glabels-document>\n");
    return path;
  };
  const struct {
    QString path;
    const char* refusal;  // empty: the layout is used
  } cases[] = {
      {layout("plain.glabels", everyDelimiter + deep), ""},
      {layout("field.glabels", everyDelimiter + deep + "<Field name=\"ItemName\"/>"),
       "<Object-text> on line 6: a text with merge fields whose fixed text holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    WindowFixture w(items, SqliteFixture::itemsInRowOrder(), layoutSetting(c.path) + "[Window]\nPreview=on\n");
    w.showActive();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_NE(w.form().previewWindow, nullptr);
    EXPECT_FALSE(w.form().previewWindow->page().isNull()) << "the preview drew its label";
    EXPECT_TRUE(w.form().previewWindow->problems().isEmpty()) << w.form().previewWindow->problems().toStdString();
    const bool builtIn = w.form().labelReport->findObject(QString::fromLatin1(LabelNames::barCode)) != nullptr;
    if (*c.refusal == '\0') {
      EXPECT_TRUE(w.boxes().shown().empty()) << w.boxes().texts().join(u'\n').toStdString();
      EXPECT_FALSE(builtIn);
      continue;
    }
    ASSERT_EQ(w.boxes().texts().size(), 1) << w.boxes().texts().join(u'\n').toStdString();
    EXPECT_TRUE(w.boxes().texts().front().contains(QString::fromUtf8(c.refusal)))
        << w.boxes().texts().front().toStdString();
    EXPECT_TRUE(builtIn);
  }
}

// A label of 2 m a side, with the preview open from the start: the preview
// does not make a page the print would refuse (2.2 thousand million pixels at
// 600 dpi); it says why in the label's place, naming the size and the dpi.
TEST(LayoutSetting, APageTooLargeToDrawIsRefusedByThePreviewNamingItsSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wall.glabels"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
      "<Template brand=\"guias\" part=\"test\" size=\"Other\">\n"
      "<Label-rectangle id=\"0\" width=\"2000mm\" height=\"2000mm\"><Layout nx=\"1\" ny=\"1\" x0=\"0mm\" "
      "y0=\"0mm\" dx=\"0mm\" dy=\"0mm\"/></Label-rectangle></Template>\n<Objects id=\"0\" rotate=\"False\">\n"
      "<Object-text x=\"2mm\" y=\"2mm\" w=\"56mm\" h=\"30mm\"><Span>Pared</Span></Object-text>\n"
      "</Objects>\n</Glabels-document>\n");
  file.close();
  WindowFixture w(items, SqliteFixture::itemsInRowOrder(), layoutSetting(path) + "[Window]\nPreview=on\n");
  w.showActive();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_NE(w.form().previewWindow, nullptr);
  EXPECT_TRUE(w.form().previewWindow->page().isNull());
  EXPECT_TRUE(w.form().previewWindow->problems().contains(QLatin1String("a page of 2000 x 2000 mm at")))
      << w.form().previewWindow->problems().toStdString();
  EXPECT_TRUE(w.form().previewWindow->problems().contains(QLatin1String("may have at most 128 million")))
      << w.form().previewWindow->problems().toStdString();
}

}  // namespace

}  // namespace guias
