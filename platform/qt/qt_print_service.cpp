#include "platform/qt/qt_print_service.h"

#include "platform/qt/qt_canvas.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QtPrintSupport/private/qprint_p.h>
#include <QtPrintSupport/private/qprintdevice_p.h>
#include <QtPrintSupport/qpa/qplatformprintersupport.h>
#include <QtPrintSupport/qpa/qplatformprintplugin.h>
#include <cmath>
#include <cups/cups.h>

namespace {

// What a PDF device answers when its driver names no resolution of its own.
constexpr int DriverlessResolution = 600;

int RoundPixels(double Value) { return static_cast<int>(std::nearbyint(Value)); }

int TenthsOfMm(double Mm) { return static_cast<int>(std::nearbyint(Mm * 10.0)); }

int DuplexCode(QPrint::DuplexMode Mode) {
  switch (Mode) {
    case QPrint::DuplexLongSide: return DMDUP_VERTICAL;
    case QPrint::DuplexShortSide: return DMDUP_HORIZONTAL;
    default: return DMDUP_SIMPLEX;
  }
}

const char* SidesOption(int Duplex) {
  switch (Duplex) {
    case DMDUP_VERTICAL: return "two-sided-long-edge";
    case DMDUP_HORIZONTAL: return "two-sided-short-edge";
    default: return "one-sided";
  }
}

int BinCode(const QPrint::InputSlot& Slot) { return QPrintUtils::inputSlotIdToWindowsId(Slot.id); }

int PaperCode(const QPageSize& Size) {
  const int Code = Size.windowsId();
  return Code > 0 ? Code : DMPAPER_USER;
}

// The queue name CUPS takes a job for: an instance ("queue/instance") prints on its queue.
QByteArray QueueName(const QString& Id) { return Id.section(QLatin1Char('/'), 0, 0).toLocal8Bit(); }

// Why CUPS did not take a job for Queue. libcups answers a scheduler that is
// down and a queue that is gone alike, with the text of a stale errno; the
// user is told which of the two it is.
QString RefusalReason(const QByteArray& Queue) {
  const QString Given = QString::fromUtf8(cupsLastErrorString());
  if (cupsLastError() != IPP_STATUS_ERROR_INTERNAL) return Given;
  http_t* Http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!Http) return QStringLiteral("the print system does not answer");
  cups_dest_t* Dest = cupsGetNamedDest(Http, Queue.constData(), nullptr);
  httpClose(Http);
  if (!Dest) return QStringLiteral("the print system has no printer of this name");
  cupsFreeDests(1, Dest);
  return Given;
}

}  // namespace

QStringList TQtPrintService::PrinterNames() { return QPrinterInfo::availablePrinterNames(); }

QString TQtPrintService::DefaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

std::unique_ptr<TPrintDevice> TQtPrintService::OpenPrinter(const QString& Name) {
  QPlatformPrinterSupport* Support = QPlatformPrinterSupportPlugin::get();
  if (!Support || Name.isEmpty()) return nullptr;
  const QPrintDevice Device = Support->createPrintDevice(Name);
  if (!Device.isValid()) return nullptr;
  return std::make_unique<TQtPrintDevice>(Device);
}

TQtPrintDevice::TQtPrintDevice(const QPrintDevice& Device)
    : FDevice(std::make_unique<QPrintDevice>(Device)),
      FResolution(Device.supportedResolutions().isEmpty() ? DriverlessResolution
                                                          : Device.defaultResolution()),
      FPrinter(QPrinter::HighResolution) {
  // Painting goes to our own spool file; the CUPS engine could not drop a job.
  FPrinter.setOutputFormat(QPrinter::PdfFormat);
  FPrinter.setResolution(FResolution);
  FPrinter.setFullPage(false);
  FPrinter.setCreator(QStringLiteral("guias"));
  if (const std::optional<TDeviceMode> Defaults = DriverSettings()) ApplySettings(*Defaults);
}

