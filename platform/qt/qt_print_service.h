#pragma once

#include "platform/print_service.h"
#include "platform/qt/ppd_driver.h"

#include <QPageLayout>
#include <QPainter>
#include <memory>
#include <vector>

class QPdfWriter;
typedef struct cups_page_header2_s cups_page_header2_t;

namespace guias {

class EventPump;

class CupsOptions;
class QtCanvas;
class RasterJob;
class RasterPage;
class SpoolFile;

// The print service over CUPS: the queues the scheduler lists, its default
// destination, and each queue's driver (its PPD) for resolution, papers,
// sources, duplex and printable margins. No call waits on a scheduler that
// stopped answering for more than a few seconds (CupsConnection); while one
// waits, the event pump given turns.
class QtPrintService final : public PrintService {
 public:
  // Server: "host:port" or a socket path; empty for the scheduler every CUPS
  // client finds (CUPS_SERVER, client.conf).
  // Pump (not owned; none: nothing turns) must outlive the devices opened.
  explicit QtPrintService(QString server = {}, EventPump* pump = nullptr);

  QStringList printerNames() override;
  QString defaultPrinterName() override;
  std::unique_ptr<PrintDevice> openPrinter(const QString& name) override;

 private:
  QString m_server;
  EventPump* m_pump;
};

// One CUPS queue. For a driver that takes CUPS raster, each page is drawn at
// the driver's resolution as one bit a pixel and goes to the scheduler as it
// ends, in a job opened with the first page and finished by endDoc; what the
// scheduler refuses on the way is thrown by endDoc. Otherwise, and for a job
// to a file, pages are painted by a QPdfWriter into a spool file; endDoc
// checks that the file was written whole and hands it to CUPS as one job.
// Either way the job has the paper, copies, source and duplex mode in force
// at its first page; abortDoc drops it, and nothing of it prints.
class QtPrintDevice final : public PrintDevice {
 public:
  // Name: "queue" or "queue/instance". Pump (not owned) turns while the scheduler is waited for.
  QtPrintDevice(QString name, QString server, PpdDriver driver, EventPump* pump = nullptr);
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
  std::optional<SubmittedJob> lastJob() const override { return m_lastJob; }

  // The resolution pages are drawn at: the driver's default, or 600 pixels per
  // inch for a queue whose driver names none (a raw queue passes our PDF on).
  int resolution() const { return m_resolution; }
  // Active from the first startPage to the end of the job.
  QPainter& painter() { return m_painter; }

 private:
  QPageSize pageSizeOf(const DeviceMode& mode) const;
  void jobOptions(CupsOptions& options, const DeviceMode& mode, const QByteArray& media) const;
  // The header of the pages under the settings in force; false when the
  // driver's raster cannot be made from one-bit pages at our resolution.
  bool rasterHeader(cups_page_header2_t& header) const;
  // The first page: the job goes as raster when the driver takes it.
  bool beginStreaming();
  void sendRasterPage();
  void finishStreaming();
  void beginPainting();
  void endPainting();
  // Puts the page drawn as pixels, if any, on the spool's page.
  void placeRasterPage();
  void submit(const QString& spoolFile);

  QString m_name;
  QString m_server;
  PpdDriver m_driver;
  int m_resolution;
  QPageLayout m_layout;
  QByteArray m_media;  // the paper of m_layout as CUPS is to be told
  std::unique_ptr<SpoolFile> m_spool;
  std::unique_ptr<QPdfWriter> m_pdf;
  QPainter m_painter;
  bool m_paintingFailed = false;  // the PDF could not be completed

  // The job going page by page as raster: open from its first page to endDoc.
  bool m_streaming = false;
  std::unique_ptr<RasterJob> m_rasterJob;
  std::unique_ptr<cups_page_header2_t> m_pageHeader;  // of the pages under m_mode
  bool m_pageHeaderStale = true;
  std::optional<QString> m_streamFailure;  // why the scheduler did not take the job

  // The page being drawn as pixels, for a raster driver; the canvas draws on it.
  std::unique_ptr<RasterPage> m_rasterPage;
  std::unique_ptr<QtCanvas> m_canvas;
  DeviceMode m_mode;
  DeviceMode m_jobMode;  // the settings of the job's first page
  QByteArray m_jobMedia;
  QString m_docName;
  QString m_fileName;
  bool m_inDoc = false;
  int m_jobPages = 0;
  EventPump* m_pump;
  std::optional<SubmittedJob> m_lastJob;
};

}  // namespace guias
