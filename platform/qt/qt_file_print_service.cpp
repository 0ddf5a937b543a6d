#include "platform/qt/qt_file_print_service.h"

#include "platform/qt/qt_canvas.h"

#include <QPageSize>
#include <cmath>

namespace {

int Pixels(double Mm, int Dpi) { return static_cast<int>(std::nearbyint(Mm / 25.4 * Dpi)); }

}  // namespace

// The one printer of a file print service.
class TQtFileDevice final : public TPrintDevice {
public:
  explicit TQtFileDevice(TQtFilePrintService& Service) : FService(Service) { ApplySettings(*DriverSettings()); }

  std::optional<TDeviceMode> DriverSettings() override {
    TDeviceMode Mode;
    Mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                    DM_DEFAULTSOURCE | DM_DUPLEX;
    Mode.dmPaperSize = DMPAPER_USER;
    Mode.dmPaperWidth = 1000;
    Mode.dmPaperLength = 500;
    return Mode;
  }
  std::vector<TPrinterChoice> Papers() override { return {{DMPAPER_USER, QStringLiteral("Custom")}}; }
  std::vector<TPrinterChoice> Bins() override { return {{DMBIN_AUTO, QStringLiteral("Automatic")}}; }

  bool ApplySettings(const TDeviceMode& Mode) override {
    QSizeF Mm;
    if (Mode.dmPaperSize == DMPAPER_USER) {
      Mm = QSizeF(Mode.dmPaperWidth / 10.0, Mode.dmPaperLength / 10.0);
    } else if (QPageSize::id(Mode.dmPaperSize) != QPageSize::Custom) {
      Mm = QPageSize(QPageSize::id(Mode.dmPaperSize)).size(QPageSize::Millimeter);
    }
    if (Mm.width() <= 0 || Mm.height() <= 0) return false;
    FPaperMm = Mode.dmOrientation == DMORIENT_LANDSCAPE ? Mm.transposed() : Mm;
    return true;
  }

  TDeviceCaps DeviceCaps() override {
    TDeviceCaps Caps;
    Caps.PixelsPerInchX = Caps.PixelsPerInchY = FService.FDpi;
    Caps.PhysicalWidth = Caps.PrintableWidth = Pixels(FPaperMm.width(), FService.FDpi);
    Caps.PhysicalHeight = Caps.PrintableHeight = Pixels(FPaperMm.height(), FService.FDpi);
    return Caps;
  }

  void StartDoc(const QString& DocName, const QString&) override {
    FDocName = DocName;
    FInDoc = true;
  }
  void StartPage() override {
    if (FInDoc) FService.BeginPage(FDocName, FPaperMm);
  }
  void EndPage() override {
    if (FInDoc) FService.EndPage();
  }
  void EndDoc() override { FInDoc = false; }
  void AbortDoc() override { FInDoc = false; }
  TCanvas* PageCanvas() override { return FInDoc ? FService.Canvas() : nullptr; }

private:
  TQtFilePrintService& FService;
  QSizeF FPaperMm;
  QString FDocName;
  bool FInDoc = false;
};

TQtFilePrintService::TQtFilePrintService(TKind Kind, QString Path, int Dpi)
    : FKind(Kind), FPath(std::move(Path)), FDpi(Dpi) {}

TQtFilePrintService::~TQtFilePrintService() {
  try {
    Finish();
  } catch (const EPrintServiceError&) {
  }
}

QString TQtFilePrintService::PrinterName() const {
  return FKind == TKind::fkPdf ? QStringLiteral("PDF") : QStringLiteral("PNG");
}

QStringList TQtFilePrintService::PrinterNames() { return {PrinterName()}; }

QString TQtFilePrintService::DefaultPrinterName() { return PrinterName(); }

std::unique_ptr<TPrintDevice> TQtFilePrintService::OpenPrinter(const QString& Name) {
  if (Name.compare(PrinterName(), Qt::CaseInsensitive) != 0) return nullptr;
  return std::make_unique<TQtFileDevice>(*this);
}

void TQtFilePrintService::BeginPage(const QString& DocName, const QSizeF& PaperMm) {
  FCanvas.reset();
  const QPageSize Size(PaperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  if (FKind == TKind::fkPng) {
    FImage = QImage(Pixels(PaperMm.width(), FDpi), Pixels(PaperMm.height(), FDpi), QImage::Format_RGB32);
    FImage.fill(Qt::white);
    FImage.setDotsPerMeterX(qRound(FDpi / 0.0254));
    FImage.setDotsPerMeterY(qRound(FDpi / 0.0254));
    FPainter.begin(&FImage);
  } else if (!FPdf) {
    FPdf = std::make_unique<QPdfWriter>(FPath);
    FPdf->setTitle(DocName);
    FPdf->setCreator(QStringLiteral("guias"));
    FPdf->setResolution(FDpi);
    FPdf->setPageLayout(QPageLayout(Size, QPageLayout::Portrait, QMarginsF()));
    if (!FPainter.begin(FPdf.get()))
      throw EPrintServiceError(QStringLiteral("Cannot write %1").arg(FPath));
  } else {
    FPdf->setPageLayout(QPageLayout(Size, QPageLayout::Portrait, QMarginsF()));
    FPdf->newPage();
  }
  FCanvas = std::make_unique<TQtCanvas>(FPainter, /*Printer=*/true);
}

TCanvas* TQtFilePrintService::Canvas() const { return FCanvas.get(); }

void TQtFilePrintService::EndPage() {
  FCanvas.reset();
  ++FPagesWritten;
  if (FKind != TKind::fkPng) return;
  FPainter.end();
  const QString File = QStringLiteral("%1-%2.png").arg(FPath).arg(FPagesWritten);
  // A label is black on white: a grey PNG has the same pixels and saves in half the time.
  const QImage Page = FImage.allGray() ? FImage.convertToFormat(QImage::Format_Grayscale8) : FImage;
  if (!Page.save(File, "PNG")) throw EPrintServiceError(QStringLiteral("Cannot write %1").arg(File));
}

void TQtFilePrintService::Finish() {
  FCanvas.reset();
  if (FKind != TKind::fkPdf || !FPdf) return;
  FPainter.end();
  FPdf.reset();
}
