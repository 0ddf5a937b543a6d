#pragma once

#include "labels/template/page.h"
#include "platform/print_service.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace guias {

class Canvas;

// A printer as the print loop sees it: its name, the device geometry read
// back in whole millimetres, the settings of the page last set, and jobs of
// pages drawn on its canvas.
class CustomPrinter {
 public:
  CustomPrinter(const QString& name, const QString& port);
  virtual ~CustomPrinter() = default;
  CustomPrinter(const CustomPrinter&) = delete;
  CustomPrinter& operator=(const CustomPrinter&) = delete;

  // Opens the printer and reads the driver's defaults and the device geometry;
  // once per printer object: a printer that failed is not tried again.
  virtual void init() = 0;
  virtual void abort() = 0;
  virtual void beginDoc() = 0;
  virtual void beginPage() = 0;
  virtual void endDoc() = 0;
  virtual void endPage() = 0;
  // Sends a page's settings: paper size code, width and height in millimetres,
  // orientation, paper source, duplex mode and the driver's copy count.
  virtual void setPrintParams(int paperSize, double paperWidth, double paperHeight, PrinterOrientation orientation,
                              int bin, DuplexMode duplex, int copies) = 0;

  // The canvas of the page being printed; null outside a page.
  virtual Canvas* canvas() { return nullptr; }

  const QString& name() const { return m_name; }
  const QString& port() const { return m_port; }
  const QString& title() const { return m_title; }
  void setTitle(const QString& value) { m_title = value; }
  const QString& fileName() const { return m_fileName; }
  void setFileName(const QString& value) { m_fileName = value; }

  QPoint dpi() const { return m_dpi; }
  int paperWidth() const { return m_paperWidth; }
  int paperHeight() const { return m_paperHeight; }
  int leftMargin() const { return m_leftMargin; }
  int topMargin() const { return m_topMargin; }
  int rightMargin() const { return m_rightMargin; }
  int bottomMargin() const { return m_bottomMargin; }
  PaperCode paper() const { return m_paper; }
  PrinterOrientation orientation() const { return m_orientation; }

  // Paper source and duplex mode chosen by hand (a print dialog's); none when not chosen.
  std::optional<BinCode> bin() const { return m_bin; }
  void setBin(std::optional<BinCode> value) { m_bin = value; }
  std::optional<DeviceDuplex> duplex() const { return m_duplex; }
  void setDuplex(std::optional<DeviceDuplex> value) { m_duplex = value; }

  PaperCode defPaper() const { return m_defPaper; }
  BinCode defBin() const { return m_defBin; }
  DeviceDuplex defDuplex() const { return m_defDuplex; }
  PrinterOrientation defOrientation() const { return m_defOrientation; }
  int defPaperWidth() const { return m_defPaperWidth; }
  int defPaperHeight() const { return m_defPaperHeight; }
  const std::vector<PrinterChoice>& papers() const { return m_papers; }
  const std::vector<PrinterChoice>& bins() const { return m_bins; }

  bool initialized() const { return m_initialized; }
  bool printing() const { return m_printing; }
  // Why the print service did not take the last job ended; empty when it did.
  const QString& deliveryError() const { return m_deliveryError; }
  // The job the service took at the last end of a job; none when it took none.
  const std::optional<SubmittedJob>& lastJob() const { return m_lastJob; }
  // What the printer refused since the last call, as the user is to be told
  // it ("Printer selected is not valid"), oldest first.
  QStringList takeRefusals() { return std::exchange(m_refusals, {}); }

 protected:
  QString m_name;
  QString m_port;
  QString m_title;
  QString m_fileName;
  QPoint m_dpi;
  int m_paperWidth = 0;
  int m_paperHeight = 0;
  int m_leftMargin = 0;
  int m_topMargin = 0;
  int m_rightMargin = 0;
  int m_bottomMargin = 0;
  PaperCode m_paper{};
  PrinterOrientation m_orientation = PrinterOrientation::Portrait;
  std::optional<BinCode> m_bin;
  std::optional<DeviceDuplex> m_duplex;
  PaperCode m_defPaper{};
  BinCode m_defBin{};
  DeviceDuplex m_defDuplex{};
  PrinterOrientation m_defOrientation = PrinterOrientation::Portrait;
  int m_defPaperWidth = 0;
  int m_defPaperHeight = 0;
  std::vector<PrinterChoice> m_papers;
  std::vector<PrinterChoice> m_bins;
  bool m_initialized = false;
  bool m_initTried = false;
  bool m_printing = false;
  QString m_deliveryError;
  std::optional<SubmittedJob> m_lastJob;
  QStringList m_refusals;
};

// An installed printer, reached through the print service. Its driver's
// settings block lives as long as the object and is changed in place.
class Printer final : public CustomPrinter {
 public:
  Printer(PrintService& service, const QString& name, const QString& port);

  void init() override;
  void abort() override;
  void beginDoc() override;
  void beginPage() override;
  void endDoc() override;
  void endPage() override;
  void setPrintParams(int paperSize, double paperWidth, double paperHeight, PrinterOrientation orientation, int bin,
                      DuplexMode duplex, int copies) override;
  Canvas* canvas() override;

  // Reads resolution, paper size and margins from the device; records the
  // refusal "Printer selected is not valid" and answers false when the resolution is 0.
  bool updateDeviceCaps();
  // The driver's settings block as last written.
  const DeviceMode& mode() const { return m_mode; }

 private:
  PrintService& m_service;
  std::unique_ptr<PrintDevice> m_handle;
  DeviceMode m_mode;
};

// Stands in for printers when none is installed: 600 × 600 dpi, A4 portrait,
// always initialised, and it prints nothing.
class VirtualPrinter final : public CustomPrinter {
 public:
  VirtualPrinter(const QString& name, const QString& port);

  void init() override;
  void abort() override;
  void beginDoc() override;
  void beginPage() override;
  void endDoc() override;
  void endPage() override;
  void setPrintParams(int paperSize, double paperWidth, double paperHeight, PrinterOrientation orientation, int bin,
                      DuplexMode duplex, int copies) override;
};

}  // namespace guias
