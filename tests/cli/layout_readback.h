#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace guias {

// What the label layout tests read back from pages, with tools a user has:
// every symbol both readers find on an image, and the words of a PDF with
// their boxes.

// One symbol a reader found: its symbology as the reader names it, its value
// and (ZXingReader only) where it lies on the image, in pixels.
struct ReadSymbol {
  QString format;
  QString text;
  QRectF pixels;
};

// Every symbol of any symbology ZXingReader finds on Image.
std::vector<ReadSymbol> zxingSymbols(const QString& image);
// Every symbol zbarimg finds on Image (it reads no DataMatrix).
std::vector<ReadSymbol> zbarSymbols(const QString& image);

// One word of a PDF page, its box in points from the page's top-left corner.
struct PdfWord {
  QString text;
  QRectF points;
};
std::vector<PdfWord> pdfWords(const QString& pdf);
// Page 1 of the PDF rendered as a PNG at Dpi; the PNG's path.
QString pdfPageImage(const QString& pdf, int dpi);

}  // namespace guias