TQtPrintDevice::~TQtPrintDevice() { AbortDoc(); }

std::optional<TDeviceMode> TQtPrintDevice::DriverSettings() {
  if (!FDevice->isValid()) return std::nullopt;
  TDeviceMode Mode;
  Mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX;
  Mode.dmOrientation = DMORIENT_PORTRAIT;
  // A queue without a driver names no paper; it gets A4.
  QPageSize Size = FDevice->defaultPageSize();
  if (!Size.isValid()) Size = QPageSize(QPageSize::A4);
  Mode.dmPaperSize = PaperCode(Size);
  if (Mode.dmPaperSize == DMPAPER_USER) {
    const QSizeF Mm = Size.size(QPageSize::Millimeter);
    Mode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    Mode.dmPaperWidth = TenthsOfMm(Mm.width());
    Mode.dmPaperLength = TenthsOfMm(Mm.height());
  }
  Mode.dmCopies = 1;
  Mode.dmDefaultSource = BinCode(FDevice->defaultInputSlot());
  Mode.dmDuplex = DuplexCode(FDevice->defaultDuplexMode());
  return Mode;
}

std::vector<TPrinterChoice> TQtPrintDevice::Papers() {
  std::vector<TPrinterChoice> Result;
  for (const QPageSize& Size : FDevice->supportedPageSizes())
    Result.push_back({PaperCode(Size), Size.name()});
  return Result;
}

std::vector<TPrinterChoice> TQtPrintDevice::Bins() {
  std::vector<TPrinterChoice> Result;
  for (const QPrint::InputSlot& Slot : FDevice->supportedInputSlots())
    Result.push_back({BinCode(Slot), Slot.name});
  return Result;
}

