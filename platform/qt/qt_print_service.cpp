#include "platform/qt/qt_print_service.h"

#include "platform/qt/qt_canvas.h"
#include "units/units.h"

#include <QtPrintSupport/private/qprint_p.h>
#include <QtPrintSupport/private/qprintdevice_p.h>
#include <QtPrintSupport/qpa/qplatformprintersupport.h>
#include <QtPrintSupport/qpa/qplatformprintplugin.h>
#include <cups/cups.h>
#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cmath>

namespace guias {

namespace {

// What a PDF device answers when its driver names no resolution of its own.
constexpr int driverlessResolution = 600;

DeviceDuplex deviceDuplex(QPrint::DuplexMode mode) {
  switch (mode) {
    case QPrint::DuplexLongSide:
      return DeviceDuplex::Vertical;
    case QPrint::DuplexShortSide:
      return DeviceDuplex::Horizontal;
    default:
      return DeviceDuplex::Simplex;
  }
}

const char* sidesOption(DeviceDuplex duplex) {
  switch (duplex) {
    case DeviceDuplex::Vertical:
      return "two-sided-long-edge";
    case DeviceDuplex::Horizontal:
      return "two-sided-short-edge";
    case DeviceDuplex::Simplex:
      break;
  }
  return "one-sided";
}

BinCode binCode(const QPrint::InputSlot& slot) { return BinCode{QPrintUtils::inputSlotIdToWindowsId(slot.id)}; }

int paperCode(const QPageSize& size) {
  const int code = size.windowsId();
  return code > 0 ? code : static_cast<int>(PaperCode::User);
}

// The queue name CUPS takes a job for: an instance ("queue/instance") prints on its queue.
QByteArray queueName(const QString& id) { return id.section(QLatin1Char('/'), 0, 0).toLocal8Bit(); }

// Why CUPS did not take a job for Queue. libcups answers a scheduler that is
// down and a queue that is gone alike, with the text of a stale errno; the
// user is told which of the two it is.
QString refusalReason(const QByteArray& queue) {
  const QString given = QString::fromUtf8(cupsLastErrorString());
  if (cupsLastError() != IPP_STATUS_ERROR_INTERNAL) return given;
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http) return QStringLiteral("the print system does not answer");
  cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), nullptr);
  httpClose(http);
  if (!dest) return QStringLiteral("the print system has no printer of this name");
  cupsFreeDests(1, dest);
  return given;
}

}  // namespace

QStringList QtPrintService::printerNames() { return QPrinterInfo::availablePrinterNames(); }

QString QtPrintService::defaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

std::unique_ptr<PrintDevice> QtPrintService::openPrinter(const QString& name) {
  QPlatformPrinterSupport* support = QPlatformPrinterSupportPlugin::get();
  if (!support || name.isEmpty()) return nullptr;
  const QPrintDevice device = support->createPrintDevice(name);
  if (!device.isValid()) return nullptr;
  return std::make_unique<QtPrintDevice>(device);
}

QtPrintDevice::QtPrintDevice(const QPrintDevice& device)
    : m_device(std::make_unique<QPrintDevice>(device)),
      m_resolution(device.supportedResolutions().isEmpty() ? driverlessResolution : device.defaultResolution()),
      m_printer(QPrinter::HighResolution) {
  // Painting goes to our own spool file; the CUPS engine could not drop a job.
  m_printer.setOutputFormat(QPrinter::PdfFormat);
  m_printer.setResolution(m_resolution);
  m_printer.setFullPage(false);
  m_printer.setCreator(QStringLiteral("guias"));
  if (const std::optional<DeviceMode> defaults = driverSettings()) applySettings(*defaults);
}

QtPrintDevice::~QtPrintDevice() { abortDoc(); }

std::optional<DeviceMode> QtPrintDevice::driverSettings() {
  if (!m_device->isValid()) return std::nullopt;
  DeviceMode mode;
  mode.fields = DeviceField::Orientation | DeviceField::PaperSize | DeviceField::Copies | DeviceField::DefaultSource |
                DeviceField::Duplex;
  mode.orientation = DeviceOrientation::Portrait;
  // A queue without a driver names no paper; it gets A4.
  QPageSize size = m_device->defaultPageSize();
  if (!size.isValid()) size = QPageSize(QPageSize::A4);
  mode.paperSize = PaperCode{paperCode(size)};
  if (mode.paperSize == PaperCode::User) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    mode.fields |= DeviceField::PaperLength | DeviceField::PaperWidth;
    mode.paperWidth = tenthsOfMm(mm.width());
    mode.paperLength = tenthsOfMm(mm.height());
  }
  mode.copies = 1;
  mode.defaultSource = binCode(m_device->defaultInputSlot());
  mode.duplex = deviceDuplex(m_device->defaultDuplexMode());
  return mode;
}

std::vector<PrinterChoice> QtPrintDevice::papers() {
  std::vector<PrinterChoice> result;
  for (const QPageSize& size : m_device->supportedPageSizes()) result.push_back({paperCode(size), size.name()});
  return result;
}

std::vector<PrinterChoice> QtPrintDevice::bins() {
  std::vector<PrinterChoice> result;
  for (const QPrint::InputSlot& slot : m_device->supportedInputSlots())
    result.push_back({static_cast<int>(binCode(slot)), slot.name});
  return result;
}

