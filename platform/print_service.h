#pragma once

#include "errors/guias_error.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace guias {

class Canvas;

// Which fields of a settings block the driver is to take. The values are the
// ones printer drivers have always used for these fields.
enum class DeviceField : std::uint32_t {
  Orientation = 0x00000001,
  PaperSize = 0x00000002,
  PaperLength = 0x00000004,
  PaperWidth = 0x00000008,
  Copies = 0x00000100,
  DefaultSource = 0x00000200,
  Duplex = 0x00001000,
};
Q_DECLARE_FLAGS(DeviceFields, DeviceField)
Q_DECLARE_OPERATORS_FOR_FLAGS(DeviceFields)

enum class DeviceOrientation { Portrait = 1, Landscape = 2 };

// Paper size codes: the standard sizes keep their usual numbers (9 is A4);
// 256 is a size given in tenths of a millimetre. A driver may offer others.
enum class PaperCode : int { A4 = 9, User = 256 };

// Paper sources: 7 is whatever the printer picks by itself. A driver may offer others.
enum class BinCode : int { Auto = 7 };

enum class DeviceDuplex { Simplex = 1, Vertical = 2, Horizontal = 3 };

// A printer driver's settings block: the paper, orientation, copies, paper
// source and duplex mode that the next pages are printed with. Lengths are in
// tenths of a millimetre and describe the paper upright; a landscape page is
// the same paper turned.
struct DeviceMode {
  DeviceFields fields;
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  PaperCode paperSize = PaperCode::A4;
  int paperLength = 0;
  int paperWidth = 0;
  int copies = 1;
  BinCode defaultSource = BinCode::Auto;
  DeviceDuplex duplex = DeviceDuplex::Simplex;
  bool operator==(const DeviceMode&) const = default;
};

// The device's answers about its geometry, in device pixels: resolution, the
// whole sheet, where the printable area starts and how large it is.
struct DeviceCaps {
  int pixelsPerInchX = 0;
  int pixelsPerInchY = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
  int physicalOffsetX = 0;
  int physicalOffsetY = 0;
  int printableWidth = 0;
  int printableHeight = 0;
  bool operator==(const DeviceCaps&) const = default;
};

// A print service's refusal, with its own message in what() as UTF-8.
class PrintServiceError : public GuiasError {
 public:
  explicit PrintServiceError(const QString& message) : GuiasError(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
  const char* kind() const noexcept override { return "EPrintServiceError"; }
};

// A paper size or a paper source the driver offers: its code and its name.
struct PrinterChoice {
  int code = 0;
  QString name;
  bool operator==(const PrinterChoice&) const = default;
};

// A job the print service took: the printer, the service's number for the job
// and the pages it holds.
struct SubmittedJob {
  QString printer;
  int id = 0;
  int pages = 0;
  // What keeps the job from printing, in the print service's words (the
  // printer's state); empty while it prints or once it has.
  QString stalled;
  bool operator==(const SubmittedJob&) const = default;
};

// One opened printer together with its device: settings go in, geometry comes
// out, and jobs of pages are drawn on it. The answers to the job operations are
// the service's business; a failure to deliver a job surfaces from endDoc as an
// exception.
class PrintDevice {
 public:
  virtual ~PrintDevice() = default;

  // The driver's current settings block; none when the driver gives none.
  virtual std::optional<DeviceMode> driverSettings() = 0;
  virtual std::vector<PrinterChoice> papers() = 0;
  virtual std::vector<PrinterChoice> bins() = 0;

  // Makes Mode the device's settings: at once outside a job, from the next page
  // on inside one. False when the device refuses them.
  virtual bool applySettings(const DeviceMode& mode) = 0;
  virtual DeviceCaps deviceCaps() = 0;

  // A job named docName; with a fileName the output goes to that file and not
  // to the printer.
  virtual void startDoc(const QString& docName, const QString& fileName) = 0;
  virtual void startPage() = 0;
  virtual void endPage() = 0;
  virtual void endDoc() = 0;
  // Drops the open job: nothing of it reaches the printer. endDoc afterwards,
  // or with no job open, does nothing.
  virtual void abortDoc() = 0;

  // The canvas of the page between startPage and endPage; null outside a page.
  virtual Canvas* pageCanvas() = 0;

  // The job the last endDoc handed to the service; none before the first, after
  // one that failed or dropped its job, and from a device that sends nothing anywhere.
  virtual std::optional<SubmittedJob> lastJob() const { return std::nullopt; }
};

// The system's print service: its printers, in its own order, and the default one.
class PrintService {
 public:
  virtual ~PrintService() = default;
  virtual QStringList printerNames() = 0;
  // Empty when the service names no default printer.
  virtual QString defaultPrinterName() = 0;
  // Null when no printer of that name can be opened.
  virtual std::unique_ptr<PrintDevice> openPrinter(const QString& name) = 0;
};

// A print service without printers.
class NoPrintService final : public PrintService {
 public:
  QStringList printerNames() override { return {}; }
  QString defaultPrinterName() override { return {}; }
  std::unique_ptr<PrintDevice> openPrinter(const QString&) override { return nullptr; }
};

}  // namespace guias
