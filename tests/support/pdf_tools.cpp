/*
 * Each PDF is written to a file in a temporary folder of its own, a poppler-utils or zbar tool
 * runs on it with a one-minute limit, and its standard output is parsed; the folder vanishes when
 * the helper returns.
 */
#include "tests/support/pdf_tools.h"

#include "tests/support/process_runner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>

namespace guias {

namespace {

// A timed-out tool yields an empty string, the same as no output, so callers get an empty result.
QString run(const QString& program, const QStringList& arguments) {
  const ProcessRun run = runProcess(program, arguments, std::chrono::minutes(1));
  return run.timedOut ? QString() : run.out;
}

// The PDF as a file in a folder of its own, for the command-line tools.
class PdfFile {
 public:
  explicit PdfFile(const QByteArray& pdf) {
    QFile file(path());
    if (file.open(QIODevice::WriteOnly)) file.write(pdf);
  }
  QString path() const { return m_dir.filePath(QStringLiteral("job.pdf")); }
  QString folder() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
};

}  // namespace

QString pdfInfo(const QByteArray& pdf) {
  const PdfFile file(pdf);
  return run(QStringLiteral("pdfinfo"), {file.path()});
}

QString pdfInfoValue(const QByteArray& pdf, const QString& key) {
  for (const QString& line : pdfInfo(pdf).split(QLatin1Char('\n')))
    if (line.startsWith(key + QLatin1Char(':'))) return line.mid(key.size() + 1).trimmed();
  return {};
}

QStringList pdfPageSizes(const QByteArray& pdf) {
  const PdfFile file(pdf);
  // -f 1 -l 9999 makes pdfinfo print a "Page N size" line for every page rather than one size for
  // the first.
  const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                       QStringLiteral("9999"), file.path()});
  // Captures for example "283.46 x 141.73" from "Page    1 size: 283.46 x 141.73 pts"; whatever
  // follows "pts" is ignored.
  static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+(\\S+ x \\S+) pts"),
                                       QRegularExpression::MultilineOption);
  QStringList sizes;
  for (auto match = size.globalMatch(info); match.hasNext();) sizes << match.next().captured(1);
  return sizes;
}

QString pdfText(const QByteArray& pdf) {
  const PdfFile file(pdf);
  return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file.path(), QStringLiteral("-")});
}

QStringList pdfBarcodes(const QByteArray& pdf, int dpi) {
  const PdfFile file(pdf);
  const QString prefix = QDir(file.folder()).filePath(QStringLiteral("page"));
  // pdftoppm names the pages page-N.png with N zero-padded to the width of the last page number,
  // so sorting by name keeps page order.
  run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), file.path(), prefix});
  QStringList pages = QDir(file.folder()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
  QStringList codes;
  for (const QString& page : pages) {
    const QString output = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QDir(file.folder()).filePath(page)});
    // zbarimg prints one decoded symbol per line, and -q drops its summary, so every non-empty
    // line is a code.
    codes << output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  return codes;
}

}  // namespace guias
