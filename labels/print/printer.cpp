#include "labels/print/printer.h"

#include "labels/print/print_messages.h"
#include "labels/template/units.h"
#include "platform/message_box.h"

#include <QPageSize>
#include <cfenv>
#include <utility>

namespace {

// Device pixels to whole millimetres.
int PixelsToMm(int Pixels, int Dpi) {
  return static_cast<int>(RoundHalfEven(static_cast<double>(Pixels) / Dpi * 25.4));
}

int TenthsOfMm(double Mm) { return static_cast<int>(RoundHalfEven(Mm * 10.0)); }

int DuplexCode(TfrxDuplexMode Mode, int DriverDefault) {
  switch (Mode) {
    case dmVertical: return DMDUP_VERTICAL;
    case dmHorizontal: return DMDUP_HORIZONTAL;
    case dmSimplex: return DMDUP_SIMPLEX;
    case dmNone: break;
  }
  return DriverDefault;
}

}  // namespace

TfrxCustomPrinter::TfrxCustomPrinter(const QString& AName, const QString& APort)
    : FName(AName), FPort(APort) {}

// ---------------------------------------------------------------------------

TfrxPrinter::TfrxPrinter(TPrintService& Service, const QString& AName, const QString& APort)
    : TfrxCustomPrinter(AName, APort), FService(Service) {}

void TfrxPrinter::Init() {
  if (FInitialized || FInitTried) return;
  FInitTried = true;
  std::unique_ptr<TPrintDevice> Handle = FService.OpenPrinter(FName);
  if (!Handle) return;
  const std::optional<TDeviceMode> Driver = Handle->DriverSettings();
  if (!Driver) return;
  FHandle = std::move(Handle);
  FMode = *Driver;
  FHandle->ApplySettings(FMode);
  if (!UpdateDeviceCaps()) {
    FHandle.reset();
    return;
  }
  FDefPaper = FMode.dmPaperSize;
  FDefBin = FMode.dmDefaultSource;
  FDefDuplex = FMode.dmDuplex;
  FDefPaperWidth = FPaperWidth;
  FDefPaperHeight = FPaperHeight;
  FDefOrientation = FMode.dmOrientation == DMORIENT_PORTRAIT ? poPortrait : poLandscape;
  FPaper = FDefPaper;
  FOrientation = FDefOrientation;
  FPapers = FHandle->Papers();
  FBins = FHandle->Bins();
  FBin = -1;
  FDuplex = -1;
  FInitialized = true;
}

bool TfrxPrinter::UpdateDeviceCaps() {
  const TDeviceCaps Caps = FHandle ? FHandle->DeviceCaps() : TDeviceCaps{};
  FDPI = QPoint(Caps.PixelsPerInchX, Caps.PixelsPerInchY);
  if (FDPI.x() == 0 || FDPI.y() == 0) {
    MessageBox().Show(SErrorCaption, SInvalidPrinter, TMsgIcon::miError);
    return false;
  }
  FPaperHeight = PixelsToMm(Caps.PhysicalHeight, FDPI.y());
  FPaperWidth = PixelsToMm(Caps.PhysicalWidth, FDPI.x());
  FLeftMargin = PixelsToMm(Caps.PhysicalOffsetX, FDPI.x());
  FTopMargin = PixelsToMm(Caps.PhysicalOffsetY, FDPI.y());
  FRightMargin = FPaperWidth - PixelsToMm(Caps.PrintableWidth, FDPI.x()) - FLeftMargin;
  FBottomMargin = FPaperHeight - PixelsToMm(Caps.PrintableHeight, FDPI.y()) - FTopMargin;
  return true;
}

