#include "platform/qt/qt_print_service.h"

#include "platform/qt/cups_connection.h"
#include "platform/qt/cups_options.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/queue_state.h"
#include "platform/qt/raster_job.h"
#include "platform/qt/raster_page.h"
#include "platform/qt/spool_file.h"
#include "units/units.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <cups/raster.h>
#include <QPdfWriter>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <utility>

namespace guias {

namespace {

// What a PDF device answers when neither printer nor driver names a resolution.
constexpr int unnamedResolution = 600;

// The resolution of the raster a driverless printer takes as it is; else a
// PPD's own (what the scheduler derives from a PPD that names none is a
// guess); else, for a queue without a PPD, the printer's. 0 when none names one.
int namedResolution(const PpdDriver& driver, const IppPrinter& ipp) {
  if (!driver.takesRaster && ipp.pixelFormat != IppPrinter::PixelFormat::None) return ipp.defaultResolution;
  if (driver.hasPpd) return driver.defaultResolution;
  return ipp.defaultResolution;
}

RasterJob::Stream pixelStreamOf(const IppPrinter& ipp) {
  return ipp.pixelFormat == IppPrinter::PixelFormat::AppleRaster ? RasterJob::Stream::Apple : RasterJob::Stream::Pwg;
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
  if (!cups.connected()) throw cups.notAnswering();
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
  using Described = std::pair<PpdDriver, IppPrinter>;
  std::optional<Described> described = cups.call([&](http_t* http) -> std::optional<Described> {
    cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return std::nullopt;
    const auto release = qScopeGuard([&] { cupsFreeDests(1, dest); });
    PpdDriver driver = PpdDriver::fetch(http, *dest);
    const std::optional<QByteArrayList> passThrough =
        driver.hasPpd ? std::optional<QByteArrayList>(driver.passThrough) : std::nullopt;
    IppPrinter ipp = IppPrinter::fetch(http, *dest, passThrough);
    return Described{std::move(driver), std::move(ipp)};
  });
  if (!described) return nullptr;
  return std::make_unique<QtPrintDevice>(name, m_server, std::move(described->first), std::move(described->second),
                                         m_pump);
}

QtPrintDevice::QtPrintDevice(QString name, QString server, PpdDriver driver, IppPrinter ipp, EventPump* pump)
    : m_name(std::move(name)),
      m_server(std::move(server)),
      m_driver(std::move(driver)),
      m_ipp(std::move(ipp)),
      m_resolution(namedResolution(m_driver, m_ipp)),
      m_pump(pump) {
  // A driverless printer that takes raster as it is gets its own pixels,
  // unless a driver of the queue makes raster of its own.
  m_pixelStream = !m_driver.takesRaster && m_ipp.pixelFormat != IppPrinter::PixelFormat::None && m_resolution > 0;
  if (m_pixelStream) m_stream = pixelStreamOf(m_ipp);
  m_drawsDots = m_resolution > 0;
  if (!m_drawsDots) m_resolution = unnamedResolution;
  if (const std::optional<DeviceMode> defaults = driverSettings()) applySettings(*defaults);
}

QtPrintDevice::~QtPrintDevice() { abortDoc(); }

std::optional<DeviceMode> QtPrintDevice::driverSettings() {
  DeviceMode mode;
  mode.fields = DeviceField::Orientation | DeviceField::PaperSize | DeviceField::Copies | DeviceField::DefaultSource |
                DeviceField::Duplex;
  mode.orientation = DeviceOrientation::Portrait;
  // The driver's default paper; for a queue without a PPD, the media the
  // printer has loaded (what the scheduler derives from a PPD loses its
  // names); else A4.
  QPageSize size = m_driver.defaultPaper;
  if (!m_driver.hasPpd && m_ipp.defaultMediaMm.isValid() && !m_ipp.defaultMediaMm.isEmpty())
    size = QPageSize(m_ipp.defaultMediaMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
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
  // A driverless printer's sheet keeps its exact size; a PPD's is in whole points.
  if (named && !m_pixelStream) size = named->size;
  // A driverless printer's raster is the whole sheet.
  const QMarginsF margins = m_pixelStream ? QMarginsF() : named ? named->margins : m_driver.customMargins;
  const QPageLayout::Orientation orientation =
      mode.orientation == DeviceOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  const QPageLayout layout(size, orientation, margins, QPageLayout::Point);
  if (!layout.isValid()) return false;
  m_layout = layout;
  m_media = named ? named->media : size.key().toUtf8();
  m_mode = mode;
  m_pageHeaderStale = true;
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
  if (m_streaming) {
    // A raster page is a page of its own.
  } else if (m_painter.isActive()) {
    m_pdf->setPageLayout(m_layout);
    m_pdf->newPage();
  } else if (!beginStreaming()) {
    beginPainting();
  }
  ++m_jobPages;
  // A printer that names its resolution would rasterise a PDF again at it,
  // and a bar edge can move by a pixel there: its pages are drawn as its own
  // pixels, and go as raster or as images of them. A queue that names none
  // (a raw queue) passes the PDF on, and gets vectors.
  if (!m_drawsDots) {
    m_canvas = std::make_unique<QtCanvas>(m_painter, true);
    return;
  }
  const DeviceCaps caps = deviceCaps();
  const QSize pixels(caps.printableWidth, caps.printableHeight);
  RasterPage::refuseOversize(pixels, m_resolution);
  m_rasterPage = std::make_unique<RasterPage>(pixels, m_resolution);
  if (m_rasterPage->image().isNull())
    throw PrintServiceError(QStringLiteral("Cannot print %1: there is not enough memory for it")
                                .arg(RasterPage::describe(pixels, m_resolution)));
  m_canvas = std::make_unique<QtCanvas>(m_rasterPage->painter(), true);
}

void QtPrintDevice::endPage() {
  m_canvas.reset();
  if (m_streaming)
    sendRasterPage();
  else
    placeRasterPage();
}

void QtPrintDevice::placeRasterPage() {
  const std::unique_ptr<RasterPage> page = std::move(m_rasterPage);
  if (!page || !m_painter.isActive()) return;
  const QPointF printable = m_layout.paintRect(QPageLayout::Point).topLeft();
  page->placeOn(m_painter, printable * m_resolution / 72.0);
}

void QtPrintDevice::jobOptions(CupsOptions& options, const DeviceMode& mode, const QByteArray& media,
                               int repeats) const {
  // CUPS would swap a custom size for the nearest of the driver's named ones;
  // naming the driver's page size as well keeps the label's own.
  options.add("media", media.constData());
  if (!m_driver.papers.empty()) options.add("PageSize", media.constData());
  const int copies = std::max(1, mode.copies) * repeats;
  if (copies > 1) options.add("copies", QByteArray::number(copies).constData());
  // A queue whose printer stacks face up would reverse the pages; they print as given.
  options.add("outputorder", "normal");
  options.add("sides", sidesOption(mode.duplex));
  if (mode.orientation == DeviceOrientation::Landscape) options.add("landscape", "");
  // Only a source other than the driver's default needs naming.
  if (mode.defaultSource != m_driver.defaultInputSlot.code) {
    for (const PpdDriver::InputSlot& slot : m_driver.inputSlots)
      if (slot.code == mode.defaultSource) {
        options.add("InputSlot", slot.key.constData());
        break;
      }
  }
}

bool QtPrintDevice::rasterHeader(cups_page_header2_t& header) const {
  return m_pixelStream ? pixelHeader(header) : driverHeader(header);
}

bool QtPrintDevice::pixelHeader(cups_page_header2_t& header) const {
  const QSizeF sheet = m_layout.fullRect(QPageLayout::Millimeter).size();
  pwg_media_t* media = pwgMediaForSize(qRound(sheet.width() * 100), qRound(sheet.height() * 100));
  if (!media) return false;
  header = {};
  const char* type = m_stream == RasterJob::Stream::Pwg && m_ipp.black1 ? "black_1" : "sgray_8";
  if (!cupsRasterInitPWGHeader(&header, media, type, m_resolution, m_resolution, "one-sided", nullptr)) return false;
  return RasterJob::canSend(header);
}

bool QtPrintDevice::driverHeader(cups_page_header2_t& header) const {
  CupsOptions options;
  jobOptions(options, m_mode, m_media);
  if (!m_driver.rasterHeader(header, options.count(), options.options())) return false;
  if (header.HWResolution[0] != static_cast<unsigned>(m_resolution) ||
      header.HWResolution[1] != static_cast<unsigned>(m_resolution))
    return false;
  if (m_mode.orientation == DeviceOrientation::Landscape) {
    // The page is drawn turned: its rows run along the sheet's length.
    std::swap(header.PageSize[0], header.PageSize[1]);
    std::swap(header.cupsWidth, header.cupsHeight);
    header.cupsBytesPerLine = (header.cupsWidth + 7) / 8;
  }
  return RasterJob::canSend(header);
}

bool QtPrintDevice::streams() const {
  // A job to a file is a PDF; so is a job for a queue that takes no raster
  // at the resolution drawn at, and one that starts on a turned page, which
  // the driver turns.
  if (!m_fileName.isEmpty() || m_mode.orientation == DeviceOrientation::Landscape || !m_drawsDots) return false;
  return m_pixelStream || (m_driver.takesRaster && !m_driver.resolutions.empty());
}

bool QtPrintDevice::beginStreaming() {
  if (!streams()) return false;
  auto header = std::make_unique<cups_page_header2_t>();
  if (!rasterHeader(*header)) return false;
  m_pageHeader = std::move(header);
  m_pageHeaderStale = false;
  m_streaming = true;
  m_jobMode = m_mode;
  m_jobMedia = m_media;
  m_jobPages = 0;
  m_heldCount = 0;
  m_streamFailure.reset();
  return true;
}

void QtPrintDevice::openRasterJob(int repeats) {
  CupsOptions options;
  jobOptions(options, m_jobMode, m_jobMedia, repeats);
  // An instance ("queue/instance") prints on its queue.
  const QByteArray queue = m_name.section(u'/', 0, 0).toLocal8Bit();
  try {
    m_rasterJob = std::make_unique<RasterJob>(m_server, m_pump, queue, m_docName.toUtf8(), options, m_stream);
  } catch (const PrintServiceError& error) {
    // Said when the job ends, as of a whole job the scheduler did not take.
    m_streamFailure = error.message();
  }
}

void QtPrintDevice::sendRasterPage() {
  const std::unique_ptr<RasterPage> page = std::move(m_rasterPage);
  if (!page || m_streamFailure) return;
  // Settings changed since the last page give the next its own header; a
  // page whose header cannot be made keeps the last one.
  if (m_pageHeaderStale) {
    cups_page_header2_t header;
    if (rasterHeader(header)) *m_pageHeader = header;
    m_pageHeaderStale = false;
  }
  QImage dots = page->dots();
  // A driverless printer makes copies itself: a page like the one before
  // is counted, not sent again (and sent as often as it came where the
  // queue would not pass the copies on).
  if (m_pixelStream && m_heldCount > 0 && dots == m_heldDots &&
      std::memcmp(m_heldHeader.get(), m_pageHeader.get(), sizeof(cups_page_header2_t)) == 0) {
    ++m_heldCount;
    return;
  }
  sendHeldPages();
  m_heldDots = std::move(dots);
  m_heldHeader = std::make_unique<cups_page_header2_t>(*m_pageHeader);
  m_heldCount = 1;
}

void QtPrintDevice::sendHeldPages() {
  const int count = std::exchange(m_heldCount, 0);
  if (count == 0 || m_streamFailure) return;
  if (!m_rasterJob) openRasterJob(1);
  try {
    for (int i = 0; i < count && m_rasterJob; ++i) m_rasterJob->sendPage(*m_heldHeader, m_heldDots);
  } catch (const PrintServiceError& error) {
    m_streamFailure = error.message();
    m_rasterJob.reset();
  }
}

void QtPrintDevice::finishStreaming() {
  m_canvas.reset();
  sendRasterPage();
  // A job whose pages were all one page goes as that page, printed as many
  // times as it came, where the printer makes that many copies.
  const long long copies = static_cast<long long>(m_heldCount) * std::max(1, m_jobMode.copies);
  if (!m_rasterJob && !m_streamFailure && m_heldCount > 1 && copies <= m_ipp.maxCopies && !m_driver.manualCopies) {
    openRasterJob(std::exchange(m_heldCount, 1));
  }
  sendHeldPages();
  m_heldDots = QImage();
  m_inDoc = false;
  m_streaming = false;
  const std::unique_ptr<RasterJob> job = std::move(m_rasterJob);
  if (const std::optional<QString> failure = std::exchange(m_streamFailure, std::nullopt))
    throw PrintServiceError(*failure);
  if (!job) return;
  job->finish();
  m_lastJob = SubmittedJob{m_name, job->id(), m_jobPages, stalledJobState(m_server, m_pump, queueName(), job->id())};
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
  if (m_streaming) return finishStreaming();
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
  m_streaming = false;
  m_canvas.reset();
  m_rasterPage.reset();
  m_rasterJob.reset();
  m_streamFailure.reset();
  m_heldCount = 0;
  m_heldDots = QImage();
  endPainting();
  m_spool.reset();
}

Canvas* QtPrintDevice::pageCanvas() { return m_canvas.get(); }

// An instance ("queue/instance") prints on its queue.
QByteArray QtPrintDevice::queueName() const { return m_name.section(u'/', 0, 0).toLocal8Bit(); }

void QtPrintDevice::submit(const QString& spoolFile) {
  CupsOptions options;
  jobOptions(options, m_jobMode, m_jobMedia);
  // An instance ("queue/instance") prints on its queue.
  const QByteArray queue = m_name.section(u'/', 0, 0).toLocal8Bit();
  const QByteArray file = spoolFile.toLocal8Bit();
  const QByteArray title = m_docName.toUtf8();
  CupsConnection cups(m_server, m_pump);
  if (!cups.connected()) throw cups.notAnswering();
  const int job = cups.call([&](http_t* http) {
    return cupsPrintFile2(http, queue.constData(), file.constData(), title.constData(), options.count(),
                          options.options());
  });
  if (job == 0) throw CupsConnection::jobRefused(m_server, m_pump, queue);
  m_lastJob = SubmittedJob{m_name, job, m_jobPages, stalledJobState(m_server, m_pump, queue, job)};
}

}  // namespace guias