QPageSize QtPrintDevice::pageSizeOf(const DeviceMode& mode) const {
  QPageSize size;
  if (mode.paperSize == PaperCode::User) {
    if (mode.paperWidth <= 0 || mode.paperLength <= 0) return {};
    size = QPageSize(QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
  } else {
    const QPageSize::PageSizeId id = QPageSize::id(static_cast<int>(mode.paperSize));
    if (id == QPageSize::Custom) return {};
    size = QPageSize(id);
  }
  // The driver's own name for the same sheet, when it has one, is what CUPS understands best.
  const QPageSize named = m_device->supportedPageSize(size);
  return named.isValid() ? named : size;
}

bool QtPrintDevice::applySettings(const DeviceMode& mode) {
  const QPageSize size = pageSizeOf(mode);
  if (!size.isValid()) return false;
  const QPageLayout::Orientation orientation =
      mode.orientation == DeviceOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  // The unprintable strips of the driver become the layout's margins, so the
  // device's origin is the corner of the printable area.
  const QMarginsF margins = m_device->printableMargins(size, orientation, m_resolution);
  if (!m_printer.setPageLayout(QPageLayout(size, orientation, margins, QPageLayout::Point))) return false;
  m_mode = mode;
  return true;
}

DeviceCaps QtPrintDevice::deviceCaps() {
  // From the layout in millimetres: QPrinter's own pixel rectangles go through
  // whole points first (100 mm would come out a pixel short at 203 dpi).
  const QPageLayout layout = m_printer.pageLayout();
  const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
  const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
  const auto pixels = [this](double mm) { return mmToPixels(mm, m_resolution); };
  DeviceCaps caps;
  caps.pixelsPerInchX = m_resolution;
  caps.pixelsPerInchY = m_resolution;
  caps.physicalWidth = pixels(paper.width());
  caps.physicalHeight = pixels(paper.height());
  caps.physicalOffsetX = pixels(printable.left() - paper.left());
  caps.physicalOffsetY = pixels(printable.top() - paper.top());
  caps.printableWidth = pixels(printable.width());
  caps.printableHeight = pixels(printable.height());
  return caps;
}

void QtPrintDevice::startDoc(const QString& docName, const QString& fileName) {
  if (m_inDoc) return;
  m_inDoc = true;
  m_fileName = fileName;
  m_printer.setDocName(docName);
}

void QtPrintDevice::startPage() {
  if (!m_inDoc) return;
  m_canvas.reset();
  if (m_painter.isActive()) {
    m_printer.newPage();
  } else {
    QString output = m_fileName;
    if (output.isEmpty()) {
      m_spool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/guias-job-XXXXXX.pdf"));
      if (!m_spool->open()) throw PrintServiceError(m_spool->errorString());
      output = m_spool->fileName();
    }
    m_printer.setOutputFileName(output);
    m_jobMode = m_mode;
    m_jobPageSize = m_printer.pageLayout().pageSize();
    if (!m_painter.begin(&m_printer)) throw PrintServiceError(QStringLiteral("Cannot write the print job"));
  }
  m_canvas = std::make_unique<QtCanvas>(m_painter, true);
}

void QtPrintDevice::endPage() { m_canvas.reset(); }

void QtPrintDevice::endPainting() {
  m_canvas.reset();
  if (m_painter.isActive()) m_painter.end();
  m_inDoc = false;
}

void QtPrintDevice::endDoc() {
  if (!m_inDoc) return;
  const bool painted = m_painter.isActive();
  endPainting();
  const std::unique_ptr<QTemporaryFile> spool = std::move(m_spool);
  // A job without pages sends nothing; a job to a file is finished once written.
  if (painted && spool) submit(spool->fileName());
}

void QtPrintDevice::abortDoc() {
  if (!m_inDoc) return;
  endPainting();
  m_spool.reset();
}

Canvas* QtPrintDevice::pageCanvas() { return m_canvas.get(); }

void QtPrintDevice::submit(const QString& spoolFile) {
  int count = 0;
  cups_option_t* options = nullptr;
  // CUPS would swap a custom size for the nearest of the driver's named ones;
  // naming the driver's page size as well keeps the label's own.
  const QByteArray media = m_jobPageSize.key().toUtf8();
  count = cupsAddOption("media", media.constData(), count, &options);
  if (!m_device->supportedPageSizes().isEmpty()) count = cupsAddOption("PageSize", media.constData(), count, &options);
  if (m_jobMode.copies > 1)
    count = cupsAddOption("copies", QByteArray::number(m_jobMode.copies).constData(), count, &options);
  count = cupsAddOption("sides", sidesOption(m_jobMode.duplex), count, &options);
  if (m_jobMode.orientation == DeviceOrientation::Landscape) count = cupsAddOption("landscape", "", count, &options);
  // Only a source other than the driver's default needs naming.
  if (m_jobMode.defaultSource != binCode(m_device->defaultInputSlot())) {
    for (const QPrint::InputSlot& slot : m_device->supportedInputSlots())
      if (binCode(slot) == m_jobMode.defaultSource) {
        count = cupsAddOption("InputSlot", slot.key.constData(), count, &options);
        break;
      }
  }
  const QByteArray queue = queueName(m_device->id());
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), spoolFile.toLocal8Bit().constData(),
                                 m_printer.docName().toUtf8().constData(), count, options);
  cupsFreeOptions(count, options);
  if (job == 0) throw PrintServiceError(refusalReason(queue));
}

}  // namespace guias
