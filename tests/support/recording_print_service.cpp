#include "tests/support/recording_print_service.h"

#include <QPageSize>
#include <cmath>
#include <utility>

namespace {

int Pixels(double Mm, int Dpi) { return static_cast<int>(std::nearbyint(Mm / 25.4 * Dpi)); }

// The sheet the block describes, in millimetres, as it lies under the device.
QSizeF SheetMm(const TDeviceMode& Mode) {
  QSizeF Size;
  if (Mode.dmPaperSize == DMPAPER_USER)
    Size = QSizeF(Mode.dmPaperWidth / 10.0, Mode.dmPaperLength / 10.0);
  else
    Size = QPageSize(QPageSize::id(Mode.dmPaperSize)).size(QPageSize::Millimeter);
  return Mode.dmOrientation == DMORIENT_LANDSCAPE ? Size.transposed() : Size;
}

}  // namespace

void PrintTo(const TDeviceMode& Mode, std::ostream* Out) {
  *Out << "{fields 0x" << std::hex << Mode.dmFields << std::dec << ", orientation " << Mode.dmOrientation
       << ", paper " << Mode.dmPaperSize << ", length " << Mode.dmPaperLength << ", width " << Mode.dmPaperWidth
       << ", copies " << Mode.dmCopies << ", source " << Mode.dmDefaultSource << ", duplex " << Mode.dmDuplex << "}";
}

void PrintTo(const TDeviceCaps& Caps, std::ostream* Out) {
  *Out << "{" << Caps.PixelsPerInchX << "x" << Caps.PixelsPerInchY << " dpi, sheet " << Caps.PhysicalWidth << "x"
       << Caps.PhysicalHeight << ", offset " << Caps.PhysicalOffsetX << "," << Caps.PhysicalOffsetY << ", printable "
       << Caps.PrintableWidth << "x" << Caps.PrintableHeight << "}";
}

TDeviceMode TRecordingPrintService::TPrinterSetup::DefaultDriver() {
  TDeviceMode Mode;
  Mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX;
  Mode.dmOrientation = DMORIENT_PORTRAIT;
  Mode.dmPaperSize = DMPAPER_A4;
  Mode.dmCopies = 1;
  Mode.dmDefaultSource = DMBIN_AUTO;
  Mode.dmDuplex = DMDUP_SIMPLEX;
  return Mode;
}

class TRecordingPrintService::TDevice final : public TPrintDevice {
public:
  TDevice(TRecordingPrintService& Service, const QString& Name)
      : FService(Service), FName(Name), FMode(Setup().Driver.value_or(TDeviceMode{})) {}

  std::optional<TDeviceMode> DriverSettings() override { return Setup().Driver; }
  std::vector<TPrinterChoice> Papers() override { return Setup().Papers; }
  std::vector<TPrinterChoice> Bins() override { return Setup().Bins; }

  bool ApplySettings(const TDeviceMode& Mode) override {
    FService.FCalls << QStringLiteral("apply");
    FService.FApplied.push_back(Mode);
    if (Setup().RefuseSettings) return false;
    FMode = Mode;
    return true;
  }

  TDeviceCaps DeviceCaps() override {
    FService.FCalls << QStringLiteral("caps");
    const TPrinterSetup& S = Setup();
    TDeviceCaps Caps;
    Caps.PixelsPerInchX = S.DpiX;
    Caps.PixelsPerInchY = S.DpiY;
    if (S.DpiX <= 0 || S.DpiY <= 0) return Caps;
    const QSizeF Sheet = SheetMm(FMode);
    Caps.PhysicalWidth = Pixels(Sheet.width(), S.DpiX);
    Caps.PhysicalHeight = Pixels(Sheet.height(), S.DpiY);
    Caps.PhysicalOffsetX = S.LeftOffset;
    Caps.PhysicalOffsetY = S.TopOffset;
    Caps.PrintableWidth = Caps.PhysicalWidth - S.LeftOffset - S.RightOffset;
    Caps.PrintableHeight = Caps.PhysicalHeight - S.TopOffset - S.BottomOffset;
    return Caps;
  }

  void StartDoc(const QString& DocName, const QString& FileName) override {
    FService.FCalls << QStringLiteral("startdoc ") + DocName;
    if (FJob >= 0) return;
    FService.FJobs.push_back({FName, DocName, FileName, {}, false, false});
    FJob = static_cast<int>(FService.FJobs.size()) - 1;
  }

  void StartPage() override {
    FService.FCalls << QStringLiteral("startpage");
    if (Setup().FailStartPage) throw EPrintServiceError(QStringLiteral("The printer is out of labels"));
    if (FJob < 0) return;
    const TDeviceCaps Caps = DeviceCapsQuietly();
    auto Canvas = std::make_unique<TRecordingCanvas>(Caps.PixelsPerInchX, Caps.PixelsPerInchY, true,
                                                     QSize(Caps.PrintableWidth, Caps.PrintableHeight));
    FCanvas = Canvas.get();
    Job().Pages.push_back({std::move(Canvas), FMode});
  }

  void EndPage() override {
    FService.FCalls << QStringLiteral("endpage");
    FCanvas = nullptr;
  }

  void EndDoc() override {
    FService.FCalls << QStringLiteral("enddoc");
    FCanvas = nullptr;
    if (FJob < 0) return;
    Job().Ended = true;
    FJob = -1;
    if (Setup().FailEndDoc) throw EPrintServiceError(QStringLiteral("The printer went away"));
  }

  void AbortDoc() override {
    FService.FCalls << QStringLiteral("abortdoc");
    FCanvas = nullptr;
    if (FJob < 0) return;
    Job().Aborted = true;
    FJob = -1;
  }

  TCanvas* PageCanvas() override { return FCanvas; }

private:
  TPrinterSetup& Setup() { return FService.Printer(FName); }
  TJob& Job() { return FService.FJobs[static_cast<size_t>(FJob)]; }
  TDeviceCaps DeviceCapsQuietly() {
    const TDeviceCaps Caps = DeviceCaps();
    FService.FCalls.removeLast();
    return Caps;
  }

  TRecordingPrintService& FService;
  QString FName;
  TDeviceMode FMode;
  int FJob = -1;
  TRecordingCanvas* FCanvas = nullptr;
};

TRecordingPrintService::TRecordingPrintService(const QStringList& Printers, const QString& Default)
    : FDefault(Default) {
  for (const QString& Name : Printers) AddPrinter(Name);
}

TRecordingPrintService::TPrinterSetup& TRecordingPrintService::AddPrinter(const QString& Name) {
  FNames << Name;
  return FSetups[Name];
}

std::unique_ptr<TPrintDevice> TRecordingPrintService::OpenPrinter(const QString& Name) {
  FCalls << QStringLiteral("open ") + Name;
  const auto Found = FSetups.find(Name);
  if (Found == FSetups.end() || !Found->second.Opens) return nullptr;
  return std::make_unique<TDevice>(*this, Name);
}

std::vector<const TRecordingPrintService::TJob*> TRecordingPrintService::PrintedJobs() const {
  std::vector<const TJob*> Result;
  for (const TJob& Job : FJobs)
    if (Job.Ended && !Job.Aborted) Result.push_back(&Job);
  return Result;
}

void TRecordingPrintService::ClearRecords() {
  FCalls.clear();
  FApplied.clear();
  FJobs.clear();
}
