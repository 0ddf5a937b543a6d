#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class TCanvas;

// Field flags of a settings block: which of its fields the driver is to take.
// The values are the ones printer drivers have always used for these fields.
inline constexpr std::uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr std::uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr std::uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr std::uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr std::uint32_t DM_COPIES = 0x00000100;
inline constexpr std::uint32_t DM_DEFAULTSOURCE = 0x00000200;
inline constexpr std::uint32_t DM_DUPLEX = 0x00001000;

inline constexpr int DMORIENT_PORTRAIT = 1;
inline constexpr int DMORIENT_LANDSCAPE = 2;

// Paper size codes: the standard sizes keep their usual numbers (9 is A4);
// 256 is a size given in tenths of a millimetre.
inline constexpr int DMPAPER_A4 = 9;
inline constexpr int DMPAPER_USER = 256;

// Paper source 7: whatever the printer picks by itself.
inline constexpr int DMBIN_AUTO = 7;

inline constexpr int DMDUP_SIMPLEX = 1;
inline constexpr int DMDUP_VERTICAL = 2;
inline constexpr int DMDUP_HORIZONTAL = 3;

// A printer driver's settings block: the paper, orientation, copies, paper
// source and duplex mode that the next pages are printed with. Lengths are in
// tenths of a millimetre and describe the paper upright; a landscape page is
// the same paper turned.
struct TDeviceMode {
  std::uint32_t dmFields = 0;
  int dmOrientation = DMORIENT_PORTRAIT;
  int dmPaperSize = DMPAPER_A4;
  int dmPaperLength = 0;
  int dmPaperWidth = 0;
  int dmCopies = 1;
  int dmDefaultSource = DMBIN_AUTO;
  int dmDuplex = DMDUP_SIMPLEX;
  bool operator==(const TDeviceMode&) const = default;
};

// The device's answers about its geometry, in device pixels: resolution, the
// whole sheet, where the printable area starts and how large it is.
struct TDeviceCaps {
  int PixelsPerInchX = 0;
  int PixelsPerInchY = 0;
  int PhysicalWidth = 0;
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;
  int PhysicalOffsetY = 0;
  int PrintableWidth = 0;
  int PrintableHeight = 0;
  bool operator==(const TDeviceCaps&) const = default;
};

// A print service's refusal, with its own message in what() as UTF-8.
class EPrintServiceError : public std::runtime_error {
public:
  explicit EPrintServiceError(const QString& Message) : std::runtime_error(Message.toStdString()) {}
  QString Message() const { return QString::fromUtf8(what()); }
};

// A paper size or a paper source the driver offers: its code and its name.
struct TPrinterChoice {
  int Code = 0;
  QString Name;
  bool operator==(const TPrinterChoice&) const = default;
};

// One opened printer together with its device: settings go in, geometry comes
// out, and jobs of pages are drawn on it. The answers to the job operations are
// the service's business; a failure to deliver a job surfaces from EndDoc as an
// exception.
class TPrintDevice {
public:
  virtual ~TPrintDevice() = default;

  // The driver's current settings block; none when the driver gives none.
  virtual std::optional<TDeviceMode> DriverSettings() = 0;
  virtual std::vector<TPrinterChoice> Papers() = 0;
  virtual std::vector<TPrinterChoice> Bins() = 0;

  // Makes Mode the device's settings: at once outside a job, from the next page
  // on inside one. False when the device refuses them.
  virtual bool ApplySettings(const TDeviceMode& Mode) = 0;
  virtual TDeviceCaps DeviceCaps() = 0;

  // A job named DocName; with a FileName the output goes to that file and not
  // to the printer.
  virtual void StartDoc(const QString& DocName, const QString& FileName) = 0;
  virtual void StartPage() = 0;
  virtual void EndPage() = 0;
  virtual void EndDoc() = 0;
  // Drops the open job: nothing of it reaches the printer. EndDoc afterwards,
  // or with no job open, does nothing.
  virtual void AbortDoc() = 0;

  // The canvas of the page between StartPage and EndPage; null outside a page.
  virtual TCanvas* PageCanvas() = 0;
};

// The system's print service: its printers, in its own order, and the default one.
class TPrintService {
public:
  virtual ~TPrintService() = default;
  virtual QStringList PrinterNames() = 0;
  // Empty when the service names no default printer.
  virtual QString DefaultPrinterName() = 0;
  // Null when no printer of that name can be opened.
  virtual std::unique_ptr<TPrintDevice> OpenPrinter(const QString& Name) = 0;
};

// The process-wide print service. Until one is installed it has no printers.
TPrintService& PrintService();
// Installs Service (not owned; nullptr restores the empty service) and returns the previous one.
TPrintService* SetPrintService(TPrintService* Service);
