#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace guias {

// Reads printed jobs back with poppler-utils and zbar-tools, as a user would
// check a PDF: its information dictionary, its text, its barcodes.

// pdfinfo's report, one "Key: value" per line.
QString pdfInfo(const QByteArray& pdf);
// The value of one pdfinfo key ("Title", "Pages", "Page size"), trimmed.
QString pdfInfoValue(const QByteArray& pdf, const QString& key);
// Each page's size in points as pdfinfo gives it ("283 x 142"), in page order.
QStringList pdfPageSizes(const QByteArray& pdf);
// The text of every page (pdftotext in layout order).
QString pdfText(const QByteArray& pdf);
// The barcodes zbarimg decodes from every page rendered at Dpi, as
// "CODE-39:VALUE" lines, in page order.
QStringList pdfBarcodes(const QByteArray& pdf, int dpi = 300);

}  // namespace guias
