#include "tests/support/barcode_readers.h"

#include <QProcess>
#include <QRegularExpression>

namespace guias {

namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(300000)) {
    process.kill();
    process.waitForFinished();
    return QStringLiteral("<%1 did not finish>").arg(program);
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

QString zbarRead(const QString& image) { return zbarReadAll({image}).value(0); }

QString zxingRead(const QString& image) { return zxingReadAll({image}).value(0); }

QStringList zbarReadAll(const QStringList& images) {
  QStringList answers;
  if (images.isEmpty()) return answers;
  // The XML report names each file, so a file without a symbol keeps its place.
  const QString xml =
      run(QStringLiteral("zbarimg"), QStringList{QStringLiteral("--quiet"), QStringLiteral("--xml"),
                                                 QStringLiteral("-Sdisable"), QStringLiteral("-Scode39.enable")} +
                                         images);
  static const QRegularExpression source(QStringLiteral("<source href='([^']*)'>(.*?)</source>"),
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression data(QStringLiteral("<data><!\\[CDATA\\[(.*?)\\]\\]></data>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  QStringList found;
  for (auto match = source.globalMatch(xml); match.hasNext();) {
    const auto one = match.next();
    QStringList symbols;
    for (auto d = data.globalMatch(one.captured(2)); d.hasNext();) symbols << d.next().captured(1);
    found << symbols.join(QLatin1Char('\n'));
  }
  for (qsizetype i = 0; i < images.size(); ++i) answers << found.value(i);
  return answers;
}

QStringList zxingReadAll(const QStringList& images) {
  QStringList answers;
  if (images.isEmpty()) return answers;
  // -noscale: the reader's own downscaled passes trip an assertion of its
  // result merging on large images and abort it. -1: one line per file and
  // symbol, "FILE FORMAT "TEXT"" (or "FILE None").
  const QString out =
      run(QStringLiteral("ZXingReader"), QStringList{QStringLiteral("-noscale"), QStringLiteral("-format"),
                                                     QStringLiteral("Code39"), QStringLiteral("-1")} +
                                             images);
  const QStringList lines = out.split(QLatin1Char('\n'));
  for (const QString& image : images) {
    QStringList symbols;
    const QString prefix = image + QLatin1Char(' ');
    for (const QString& line : lines) {
      if (!line.startsWith(prefix)) continue;
      const QString rest = line.mid(prefix.size());
      const qsizetype quote = rest.indexOf(QLatin1Char('"'));
      if (quote >= 0 && rest.endsWith(QLatin1Char('"'))) symbols << rest.mid(quote + 1, rest.size() - quote - 2);
    }
    answers << symbols.join(QLatin1Char('\n'));
  }
  return answers;
}

}  // namespace guias
