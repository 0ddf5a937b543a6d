#pragma once

#include "labels/template/page.h"
#include "platform/print_service.h"

#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class TCanvas;

// A printer as the print loop sees it: its name, the device geometry read
// back in whole millimetres, the settings of the page last set, and jobs of
// pages drawn on its canvas.
class TfrxCustomPrinter {
public:
  TfrxCustomPrinter(const QString& AName, const QString& APort);
  virtual ~TfrxCustomPrinter() = default;
  TfrxCustomPrinter(const TfrxCustomPrinter&) = delete;
  TfrxCustomPrinter& operator=(const TfrxCustomPrinter&) = delete;

  // Opens the printer and reads the driver's defaults and the device geometry;
  // once per printer object: a printer that failed is not tried again.
  virtual void Init() = 0;
  virtual void Abort() = 0;
  virtual void BeginDoc() = 0;
  virtual void BeginPage() = 0;
  virtual void EndDoc() = 0;
  virtual void EndPage() = 0;
  // Sends a page's settings: paper size code, width and height in millimetres,
  // orientation, paper source, duplex mode and the driver's copy count.
  virtual void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                              TPrinterOrientation AOrientation, int ABin, TfrxDuplexMode ADuplex,
                              int ACopies) = 0;

  // The canvas of the page being printed; null outside a page.
  virtual TCanvas* Canvas() { return nullptr; }

  const QString& Name() const { return FName; }
  const QString& Port() const { return FPort; }
  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& Value) { FTitle = Value; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }

  QPoint DPI() const { return FDPI; }
  int PaperWidth() const { return FPaperWidth; }
  int PaperHeight() const { return FPaperHeight; }
  int LeftMargin() const { return FLeftMargin; }
  int TopMargin() const { return FTopMargin; }
  int RightMargin() const { return FRightMargin; }
  int BottomMargin() const { return FBottomMargin; }
  int Paper() const { return FPaper; }
  TPrinterOrientation Orientation() const { return FOrientation; }

  // Paper source and duplex mode chosen by hand (a print dialog's), −1 for none.
  int Bin() const { return FBin; }
  void SetBin(int Value) { FBin = Value; }
  int Duplex() const { return FDuplex; }
  void SetDuplex(int Value) { FDuplex = Value; }

  int DefPaper() const { return FDefPaper; }
  int DefBin() const { return FDefBin; }
  int DefDuplex() const { return FDefDuplex; }
  TPrinterOrientation DefOrientation() const { return FDefOrientation; }
  int DefPaperWidth() const { return FDefPaperWidth; }
  int DefPaperHeight() const { return FDefPaperHeight; }
  const std::vector<TPrinterChoice>& Papers() const { return FPapers; }
  const std::vector<TPrinterChoice>& Bins() const { return FBins; }

  bool Initialized() const { return FInitialized; }
  bool Printing() const { return FPrinting; }
  // Why the print service did not take the last job ended; empty when it did.
  const QString& DeliveryError() const { return FDeliveryError; }

protected:
  QString FName;
  QString FPort;
  QString FTitle;
  QString FFileName;
  QPoint FDPI;
  int FPaperWidth = 0;
  int FPaperHeight = 0;
  int FLeftMargin = 0;
  int FTopMargin = 0;
  int FRightMargin = 0;
  int FBottomMargin = 0;
  int FPaper = 0;
  TPrinterOrientation FOrientation = poPortrait;
  int FBin = -1;
  int FDuplex = -1;
  int FDefPaper = 0;
  int FDefBin = 0;
  int FDefDuplex = 0;
  TPrinterOrientation FDefOrientation = poPortrait;
  int FDefPaperWidth = 0;
  int FDefPaperHeight = 0;
  std::vector<TPrinterChoice> FPapers;
  std::vector<TPrinterChoice> FBins;
  bool FInitialized = false;
  bool FInitTried = false;
  bool FPrinting = false;
  QString FDeliveryError;
};

// An installed printer, reached through the print service. Its driver's
// settings block lives as long as the object and is changed in place.
class TfrxPrinter final : public TfrxCustomPrinter {
public:
  TfrxPrinter(TPrintService& Service, const QString& AName, const QString& APort);

  void Init() override;
  void Abort() override;
  void BeginDoc() override;
  void BeginPage() override;
  void EndDoc() override;
  void EndPage() override;
  void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                      TPrinterOrientation AOrientation, int ABin, TfrxDuplexMode ADuplex,
                      int ACopies) override;
  TCanvas* Canvas() override;

  // Reads resolution, paper size and margins from the device; shows "Printer
  // selected is not valid" and answers false when the resolution is 0.
  bool UpdateDeviceCaps();
  // The driver's settings block as last written.
  const TDeviceMode& Mode() const { return FMode; }

private:
  TPrintService& FService;
  std::unique_ptr<TPrintDevice> FHandle;
  TDeviceMode FMode;
};

// Stands in for printers when none is installed: 600 × 600 dpi, A4 portrait,
// always initialised, and it prints nothing.
class TfrxVirtualPrinter final : public TfrxCustomPrinter {
public:
  TfrxVirtualPrinter(const QString& AName, const QString& APort);

  void Init() override;
  void Abort() override;
  void BeginDoc() override;
  void BeginPage() override;
  void EndDoc() override;
  void EndPage() override;
  void SetPrintParams(int APaperSize, double APaperWidth, double APaperHeight,
                      TPrinterOrientation AOrientation, int ABin, TfrxDuplexMode ADuplex,
                      int ACopies) override;
};