QPageSize TQtPrintDevice::PageSizeOf(const TDeviceMode& Mode) const {
  QPageSize Size;
  if (Mode.dmPaperSize == DMPAPER_USER) {
    if (Mode.dmPaperWidth <= 0 || Mode.dmPaperLength <= 0) return {};
    Size = QPageSize(QSizeF(Mode.dmPaperWidth / 10.0, Mode.dmPaperLength / 10.0),
                     QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  } else {
    const QPageSize::PageSizeId Id = QPageSize::id(Mode.dmPaperSize);
    if (Id == QPageSize::Custom) return {};
    Size = QPageSize(Id);
  }
  // The driver's own name for the same sheet, when it has one, is what CUPS understands best.
  const QPageSize Named = FDevice->supportedPageSize(Size);
  return Named.isValid() ? Named : Size;
}

bool TQtPrintDevice::ApplySettings(const TDeviceMode& Mode) {
  const QPageSize Size = PageSizeOf(Mode);
  if (!Size.isValid()) return false;
  const QPageLayout::Orientation Orientation =
      Mode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
  // The unprintable strips of the driver become the layout's margins, so the
  // device's origin is the corner of the printable area.
  const QMarginsF Margins = FDevice->printableMargins(Size, Orientation, FResolution);
  if (!FPrinter.setPageLayout(QPageLayout(Size, Orientation, Margins, QPageLayout::Point)))
    return false;
  FMode = Mode;
  return true;
}

TDeviceCaps TQtPrintDevice::DeviceCaps() {
  // From the layout in millimetres: QPrinter's own pixel rectangles go through
  // whole points first (100 mm would come out a pixel short at 203 dpi).
  const QPageLayout Layout = FPrinter.pageLayout();
  const QRectF Paper = Layout.fullRect(QPageLayout::Millimeter);
  const QRectF Printable = Layout.paintRect(QPageLayout::Millimeter);
  const auto Pixels = [this](double Mm) { return RoundPixels(Mm / 25.4 * FResolution); };
  TDeviceCaps Caps;
  Caps.PixelsPerInchX = FResolution;
  Caps.PixelsPerInchY = FResolution;
  Caps.PhysicalWidth = Pixels(Paper.width());
  Caps.PhysicalHeight = Pixels(Paper.height());
  Caps.PhysicalOffsetX = Pixels(Printable.left() - Paper.left());
  Caps.PhysicalOffsetY = Pixels(Printable.top() - Paper.top());
  Caps.PrintableWidth = Pixels(Printable.width());
  Caps.PrintableHeight = Pixels(Printable.height());
  return Caps;
}

void TQtPrintDevice::StartDoc(const QString& DocName, const QString& FileName) {
  if (FInDoc) return;
  FInDoc = true;
  FFileName = FileName;
  FPrinter.setDocName(DocName);
}

void TQtPrintDevice::StartPage() {
  if (!FInDoc) return;
  FCanvas.reset();
  if (FPainter.isActive()) {
    FPrinter.newPage();
  } else {
    QString Output = FFileName;
    if (Output.isEmpty()) {
      FSpool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/guias-job-XXXXXX.pdf"));
      if (!FSpool->open()) throw EPrintServiceError(FSpool->errorString());
      Output = FSpool->fileName();
    }
    FPrinter.setOutputFileName(Output);
    FJobMode = FMode;
    FJobPageSize = FPrinter.pageLayout().pageSize();
    if (!FPainter.begin(&FPrinter)) throw EPrintServiceError(QStringLiteral("Cannot write the print job"));
  }
  FCanvas = std::make_unique<TQtCanvas>(FPainter, true);
}

void TQtPrintDevice::EndPage() { FCanvas.reset(); }

void TQtPrintDevice::EndPainting() {
  FCanvas.reset();
  if (FPainter.isActive()) FPainter.end();
  FInDoc = false;
}

void TQtPrintDevice::EndDoc() {
  if (!FInDoc) return;
  const bool Painted = FPainter.isActive();
  EndPainting();
  const std::unique_ptr<QTemporaryFile> Spool = std::move(FSpool);
  // A job without pages sends nothing; a job to a file is finished once written.
  if (Painted && Spool) Submit(Spool->fileName());
}

void TQtPrintDevice::AbortDoc() {
  if (!FInDoc) return;
  EndPainting();
  FSpool.reset();
}

TCanvas* TQtPrintDevice::PageCanvas() { return FCanvas.get(); }

void TQtPrintDevice::Submit(const QString& SpoolFile) {
  int Count = 0;
  cups_option_t* Options = nullptr;
  // CUPS would swap a custom size for the nearest of the driver's named ones;
  // naming the driver's page size as well keeps the label's own.
  const QByteArray Media = FJobPageSize.key().toUtf8();
  Count = cupsAddOption("media", Media.constData(), Count, &Options);
  if (!FDevice->supportedPageSizes().isEmpty()) Count = cupsAddOption("PageSize", Media.constData(), Count, &Options);
  if (FJobMode.dmCopies > 1)
    Count = cupsAddOption("copies", QByteArray::number(FJobMode.dmCopies).constData(), Count, &Options);
  Count = cupsAddOption("sides", SidesOption(FJobMode.dmDuplex), Count, &Options);
  if (FJobMode.dmOrientation == DMORIENT_LANDSCAPE) Count = cupsAddOption("landscape", "", Count, &Options);
  // Only a source other than the driver's default needs naming.
  if (FJobMode.dmDefaultSource != BinCode(FDevice->defaultInputSlot())) {
    for (const QPrint::InputSlot& Slot : FDevice->supportedInputSlots())
      if (BinCode(Slot) == FJobMode.dmDefaultSource) {
        Count = cupsAddOption("InputSlot", Slot.key.constData(), Count, &Options);
        break;
      }
  }
  const QByteArray Queue = QueueName(FDevice->id());
  const int Job = cupsPrintFile2(CUPS_HTTP_DEFAULT, Queue.constData(), SpoolFile.toLocal8Bit().constData(),
                                 FPrinter.docName().toUtf8().constData(), Count, Options);
  cupsFreeOptions(Count, Options);
  if (Job == 0) throw EPrintServiceError(RefusalReason(Queue));
}
