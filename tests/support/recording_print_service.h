#pragma once

#include "platform/print_service.h"
#include "tests/support/recording_canvas.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace guias {

// Readable settings blocks and device answers in test failures.
void PrintTo(const DeviceMode& mode, std::ostream* out);
void PrintTo(const DeviceCaps& caps, std::ostream* out);

// A print service whose printers are described by the test and whose devices
// remember what they were asked: every call, every settings block applied,
// every job with its pages (each page's drawing on a recording canvas). The
// geometry follows the settings applied, the way a driver's does.
class RecordingPrintService final : public PrintService {
 public:
  // How one printer answers. Change it at any time: the devices read it live.
  struct PrinterSetup {
    int dpiX = 203;
    int dpiY = 203;
    // The unprintable strips of the sheet, in device pixels.
    int leftOffset = 0;
    int topOffset = 0;
    int rightOffset = 0;
    int bottomOffset = 0;
    bool opens = true;
    std::optional<DeviceMode> driver = defaultDriver();
    std::vector<PrinterChoice> papers = {{static_cast<int>(PaperCode::A4), QStringLiteral("A4")}};
    std::vector<PrinterChoice> bins = {{static_cast<int>(BinCode::Auto), QStringLiteral("Automatic")}};
    // Failures on cue.
    bool refuseSettings = false;
    bool failStartPage = false;
    bool failEndDoc = false;

    static DeviceMode defaultDriver();
  };

  struct Page {
    std::unique_ptr<RecordingCanvas> canvas;
    DeviceMode settings;  // the block in force when the page started
  };

  // A job ended whole is reported back to the printer as number (its place in jobs() + 1).
  struct Job {
    QString printer;
    QString docName;
    QString fileName;
    std::vector<Page> pages;
    bool ended = false;
    bool aborted = false;
  };

  RecordingPrintService() = default;
  explicit RecordingPrintService(const QStringList& printers, const QString& fallback = {});

  // Adds a printer at the end of the service's list.
  PrinterSetup& addPrinter(const QString& name);
  PrinterSetup& printer(const QString& name) { return m_setups.at(name); }
  void setDefaultPrinter(const QString& name) { m_default = name; }

  QStringList printerNames() override { return m_names; }
  QString defaultPrinterName() override { return m_default; }
  std::unique_ptr<PrintDevice> openPrinter(const QString& name) override;

  // Every call, in order: "open Name", "apply", "caps", "startdoc Name", "startpage",
  // "endpage", "enddoc", "abortdoc" (the device's own calls carry no printer name).
  const QStringList& calls() const { return m_calls; }
  // Every settings block applied to any device, in order.
  const std::vector<DeviceMode>& applied() const { return m_applied; }
  const std::vector<Job>& jobs() const { return m_jobs; }
  // The jobs that reached the printer: ended, not aborted.
  std::vector<const Job*> printedJobs() const;
  void clearRecords();

 private:
  class Device;
  friend class Device;

  QStringList m_names;
  QString m_default;
  std::map<QString, PrinterSetup> m_setups;
  QStringList m_calls;
  std::vector<DeviceMode> m_applied;
  std::vector<Job> m_jobs;
};

}  // namespace guias