void TfrxPrinter::SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                 TPrinterOrientation AOrientation, int ABin, TfrxDuplexMode ADuplex,
                                 int ACopies) {
  if (!FHandle) return;
  FMode.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE;
  if (APaperSize == CustomPaperSize) {
    // The block describes the paper upright; a landscape page is that paper turned.
    FMode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    const bool Portrait = AOrientation == poPortrait;
    FMode.dmPaperLength = TenthsOfMm(Portrait ? APaperHeight : APaperWidth);
    FMode.dmPaperWidth = TenthsOfMm(Portrait ? APaperWidth : APaperHeight);
  } else {
    FMode.dmPaperLength = 0;
    FMode.dmPaperWidth = 0;
  }
  FMode.dmPaperSize = APaperSize;
  FMode.dmOrientation = AOrientation == poPortrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  FMode.dmCopies = ACopies;

  if (ABin == DefaultBin)
    FMode.dmDefaultSource = FBin != -1 ? FBin : FDefBin;
  else
    FMode.dmDefaultSource = ABin;

  int Duplex = DuplexCode(ADuplex, FDefDuplex);
  if (FDuplex != -1) Duplex = FDuplex;
  if (Duplex != DMDUP_SIMPLEX) FMode.dmFields |= DM_DUPLEX;
  FMode.dmDuplex = Duplex;

  FHandle->ApplySettings(FMode);
  if (UpdateDeviceCaps()) {
    FPaper = APaperSize;
    FOrientation = AOrientation;
  }
}

void TfrxPrinter::BeginDoc() {
  if (!FHandle) return;
  FPrinting = true;
  FDeliveryError.clear();
  FHandle->StartDoc(FTitle.isEmpty() ? SDefaultDocumentName : FTitle, FFileName);
}

void TfrxPrinter::BeginPage() {
  if (FHandle) FHandle->StartPage();
}

void TfrxPrinter::EndPage() {
  if (FHandle) FHandle->EndPage();
}

void TfrxPrinter::EndDoc() {
  if (!FHandle) return;
  // Whatever the device raises while the document closes does not escape;
  // a job the service refused is remembered for the print loop to report.
  std::fenv_t Saved;
  std::feholdexcept(&Saved);
  try {
    FHandle->EndDoc();
  } catch (const std::exception& Error) {
    FDeliveryError = QString::fromUtf8(Error.what());
  } catch (...) {
  }
  std::fesetenv(&Saved);
  FPrinting = false;
  FBin = -1;
  FDuplex = -1;
  // Source and duplex go back to the driver's; the paper size stays.
  FMode.dmFields |= DM_DEFAULTSOURCE | DM_DUPLEX;
  FMode.dmDefaultSource = FDefBin;
  FMode.dmDuplex = FDefDuplex;
  FHandle->ApplySettings(FMode);
}

void TfrxPrinter::Abort() {
  if (!FHandle) return;
  FHandle->AbortDoc();
  EndDoc();
}

TCanvas* TfrxPrinter::Canvas() { return FHandle ? FHandle->PageCanvas() : nullptr; }

// ---------------------------------------------------------------------------

TfrxVirtualPrinter::TfrxVirtualPrinter(const QString& AName, const QString& APort)
    : TfrxCustomPrinter(AName, APort) {}

void TfrxVirtualPrinter::Init() {
  if (FInitialized) return;
  FDPI = QPoint(600, 600);
  FDefPaper = DMPAPER_A4;
  FDefOrientation = poPortrait;
  FDefPaperWidth = 210;
  FDefPaperHeight = 297;
  FDefBin = DMBIN_AUTO;
  FDefDuplex = DMDUP_SIMPLEX;
  FPaper = FDefPaper;
  FOrientation = FDefOrientation;
  FPaperWidth = FDefPaperWidth;
  FPaperHeight = FDefPaperHeight;
  FBin = -1;
  FDuplex = -1;
  FInitialized = true;
}

void TfrxVirtualPrinter::SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                                        TPrinterOrientation AOrientation, int, TfrxDuplexMode, int) {
  QSizeF Size(APaperWidth, APaperHeight);
  if (APaperSize != CustomPaperSize) {
    const QPageSize::PageSizeId Id = QPageSize::id(APaperSize);
    if (Id != QPageSize::Custom) {
      Size = QPageSize::size(Id, QPageSize::Millimeter);
      if (AOrientation == poLandscape) Size.transpose();
    }
  }
  FPaper = APaperSize;
  FOrientation = AOrientation;
  FPaperWidth = static_cast<int>(RoundHalfEven(Size.width()));
  FPaperHeight = static_cast<int>(RoundHalfEven(Size.height()));
}

void TfrxVirtualPrinter::BeginDoc() { FPrinting = true; }
void TfrxVirtualPrinter::BeginPage() {}
void TfrxVirtualPrinter::EndPage() {}
void TfrxVirtualPrinter::EndDoc() { FPrinting = false; }
void TfrxVirtualPrinter::Abort() { EndDoc(); }
