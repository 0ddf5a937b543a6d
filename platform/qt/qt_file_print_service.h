#pragma once

#include "platform/print_service.h"
#include "platform/qt/mono_png_writer.h"

#include <QFileDevice>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <memory>

namespace guias {

class QtCanvas;

// A print service with one printer that writes files instead of paper: a PDF
// of all pages, or one PNG per page, black and white at one bit a pixel (a
// page with colour keeps it) or in 8-bit grey. Pages are drawn exactly as on a printer
// of the same resolution without unprintable margins. Jobs follow one another
// in the same output: the PDF gets their pages in order and the PNGs go on
// numbering, so several jobs make one preview. Each file is written beside its
// place and renamed into it once whole, so a file that cannot be written
// (a full disk) leaves nothing behind and a symbolic link of that name is
// replaced, never followed into another folder; a device or pipe, or a link
// to one outside a folder anyone may write in (/dev/stdout), is written in place.
class QtFilePrintService final : public PrintService {
 public:
  enum class Kind { Pdf, Png, GreyPng };
  // A PNG page may have this many pixels (4 bytes each while drawn): a
  // 100 x 50 mm label at 2400 dpi has 44.6 million.
  static constexpr qint64 maxPngPagePixels = 48000000;
  // Path: the PDF file, or the PNG prefix (pages become Path-1.png, Path-2.png, ...),
  // as messages name it; NativePath, when given, the bytes of that name as the
  // system takes them (a name that is no valid text in the locale's encoding
  // is written as given).
  QtFilePrintService(Kind kind, QString path, int dpi, QByteArray nativePath = {});
  ~QtFilePrintService() override;

  QStringList printerNames() override;
  QString defaultPrinterName() override;
  std::unique_ptr<PrintDevice> openPrinter(const QString& name) override;

  // Closes the PDF; also done on destruction. Throws PrintServiceError, naming the
  // file, when it cannot be written whole (and then leaves no file).
  void finish();
  // Pages ended so far; for PNG, the files written whole.
  int pagesWritten() const { return m_pagesWritten; }
  // Whether each page is a file of its own, written when the page ends.
  bool writesPageFiles() const { return m_kind != Kind::Pdf; }
  QString printerName() const;

 private:
  friend class QtFileDevice;
  void beginPage(const QString& docName, const QSizeF& paperMm);
  QSize pagePixels(const QSizeF& paperMm) const;
  QString pageText(const QSizeF& paperMm) const;
  QString nextPngName() const;
  Canvas* canvas() const;
  void endPage();
  QImage pageToSave() const;
  void savePng(const QImage& page, const QString& file);

  Kind m_kind;
  QString m_path;
  QByteArray m_nativePath;
  int m_dpi;
  std::unique_ptr<QFileDevice> m_pdfFile;
  std::unique_ptr<QPdfWriter> m_pdf;
  QImage m_image;
  QPainter m_painter;
  std::unique_ptr<QtCanvas> m_canvas;
  MonoPngWriter m_monoPng;
  int m_pagesWritten = 0;
};

}  // namespace guias
