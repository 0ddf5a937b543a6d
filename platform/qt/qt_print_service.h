#pragma once

#include "platform/print_service.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <memory>

class QPrintDevice;
class QTemporaryFile;
class TQtCanvas;

// The print service over Qt PrintSupport and CUPS: the queues CUPS lists, its
// default destination, and each queue's driver (its PPD) for resolution,
// papers, sources, duplex and printable margins. CUPS is found the way every
// CUPS client finds it (CUPS_SERVER, client.conf).
class TQtPrintService final : public TPrintService {
public:
  QStringList PrinterNames() override;
  QString DefaultPrinterName() override;
  std::unique_ptr<TPrintDevice> OpenPrinter(const QString& Name) override;
};

// One CUPS queue. Pages are painted by a QPrinter into a PDF spool file at the
// driver's own resolution; EndDoc hands that file to CUPS as one job, with the
// paper, copies, source and duplex mode in force at its first page. AbortDoc
// throws the file away unsent (a QPrinter printing straight to CUPS cannot
// take back a job once painting started).
class TQtPrintDevice final : public TPrintDevice {
public:
  explicit TQtPrintDevice(const QPrintDevice& Device);
  ~TQtPrintDevice() override;

  std::optional<TDeviceMode> DriverSettings() override;
  std::vector<TPrinterChoice> Papers() override;
  std::vector<TPrinterChoice> Bins() override;

  bool ApplySettings(const TDeviceMode& Mode) override;
  TDeviceCaps DeviceCaps() override;

  void StartDoc(const QString& DocName, const QString& FileName) override;
  void StartPage() override;
  void EndPage() override;
  void EndDoc() override;
  void AbortDoc() override;

  TCanvas* PageCanvas() override;

  // The resolution pages are drawn at: the driver's default, or 600 pixels per
  // inch for a queue whose driver names none (a raw queue passes our PDF on).
  int Resolution() const { return FResolution; }
  QPrinter& Printer() { return FPrinter; }
  // Active from the first StartPage to the end of the job.
  QPainter& Painter() { return FPainter; }

private:
  QPageSize PageSizeOf(const TDeviceMode& Mode) const;
  void EndPainting();
  void Submit(const QString& SpoolFile);

  std::unique_ptr<QPrintDevice> FDevice;
  int FResolution;
  QPrinter FPrinter;
  QPainter FPainter;
  std::unique_ptr<TQtCanvas> FCanvas;
  TDeviceMode FMode;
  TDeviceMode FJobMode;  // the settings of the job's first page
  QPageSize FJobPageSize;
  QString FFileName;
  std::unique_ptr<QTemporaryFile> FSpool;
  bool FInDoc = false;
};
