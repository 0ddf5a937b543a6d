#include "tests/support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString Run(const QString& Program, const QStringList& Arguments) {
  QProcess Process;
  Process.start(Program, Arguments);
  if (!Process.waitForFinished(60000)) return {};
  return QString::fromUtf8(Process.readAllStandardOutput());
}

// The PDF as a file in a folder of its own, for the command-line tools.
class TPdfFile {
public:
  explicit TPdfFile(const QByteArray& Pdf) {
    QFile File(Path());
    if (File.open(QIODevice::WriteOnly)) File.write(Pdf);
  }
  QString Path() const { return FDir.filePath(QStringLiteral("job.pdf")); }
  QString Folder() const { return FDir.path(); }

private:
  QTemporaryDir FDir;
};

}  // namespace

QString PdfInfo(const QByteArray& Pdf) {
  const TPdfFile File(Pdf);
  return Run(QStringLiteral("pdfinfo"), {File.Path()});
}

QString PdfInfoValue(const QByteArray& Pdf, const QString& Key) {
  for (const QString& Line : PdfInfo(Pdf).split(QLatin1Char('\n')))
    if (Line.startsWith(Key + QLatin1Char(':'))) return Line.mid(Key.size() + 1).trimmed();
  return {};
}

QStringList PdfPageSizes(const QByteArray& Pdf) {
  const TPdfFile File(Pdf);
  const QString Info = Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                       QStringLiteral("9999"), File.Path()});
  static const QRegularExpression Size(QStringLiteral("^Page\\s+\\d+ size:\\s+(\\S+ x \\S+) pts"),
                                       QRegularExpression::MultilineOption);
  QStringList Sizes;
  for (auto Match = Size.globalMatch(Info); Match.hasNext();) Sizes << Match.next().captured(1);
  return Sizes;
}

QString PdfText(const QByteArray& Pdf) {
  const TPdfFile File(Pdf);
  return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), File.Path(), QStringLiteral("-")});
}

QStringList PdfBarcodes(const QByteArray& Pdf, int Dpi) {
  const TPdfFile File(Pdf);
  const QString Prefix = QDir(File.Folder()).filePath(QStringLiteral("page"));
  Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), File.Path(), Prefix});
  QStringList Pages = QDir(File.Folder()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
  QStringList Codes;
  for (const QString& Page : Pages) {
    const QString Output = Run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QDir(File.Folder()).filePath(Page)});
    Codes << Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  return Codes;
}
