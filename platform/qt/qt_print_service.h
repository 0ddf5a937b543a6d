#pragma once

#include "platform/print_service.h"
#include "platform/qt/ipp_printer.h"
#include "platform/qt/ppd_driver.h"
#include "platform/qt/raster_job.h"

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
class RasterPage;
class SpoolFile;

// The print service over CUPS: the queues the scheduler lists, its default
// destination, and for each queue what its printer says over IPP (resolution,
// pixel formats, media, copies) and its driver's PPD, where it has one, for
// papers, sources, duplex and printable margins. No call waits on a scheduler that
// stopped answering for more than a few seconds (CupsConnection); while one
// waits, the event pump given turns.
class QtPrintService final : public PrintService {
 public:
  // Server: "host:port" or a socket path; empty for the scheduler every CUPS
  // client finds (CUPS_SERVER, client.conf).
  // Pump (not owned; none: nothing turns) must outlive the devices opened.
  explicit QtPrintService(QString server = {}, EventPump* pump = nullptr);

  // Throws PrintServiceError "The print service at HOST:PORT does not answer"
  // when no scheduler takes the connection.
  QStringList printerNames() override;
  QString defaultPrinterName() override;
  std::unique_ptr<PrintDevice> openPrinter(const QString& name) override;

 private:
  QString m_server;
  EventPump* m_pump;
};

// One CUPS queue. Each page of a queue whose printer names its resolution is
// drawn as that printer's dots, once: for a driver that takes CUPS raster, and
// for a driverless printer that takes PWG or Apple raster as it is, the page
// goes to the scheduler as it ends, in a job opened with the first page (or,
// while pages repeat, with the first that differs) and finished by endDoc;
// what the scheduler refuses on the way is thrown by endDoc. Otherwise, and
// for a job to a file, pages are painted by a QPdfWriter into a spool file
// (as images of the dots where the resolution is known); endDoc checks that
// the file was written whole and hands it to CUPS as one job. Either way the
// job has the paper, copies, source and duplex mode in force at its first
// page, and its pages print in the order given; abortDoc drops it, and
// nothing of it prints.
class QtPrintDevice final : public PrintDevice {
 public:
  // Name: "queue" or "queue/instance". Pump (not owned) turns while the scheduler is waited for.
  QtPrintDevice(QString name, QString server, PpdDriver driver, IppPrinter ipp = {}, EventPump* pump = nullptr);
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

  // The resolution pages are drawn at: that of the raster a driverless
  // printer takes (IPP), else the PPD's, else, without a PPD, the printer's
  // own; else 600 pixels per inch (a raw queue passes our PDF on).
  int resolution() const { return m_resolution; }
  // Active from the first startPage to the end of the job.
  QPainter& painter() { return m_painter; }

 private:
  QPageSize pageSizeOf(const DeviceMode& mode) const;
  // Repeats: how many times each page is to print, over the copies of Mode.
  void jobOptions(CupsOptions& options, const DeviceMode& mode, const QByteArray& media, int repeats = 1) const;
  // The header of the pages under the settings in force; false when the
  // driver's raster cannot be made from one-bit pages at our resolution.
  bool rasterHeader(cups_page_header2_t& header) const;
  bool driverHeader(cups_page_header2_t& header) const;
  bool pixelHeader(cups_page_header2_t& header) const;
  // Pages go as raster: to a raster driver, or as the driverless printer's pixels.
  bool streams() const;
  bool drawsDots() const { return m_drawsDots; }
  // The first page: the job goes as raster when the queue takes it.
  bool beginStreaming();
  void openRasterJob(int repeats);
  void sendRasterPage();
  void sendHeldPages();
  void finishStreaming();
  void beginPainting();
  void endPainting();
  // Puts the page drawn as pixels, if any, on the spool's page.
  void placeRasterPage();
  void submit(const QString& spoolFile);
  QByteArray queueName() const;

  QString m_name;
  QString m_server;
  PpdDriver m_driver;
  IppPrinter m_ipp;
  RasterJob::Stream m_stream = RasterJob::Stream::Cups;
  bool m_pixelStream = false;  // a driverless printer's raster, whole sheets
  int m_resolution;
  bool m_drawsDots = false;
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
  // The last page drawn, held while the pages that follow are the same, and
  // how many times it is to print: such pages travel once, as copies.
  QImage m_heldDots;
  std::unique_ptr<cups_page_header2_t> m_heldHeader;
  int m_heldCount = 0;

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
