#include "tests/support/barcode_readers.h"

#include "tests/support/process_runner.h"

#include <QRegularExpression>
#include <chrono>

namespace guias {

namespace {

QString run(const QString& program, const QStringList& arguments) {
  const ProcessRun run = runProcess(program, arguments, std::chrono::minutes(5));
  return run.timedOut ? QStringLiteral("<%1 did not finish>").arg(program) : run.out;
}

// zbarimg's name of a symbology (none for DataMatrix) and ZXingReader's.
QString zbarName(ReadSymbology symbology) {
  switch (symbology) {
    case ReadSymbology::EAN13:
      return QStringLiteral("ean13");
    case ReadSymbology::EAN8:
      return QStringLiteral("ean8");
    case ReadSymbology::UPCA:
      return QStringLiteral("upca");
    case ReadSymbology::Code128:
      return QStringLiteral("code128");
    case ReadSymbology::Interleaved2of5:
      return QStringLiteral("i25");
    case ReadSymbology::QRCode:
      return QStringLiteral("qrcode");
    case ReadSymbology::DataMatrix:
      return {};
    default:
      return QStringLiteral("code39");
  }
}

QString zxingName(ReadSymbology symbology) {
  switch (symbology) {
    case ReadSymbology::EAN13:
      return QStringLiteral("EAN-13");
    case ReadSymbology::EAN8:
      return QStringLiteral("EAN-8");
    case ReadSymbology::UPCA:
      return QStringLiteral("UPC-A");
    case ReadSymbology::Code128:
      return QStringLiteral("Code128");
    case ReadSymbology::Interleaved2of5:
      return QStringLiteral("ITF");
    case ReadSymbology::DataMatrix:
      return QStringLiteral("DataMatrix");
    case ReadSymbology::QRCode:
      return QStringLiteral("QRCode");
    default:
      return QStringLiteral("Code39");
  }
}

}  // namespace

QString zbarRead(const QString& image, ReadSymbology symbology) { return zbarReadAll({image}, symbology).value(0); }

QString zxingRead(const QString& image, ReadSymbology symbology) { return zxingReadAll({image}, symbology).value(0); }

QString dmtxRead(const QString& image) {
  // One message per line; -N1: stop at the first symbol; -m: give up after
  // ten seconds rather than search a blank image for ever.
  return run(QStringLiteral("dmtxread"),
             {QStringLiteral("-N1"), QStringLiteral("-m10000"), QStringLiteral("-n"), image})
      .trimmed();
}

QStringList zbarReadAll(const QStringList& images, ReadSymbology symbology) {
  QStringList answers;
  if (images.isEmpty()) return answers;
  const QString name = zbarName(symbology);
  if (name.isEmpty()) {
    for (qsizetype i = 0; i < images.size(); ++i) answers << QStringLiteral("<zbarimg reads no DataMatrix>");
    return answers;
  }
  // The XML report names each file, so a file without a symbol keeps its place.
  // A UPC-A symbol is an EAN-13 one to zbar, reported as UPC-A when enabled.
  QStringList options{QStringLiteral("--quiet"), QStringLiteral("--xml"), QStringLiteral("-Sdisable"),
                      QStringLiteral("-S%1.enable").arg(name)};
  if (symbology == ReadSymbology::UPCA) options << QStringLiteral("-Sean13.enable");
  const QString xml = run(QStringLiteral("zbarimg"), options + images);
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

QStringList zxingReadAll(const QStringList& images, ReadSymbology symbology) {
  QStringList answers;
  if (images.isEmpty()) return answers;
  // -noscale: the reader's own downscaled passes trip an assertion of its
  // result merging on large images and abort it. -1: one line per file and
  // symbol, "FILE FORMAT "TEXT"" (or "FILE None").
  const QString out = run(
      QStringLiteral("ZXingReader"),
      QStringList{QStringLiteral("-noscale"), QStringLiteral("-format"), zxingName(symbology), QStringLiteral("-1")} +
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
