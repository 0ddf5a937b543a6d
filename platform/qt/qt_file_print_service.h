#pragma once

#include "platform/print_service.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <memory>

class TQtCanvas;

// A print service with one printer that writes files instead of paper: a PDF
// of all pages, or one PNG per page. Pages are drawn exactly as on a printer
// of the same resolution without unprintable margins. Jobs follow one another
// in the same output: the PDF gets their pages in order and the PNGs go on
// numbering, so several jobs make one preview.
class TQtFilePrintService final : public TPrintService {
public:
  enum class TKind { fkPdf, fkPng };
  // Path: the PDF file, or the PNG prefix (pages become Path-1.png, Path-2.png, ...).
  TQtFilePrintService(TKind Kind, QString Path, int Dpi);
  ~TQtFilePrintService() override;

  QStringList PrinterNames() override;
  QString DefaultPrinterName() override;
  std::unique_ptr<TPrintDevice> OpenPrinter(const QString& Name) override;

  // Closes the PDF; also done on destruction. Throws EPrintServiceError when it cannot be written.
  void Finish();
  int PagesWritten() const { return FPagesWritten; }
  QString PrinterName() const;

private:
  friend class TQtFileDevice;
  void BeginPage(const QString& DocName, const QSizeF& PaperMm);
  TCanvas* Canvas() const;
  void EndPage();

  TKind FKind;
  QString FPath;
  int FDpi;
  std::unique_ptr<QPdfWriter> FPdf;
  QImage FImage;
  QPainter FPainter;
  std::unique_ptr<TQtCanvas> FCanvas;
  int FPagesWritten = 0;
};
