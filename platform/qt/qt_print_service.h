#pragma once

#include "platform/print_service.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <memory>

class QPrintDevice;
class QTemporaryFile;

namespace guias {

class QtCanvas;

// The print service over Qt PrintSupport and CUPS: the queues CUPS lists, its
// default destination, and each queue's driver (its PPD) for resolution,
// papers, sources, duplex and printable margins. CUPS is found the way every
// CUPS client finds it (CUPS_SERVER, client.conf).
class QtPrintService final : public PrintService {
 public:
  QStringList printerNames() override;
  QString defaultPrinterName() override;
  std::unique_ptr<PrintDevice> openPrinter(const QString& name) override;
};

// One CUPS queue. Pages are painted by a QPrinter into a PDF spool file at the
// driver's own resolution; endDoc hands that file to CUPS as one job, with the
// paper, copies, source and duplex mode in force at its first page. abortDoc
// throws the file away unsent (a QPrinter printing straight to CUPS cannot
// take back a job once painting started).
class QtPrintDevice final : public PrintDevice {
 public:
  explicit QtPrintDevice(const QPrintDevice& device);
  ~QtPrintDevice() override;

  std::optional<DeviceMode> driverSettings() override;
  std::vector<PrinterChoice> papers() override;
  std::vector<PrinterChoice> bins() override;

  bool applySettings(const DeviceMode& mode) override;
  DeviceCaps deviceCaps() override;

  void startDoc(const QString& docName, const QString& fileName) override;
  void startPage() override;
  void endPage() override;
  void endDoc() override;
  void abortDoc() override;

  Canvas* pageCanvas() override;

  // The resolution pages are drawn at: the driver's default, or 600 pixels per
  // inch for a queue whose driver names none (a raw queue passes our PDF on).
  int resolution() const { return m_resolution; }
  QPrinter& printer() { return m_printer; }
  // Active from the first startPage to the end of the job.
  QPainter& painter() { return m_painter; }

 private:
  QPageSize pageSizeOf(const DeviceMode& mode) const;
  void endPainting();
  void submit(const QString& spoolFile);

  std::unique_ptr<QPrintDevice> m_device;
  int m_resolution;
  QPrinter m_printer;
  QPainter m_painter;
  std::unique_ptr<QtCanvas> m_canvas;
  DeviceMode m_mode;
  DeviceMode m_jobMode;  // the settings of the job's first page
  QPageSize m_jobPageSize;
  QString m_fileName;
  std::unique_ptr<QTemporaryFile> m_spool;
  bool m_inDoc = false;
};

}  // namespace guias
