#include "platform/qt/qt_print_service.h"

#include "platform/qt/cups_connection.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/raster_page.h"
#include "platform/qt/spool_file.h"
#include "units/units.h"

#include <cups/cups.h>
#include <QPdfWriter>
#include <QScopeGuard>
#include <utility>

namespace guias {

namespace {

// What a PDF device answers when its driver names no resolution of its own.
constexpr int driverlessResolution = 600;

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

int paperCode(const QPageSize& size) {
  const int code = size.windowsId();
  return code > 0 ? code : static_cast<int>(PaperCode::User);
}

// A destination's name as the user sees it: "queue", or "queue/instance".
QString destinationName(const cups_dest_t& dest) {
  QString name = QString::fromLocal8Bit(dest.name);
  if (dest.instance) name += u'/' + QString::fromLocal8Bit(dest.instance);
  return name;
}

// The destinations the scheduler at Cups lists, in its order; none when no
// scheduler runs there.
template <typename Visit>
void forEachDestination(const QString& server, EventPump* pump, Visit&& visit) {
  CupsConnection cups(server, pump);
  if (!cups.connected()) return;
  cups.call([&](http_t* http) {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    for (int i = 0; i < count; ++i) visit(dests[i]);
    cupsFreeDests(count, dests);
    return 0;
  });
}

}  // namespace

QtPrintService::QtPrintService(QString server, EventPump* pump) : m_server(std::move(server)), m_pump(pump) {}

QStringList QtPrintService::printerNames() {
  QStringList names;
  forEachDestination(m_server, m_pump, [&](const cups_dest_t& dest) { names << destinationName(dest); });
  return names;
}

QString QtPrintService::defaultPrinterName() {
  QString name;
  forEachDestination(m_server, m_pump, [&](const cups_dest_t& dest) {
    if (dest.is_default && name.isEmpty()) name = destinationName(dest);
  });
  return name;
}

std::unique_ptr<PrintDevice> QtPrintService::openPrinter(const QString& name) {
  if (name.isEmpty()) return nullptr;
  CupsConnection cups(m_server, m_pump);
  if (!cups.connected()) return nullptr;
  const QByteArray queue = name.section(u'/', 0, 0).toLocal8Bit();
  const QByteArray instance = name.section(u'/', 1).toLocal8Bit();
  std::optional<PpdDriver> driver = cups.call([&](http_t* http) -> std::optional<PpdDriver> {
    cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return std::nullopt;
    const auto release = qScopeGuard([&] { cupsFreeDests(1, dest); });
    return PpdDriver::fetch(http, *dest);
  });
  if (!driver) return nullptr;
  return std::make_unique<QtPrintDevice>(name, m_server, std::move(*driver), m_pump);
}

QtPrintDevice::QtPrintDevice(QString name, QString server, PpdDriver driver, EventPump* pump)
    : m_name(std::move(name)),
      m_server(std::move(server)),
      m_driver(std::move(driver)),
      m_resolution(m_driver.resolutions.empty() ? driverlessResolution : m_driver.defaultResolution),
      m_pump(pump) {
  if (const std::optional<DeviceMode> defaults = driverSettings()) applySettings(*defaults);
}

QtPrintDevice::~QtPrintDevice() { abortDoc(); }

std::optional<DeviceMode> QtPrintDevice::driverSettings() {
  DeviceMode mode;
  mode.fields = DeviceField::Orientation | DeviceField::PaperSize | DeviceField::Copies | DeviceField::DefaultSource |
                DeviceField::Duplex;
  mode.orientation = DeviceOrientation::Portrait;
  // A queue without a driver names no paper; it gets A4.
  QPageSize size = m_driver.defaultPaper;
  if (!size.isValid()) size = QPageSize(QPageSize::A4);
  mode.paperSize = PaperCode{paperCode(size)};
  if (mode.paperSize == PaperCode::User) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    mode.fields |= DeviceField::PaperLength | DeviceField::PaperWidth;
    mode.paperWidth = tenthsOfMm(mm.width());
    mode.paperLength = tenthsOfMm(mm.height());
  }
  mode.copies = 1;
  mode.defaultSource = m_driver.defaultInputSlot.code;
  mode.duplex = m_driver.defaultDuplex;
  return mode;
}

