/*
 * A real printer is driven through the print service's device, and the virtual printer stands in
 * with fixed A4 figures. init opens the device once and takes the driver's settings as defaults,
 * reading sizes and margins from its capabilities. setPrintParams changes the shared mode block
 * and reads them again. A job runs beginDoc, beginPage and endPage, then endDoc or abort; endDoc
 * puts source and duplex back to the driver's defaults.
 */
#include "labels/print/printer.h"

#include "labels/print/print_messages.h"
#include "units/units.h"

#include <QPageSize>
#include <cfenv>
#include <utility>

namespace guias {

namespace {

// The page's duplex mode as the driver knows it; None leaves the driver's own.
DeviceDuplex deviceDuplex(DuplexMode mode, DeviceDuplex driverDefault) {
  switch (mode) {
    case DuplexMode::Vertical:
      return DeviceDuplex::Vertical;
    case DuplexMode::Horizontal:
      return DeviceDuplex::Horizontal;
    case DuplexMode::Simplex:
      return DeviceDuplex::Simplex;
    case DuplexMode::None:
      break;
  }
  return driverDefault;
}

}  // namespace

CustomPrinter::CustomPrinter(const QString& name, const QString& port) : m_name(name), m_port(port) {}

// ---------------------------------------------------------------------------

Printer::Printer(PrintService& service, const QString& name, const QString& port)
    : CustomPrinter(name, port), m_service(service) {}

void Printer::init() {
  // m_initTried makes a failed open final: later calls do not ask the service again, and the
  // printer stays uninitialized.
  if (m_initialized || m_initTried) return;
  m_initTried = true;
  std::unique_ptr<PrintDevice> handle = m_service.openPrinter(m_name);
  if (!handle) return;
  const std::optional<DeviceMode> driver = handle->driverSettings();
  if (!driver) return;
  m_handle = std::move(handle);
  m_mode = *driver;
  // The driver's own settings are applied before capabilities are read, so the sizes read below
  // belong to its default paper.
  m_handle->applySettings(m_mode);
  if (!updateDeviceCaps()) {
    // A device reporting no resolution is dropped, leaving a refusal recorded and the printer
    // uninitialized.
    m_handle.reset();
    return;
  }
  m_defPaper = m_mode.paperSize;
  m_defBin = m_mode.defaultSource;
  m_defDuplex = m_mode.duplex;
  m_defPaperWidth = m_paperWidth;
  m_defPaperHeight = m_paperHeight;
  m_defOrientation =
      m_mode.orientation == DeviceOrientation::Portrait ? PrinterOrientation::Portrait : PrinterOrientation::Landscape;
  m_paper = m_defPaper;
  m_orientation = m_defOrientation;
  m_papers = m_handle->papers();
  m_bins = m_handle->bins();
  m_bin.reset();
  m_duplex.reset();
  m_initialized = true;
}

bool Printer::updateDeviceCaps() {
  const DeviceCaps caps = m_handle ? m_handle->deviceCaps() : DeviceCaps{};
  m_dpi = QPoint(caps.pixelsPerInchX, caps.pixelsPerInchY);
  if (m_dpi.x() == 0 || m_dpi.y() == 0) {
    m_refusals << invalidPrinterText;
    return false;
  }
  m_paperHeight = pixelsToMm(caps.physicalHeight, m_dpi.y());
  m_paperWidth = pixelsToMm(caps.physicalWidth, m_dpi.x());
  m_leftMargin = pixelsToMm(caps.physicalOffsetX, m_dpi.x());
  m_topMargin = pixelsToMm(caps.physicalOffsetY, m_dpi.y());
  // The right margin is what the paper leaves after the left offset and the printable width: with
  // paper 210, printable 200 and left 4, the right margin is 6.
  m_rightMargin = m_paperWidth - pixelsToMm(caps.printableWidth, m_dpi.x()) - m_leftMargin;
  m_bottomMargin = m_paperHeight - pixelsToMm(caps.printableHeight, m_dpi.y()) - m_topMargin;
  return true;
}

void Printer::setPrintParams(int paperSize, double paperWidth, double paperHeight, PrinterOrientation orientation,
                             int bin, DuplexMode duplex, int copies) {
  if (!m_handle) return;
  m_mode.fields |= DeviceField::Orientation | DeviceField::PaperSize | DeviceField::Copies | DeviceField::DefaultSource;
  if (paperSize == customPaperSize) {
    // The block describes the paper upright; a landscape page is that paper turned.
    m_mode.fields |= DeviceField::PaperLength | DeviceField::PaperWidth;
    const bool portrait = orientation == PrinterOrientation::Portrait;
    // A landscape page 100 wide and 60 high is sent as paper 60 wide and 100 long, in tenths of a
    // millimetre.
    m_mode.paperLength = tenthsOfMm(portrait ? paperHeight : paperWidth);
    m_mode.paperWidth = tenthsOfMm(portrait ? paperWidth : paperHeight);
  } else {
    m_mode.paperLength = 0;
    m_mode.paperWidth = 0;
  }
  m_mode.paperSize = PaperCode{paperSize};
  m_mode.orientation =
      orientation == PrinterOrientation::Portrait ? DeviceOrientation::Portrait : DeviceOrientation::Landscape;
  m_mode.copies = copies;

  // defaultBin takes the bin held on the printer, else the driver's default; any other value is
  // sent as the bin code itself.
  m_mode.defaultSource = bin == defaultBin ? m_bin.value_or(m_defBin) : BinCode{bin};
  // A held duplex choice wins over the page's mode, and the page's None leaves the driver's
  // default.
  m_mode.duplex = m_duplex.value_or(deviceDuplex(duplex, m_defDuplex));
  if (m_mode.duplex != DeviceDuplex::Simplex) m_mode.fields |= DeviceField::Duplex;

  m_handle->applySettings(m_mode);
  // Paper and orientation are recorded only when the device still reports a resolution after the
  // change.
  if (updateDeviceCaps()) {
    m_paper = PaperCode{paperSize};
    m_orientation = orientation;
  }
}

void Printer::beginDoc() {
  if (!m_handle) return;
  m_printing = true;
  m_deliveryError.clear();
  m_lastJob.reset();
  m_handle->startDoc(m_title.isEmpty() ? defaultDocumentName : m_title, m_fileName);
}

void Printer::beginPage() {
  if (m_handle) m_handle->startPage();
}

void Printer::endPage() {
  if (m_handle) m_handle->endPage();
}

void Printer::endDoc() {
  if (!m_handle) return;
  // Whatever the device raises while the document closes does not escape;
  // a job the service refused is remembered for the print loop to report.
  std::fenv_t saved;
  // Floating-point exception flags and traps are held and then restored, so whatever the device's
  // endDoc raises does not reach the caller.
  std::feholdexcept(&saved);
  try {
    m_handle->endDoc();
    m_lastJob = m_handle->lastJob();
  } catch (const std::exception& error) {
    m_deliveryError = QString::fromUtf8(error.what());
  } catch (...) {
  }
  std::fesetenv(&saved);
  m_printing = false;
  m_bin.reset();
  m_duplex.reset();
  // Source and duplex go back to the driver's; the paper size stays.
  m_mode.fields |= DeviceField::DefaultSource | DeviceField::Duplex;
  m_mode.defaultSource = m_defBin;
  m_mode.duplex = m_defDuplex;
  m_handle->applySettings(m_mode);
}

void Printer::abort() {
  if (!m_handle) return;
  m_handle->abortDoc();
  // endDoc after abortDoc still clears the printing flag and restores source and duplex.
  endDoc();
}

Canvas* Printer::canvas() { return m_handle ? m_handle->pageCanvas() : nullptr; }

// ---------------------------------------------------------------------------

VirtualPrinter::VirtualPrinter(const QString& name, const QString& port) : CustomPrinter(name, port) {}

void VirtualPrinter::init() {
  if (m_initialized) return;
  // The figures are fixed: 600 dpi, A4 portrait 210 by 297 mm, automatic bin and simplex; the
  // margins are not set here.
  m_dpi = QPoint(600, 600);
  m_defPaper = PaperCode::A4;
  m_defOrientation = PrinterOrientation::Portrait;
  m_defPaperWidth = 210;
  m_defPaperHeight = 297;
  m_defBin = BinCode::Auto;
  m_defDuplex = DeviceDuplex::Simplex;
  m_paper = m_defPaper;
  m_orientation = m_defOrientation;
  m_paperWidth = m_defPaperWidth;
  m_paperHeight = m_defPaperHeight;
  m_bin.reset();
  m_duplex.reset();
  m_initialized = true;
}

void VirtualPrinter::setPrintParams(int paperSize, double paperWidth, double paperHeight,
                                    PrinterOrientation orientation, int, DuplexMode, int) {
  QSizeF size(paperWidth, paperHeight);
  // A paper code that QPageSize knows replaces the given width and height, turned for landscape,
  // so A4 landscape becomes 297 by 210. Custom paper and unknown codes keep the given size.
  if (paperSize != customPaperSize) {
    const QPageSize::PageSizeId id = QPageSize::id(paperSize);
    if (id != QPageSize::Custom) {
      size = QPageSize::size(id, QPageSize::Millimeter);
      if (orientation == PrinterOrientation::Landscape) size.transpose();
    }
  }
  m_paper = PaperCode{paperSize};
  m_orientation = orientation;
  m_paperWidth = static_cast<int>(roundHalfEven(size.width()));
  m_paperHeight = static_cast<int>(roundHalfEven(size.height()));
}

void VirtualPrinter::beginDoc() { m_printing = true; }
void VirtualPrinter::beginPage() {}
void VirtualPrinter::endPage() {}
void VirtualPrinter::endDoc() { m_printing = false; }
void VirtualPrinter::abort() { endDoc(); }

}  // namespace guias
