#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads printed jobs back with poppler-utils and zbar-tools, as a user would
// check a PDF: its information dictionary, its text, its barcodes.

// pdfinfo's report, one "Key: value" per line.
QString PdfInfo(const QByteArray& Pdf);
// The value of one pdfinfo key ("Title", "Pages", "Page size"), trimmed.
QString PdfInfoValue(const QByteArray& Pdf, const QString& Key);
// Each page's size in points as pdfinfo gives it ("283 x 142"), in page order.
QStringList PdfPageSizes(const QByteArray& Pdf);
// The text of every page (pdftotext in layout order).
QString PdfText(const QByteArray& Pdf);
// The barcodes zbarimg decodes from every page rendered at Dpi, as
// "CODE-39:VALUE" lines, in page order.
QStringList PdfBarcodes(const QByteArray& Pdf, int Dpi = 300);