std::vector<PrinterChoice> QtPrintDevice::papers() {
  std::vector<PrinterChoice> result;
  for (const PpdDriver::Paper& paper : m_driver.papers) result.push_back({paperCode(paper.size), paper.size.name()});
  return result;
}

std::vector<PrinterChoice> QtPrintDevice::bins() {
  // A driver that names no sources has the one it picks by itself.
  if (m_driver.inputSlots.empty())
    return {{static_cast<int>(m_driver.defaultInputSlot.code), m_driver.defaultInputSlot.name}};
  std::vector<PrinterChoice> result;
  for (const PpdDriver::InputSlot& slot : m_driver.inputSlots)
    result.push_back({static_cast<int>(slot.code), slot.name});
  return result;
}

QPageSize QtPrintDevice::pageSizeOf(const DeviceMode& mode) const {
  if (mode.paperSize == PaperCode::User) {
    if (mode.paperWidth <= 0 || mode.paperLength <= 0) return {};
    return QPageSize(QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
  }
  const QPageSize::PageSizeId id = QPageSize::id(static_cast<int>(mode.paperSize));
  if (id == QPageSize::Custom) return {};
  return QPageSize(id);
}

bool QtPrintDevice::applySettings(const DeviceMode& mode) {
  QPageSize size = pageSizeOf(mode);
  if (!size.isValid()) return false;
  // The driver's own name for the same sheet, when it has one, is what CUPS
  // understands best; its unprintable strips become the layout's margins, so
  // the device's origin is the corner of the printable area.
  const PpdDriver::Paper* named = m_driver.paperFor(size);
  if (named) size = named->size;
  const QMarginsF margins = named ? named->margins : m_driver.customMargins;
  const QPageLayout::Orientation orientation =
      mode.orientation == DeviceOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  const QPageLayout layout(size, orientation, margins, QPageLayout::Point);
  if (!layout.isValid()) return false;
  m_layout = layout;
  m_media = named ? named->media : size.key().toUtf8();
  m_mode = mode;
  return true;
}

DeviceCaps QtPrintDevice::deviceCaps() {
  // From the layout in millimetres: pixel rectangles through whole points
  // would come out a pixel short (100 mm at 203 dpi).
  const QRectF paper = m_layout.fullRect(QPageLayout::Millimeter);
  const QRectF printable = m_layout.paintRect(QPageLayout::Millimeter);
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
  m_lastJob.reset();
  m_fileName = fileName;
  m_docName = docName;
}

void QtPrintDevice::beginPainting() {
  if (m_fileName.isEmpty()) {
    m_spool = std::make_unique<SpoolFile>();
    m_pdf = std::make_unique<QPdfWriter>(m_spool.get());
  } else {
    m_pdf = std::make_unique<QPdfWriter>(m_fileName);
  }
  m_pdf->setTitle(m_docName);
  m_pdf->setCreator(QStringLiteral("guias"));
  m_pdf->setResolution(m_resolution);
  m_pdf->setPageLayout(m_layout);
  m_jobMode = m_mode;
  m_jobMedia = m_media;
  m_paintingFailed = false;
  m_jobPages = 0;
  if (!m_painter.begin(m_pdf.get())) throw PrintServiceError(QStringLiteral("Cannot write the print job"));
}

void QtPrintDevice::startPage() {
  if (!m_inDoc) return;
  m_canvas.reset();
  if (m_painter.isActive()) {
    m_pdf->setPageLayout(m_layout);
    m_pdf->newPage();
  } else {
    beginPainting();
  }
  ++m_jobPages;
  // A driver that names its resolution rasterises the spool again at it, and
  // a bar edge can move by a pixel there: its pages go as images of its own
  // pixels. A queue without a driver passes the PDF on, and gets vectors.
  if (m_driver.resolutions.empty()) {
    m_canvas = std::make_unique<QtCanvas>(m_painter, true);
    return;
  }
  const DeviceCaps caps = deviceCaps();
  m_rasterPage = std::make_unique<RasterPage>(QSize(caps.printableWidth, caps.printableHeight), m_resolution);
  m_canvas = std::make_unique<QtCanvas>(m_rasterPage->painter(), true);
}

void QtPrintDevice::endPage() {
  m_canvas.reset();
  placeRasterPage();
}

void QtPrintDevice::placeRasterPage() {
  const std::unique_ptr<RasterPage> page = std::move(m_rasterPage);
  if (!page || !m_painter.isActive()) return;
  const QPointF printable = m_layout.paintRect(QPageLayout::Point).topLeft();
  page->placeOn(m_painter, printable * m_resolution / 72.0);
}

void QtPrintDevice::endPainting() {
  m_canvas.reset();
  placeRasterPage();
  if (m_painter.isActive() && !m_painter.end()) m_paintingFailed = true;
  m_pdf.reset();
  m_inDoc = false;
}

void QtPrintDevice::endDoc() {
  if (!m_inDoc) return;
  const bool painted = m_painter.isActive();
  endPainting();
  const std::unique_ptr<SpoolFile> spool = std::move(m_spool);
  // A job without pages sends nothing; a job to a file is finished once written.
  if (!painted || !spool) return;
  // A job that is not whole on disk would print cut short, or not at all.
  std::optional<QString> incomplete = spool->finish();
  if (m_paintingFailed && !incomplete) incomplete = QStringLiteral("the print job could not be completed");
  if (incomplete) throw PrintServiceError(*incomplete);
  submit(spool->fileName());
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
  const auto release = qScopeGuard([&] { cupsFreeOptions(count, options); });
  // CUPS would swap a custom size for the nearest of the driver's named ones;
  // naming the driver's page size as well keeps the label's own.
  count = cupsAddOption("media", m_jobMedia.constData(), count, &options);
  if (!m_driver.papers.empty()) count = cupsAddOption("PageSize", m_jobMedia.constData(), count, &options);
  if (m_jobMode.copies > 1)
    count = cupsAddOption("copies", QByteArray::number(m_jobMode.copies).constData(), count, &options);
  count = cupsAddOption("sides", sidesOption(m_jobMode.duplex), count, &options);
  if (m_jobMode.orientation == DeviceOrientation::Landscape) count = cupsAddOption("landscape", "", count, &options);
  // Only a source other than the driver's default needs naming.
  if (m_jobMode.defaultSource != m_driver.defaultInputSlot.code) {
    for (const PpdDriver::InputSlot& slot : m_driver.inputSlots)
      if (slot.code == m_jobMode.defaultSource) {
        count = cupsAddOption("InputSlot", slot.key.constData(), count, &options);
        break;
      }
  }
  // An instance ("queue/instance") prints on its queue.
  const QByteArray queue = m_name.section(u'/', 0, 0).toLocal8Bit();
  const QByteArray file = spoolFile.toLocal8Bit();
  const QByteArray title = m_docName.toUtf8();
  CupsConnection cups(m_server, m_pump);
  if (!cups.connected()) throw PrintServiceError(QStringLiteral("the print system does not answer"));
  const int job = cups.call([&](http_t* http) {
    return cupsPrintFile2(http, queue.constData(), file.constData(), title.constData(), count, options);
  });
  if (job != 0) {
    m_lastJob = SubmittedJob{m_name, job, m_jobPages};
    return;
  }
  // libcups answers a queue that is gone with the text of a stale errno; the
  // user is told that it is gone.
  const QString given = QString::fromUtf8(cupsLastErrorString());
  if (cupsLastError() != IPP_STATUS_ERROR_INTERNAL) throw PrintServiceError(given);
  CupsConnection again(m_server, m_pump);
  if (!again.connected()) throw PrintServiceError(QStringLiteral("the print system does not answer"));
  const bool known = again.call([&](http_t* http) {
    cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), nullptr);
    cupsFreeDests(dest ? 1 : 0, dest);
    return dest != nullptr;
  });
  throw PrintServiceError(known ? given : QStringLiteral("the print system has no printer of this name"));
}

}  // namespace guias
