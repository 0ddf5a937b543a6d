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

// Readable settings blocks and device answers in test failures.
void PrintTo(const TDeviceMode& Mode, std::ostream* Out);
void PrintTo(const TDeviceCaps& Caps, std::ostream* Out);

// A print service whose printers are described by the test and whose devices
// remember what they were asked: every call, every settings block applied,
// every job with its pages (each page's drawing on a recording canvas). The
// geometry follows the settings applied, the way a driver's does.
class TRecordingPrintService final : public TPrintService {
public:
  // How one printer answers. Change it at any time: the devices read it live.
  struct TPrinterSetup {
    int DpiX = 203;
    int DpiY = 203;
    // The unprintable strips of the sheet, in device pixels.
    int LeftOffset = 0;
    int TopOffset = 0;
    int RightOffset = 0;
    int BottomOffset = 0;
    bool Opens = true;
    std::optional<TDeviceMode> Driver = DefaultDriver();
    std::vector<TPrinterChoice> Papers = {{DMPAPER_A4, QStringLiteral("A4")}};
    std::vector<TPrinterChoice> Bins = {{DMBIN_AUTO, QStringLiteral("Automatic")}};
    // Failures on cue.
    bool RefuseSettings = false;
    bool FailStartPage = false;
    bool FailEndDoc = false;

    static TDeviceMode DefaultDriver();
  };

  struct TPage {
    std::unique_ptr<TRecordingCanvas> Canvas;
    TDeviceMode Settings;  // the block in force when the page started
  };

  struct TJob {
    QString Printer;
    QString DocName;
    QString FileName;
    std::vector<TPage> Pages;
    bool Ended = false;
    bool Aborted = false;
  };

  TRecordingPrintService() = default;
  explicit TRecordingPrintService(const QStringList& Printers, const QString& Default = {});

  // Adds a printer at the end of the service's list.
  TPrinterSetup& AddPrinter(const QString& Name);
  TPrinterSetup& Printer(const QString& Name) { return FSetups.at(Name); }
  void SetDefaultPrinter(const QString& Name) { FDefault = Name; }

  QStringList PrinterNames() override { return FNames; }
  QString DefaultPrinterName() override { return FDefault; }
  std::unique_ptr<TPrintDevice> OpenPrinter(const QString& Name) override;

  // Every call, in order: "open Name", "apply", "caps", "startdoc Name", "startpage",
  // "endpage", "enddoc", "abortdoc" (the device's own calls carry no printer name).
  const QStringList& Calls() const { return FCalls; }
  // Every settings block applied to any device, in order.
  const std::vector<TDeviceMode>& Applied() const { return FApplied; }
  const std::vector<TJob>& Jobs() const { return FJobs; }
  // The jobs that reached the printer: ended, not aborted.
  std::vector<const TJob*> PrintedJobs() const;
  void ClearRecords();

private:
  class TDevice;
  friend class TDevice;

  QStringList FNames;
  QString FDefault;
  std::map<QString, TPrinterSetup> FSetups;
  QStringList FCalls;
  std::vector<TDeviceMode> FApplied;
  std::vector<TJob> FJobs;
};
