/*
 * Runs external readers on files the tests produce and parses their text output: ZXingReader and
 * zbarimg for barcodes in images, pdftotext for words and their boxes in a PDF, and pdftoppm to
 * render a PDF's first page to PNG. Each tool goes through run(), which gives it up to two minutes
 * and keeps only its standard output.
 */
#include "tests/cli/layout_readback.h"

#include "tests/support/process_runner.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>

namespace guias {

namespace {

// Error output and exit status are dropped; callers see only what the tool printed.
QString run(const QString& program, const QStringList& arguments) {
  return runProcess(program, arguments, std::chrono::minutes(2)).out;
}

}  // namespace

// A Text line starts a new symbol, and the Format and Position lines after it fill in that symbol;
// such lines seen before any Text are ignored.
std::vector<ReadSymbol> zxingSymbols(const QString& image) {
  // -noscale: the reader's own downscaled passes trip an assertion on large images.
  const QString out = run(QStringLiteral("ZXingReader"), {QStringLiteral("-noscale"), image});
  std::vector<ReadSymbol> symbols;
  static const QRegularExpression point(QStringLiteral("(-?\\d+)x(-?\\d+)"));
  for (const QString& line : out.split(u'\n')) {
    if (line.startsWith(QLatin1String("Text:"))) {
      const QString quoted = line.mid(5).trimmed();
      // Drops the first and last characters, the quotes around the text.
      symbols.push_back({{}, quoted.mid(1, quoted.size() - 2), {}});
    } else if (!symbols.empty() && line.startsWith(QLatin1String("Format:"))) {
      symbols.back().format = line.mid(7).trimmed();
    } else if (!symbols.empty() && line.startsWith(QLatin1String("Position:"))) {
      // The corners of the symbol, as found; their bounds.
      double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
      for (auto match = point.globalMatch(line); match.hasNext();) {
        const auto m = match.next();
        left = std::min(left, m.captured(1).toDouble());
        right = std::max(right, m.captured(1).toDouble());
        top = std::min(top, m.captured(2).toDouble());
        bottom = std::max(bottom, m.captured(2).toDouble());
      }
      // A Position line with no point leaves the bounds inverted at 1e9 and -1e9, and the
      // rectangle stays unset.
      if (left <= right) symbols.back().pixels = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
  }
  return symbols;
}

std::vector<ReadSymbol> zbarSymbols(const QString& image) {
  const QString xml = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--xml"), image});
  // The non-greedy body with dot matching newlines takes each CDATA section up to its own end,
  // even across lines.
  static const QRegularExpression symbol(
      QStringLiteral("<symbol type='([^']*)'[^>]*><data><!\\[CDATA\\[(.*?)\\]\\]></data>"),
      QRegularExpression::DotMatchesEverythingOption);
  std::vector<ReadSymbol> symbols;
  for (auto match = symbol.globalMatch(xml); match.hasNext();) {
    const auto m = match.next();
    symbols.push_back({m.captured(1), m.captured(2), {}});
  }
  return symbols;
}

std::vector<PdfWord> pdfWords(const QString& pdf) {
  const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  // Only non-negative decimal coordinates match; an escaped &amp; in a word is turned back into &.
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  std::vector<PdfWord> words;
  for (auto match = word.globalMatch(html); match.hasNext();) {
    const auto m = match.next();
    words.push_back({m.captured(5).replace(QLatin1String("&amp;"), QLatin1String("&")),
                     QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
  }
  return words;
}

QString pdfPageImage(const QString& pdf, int dpi) {
  // -singlefile with pages 1 to 1 writes one PNG at the prefix plus .png, with no page number
  // added, which is the path returned.
  const QString prefix = pdf + QStringLiteral("-page");
  run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
  return prefix + QStringLiteral(".png");
}

}  // namespace guias
