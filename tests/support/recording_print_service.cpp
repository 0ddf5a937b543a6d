/*
 * Each opened Device reads its printer's setup live from the service by name, and writes every
 * call, applied block and job back into the service's records. deviceCaps derives the geometry
 * from the settings last accepted. startDoc, startPage, endDoc and abortDoc move a job through
 * those records, and they throw or refuse when the setup asks for a failure.
 */
#include "tests/support/recording_print_service.h"

#include <QPageSize>
#include <cmath>
#include <utility>

namespace guias {

namespace {

// Rounds to the nearest pixel: 210 mm at 203 dpi is 210 / 25.4 * 203 = 1678.3, so 1678.
int pixels(double mm, int dpi) { return static_cast<int>(std::nearbyint(mm / 25.4 * dpi)); }

// The sheet the block describes, in millimetres, as it lies under the device.
QSizeF sheetMm(const DeviceMode& mode) {
  QSizeF size;
  // User sizes are in tenths of a millimetre, so a paperWidth of 1000 is 100 mm; any other code is
  // looked up in QPageSize as a Windows paper id.
  if (mode.paperSize == PaperCode::User)
    size = QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0);
  else
    size = QPageSize(QPageSize::id(static_cast<int>(mode.paperSize))).size(QPageSize::Millimeter);
  // Landscape swaps width and height, so A4 lies as 297 by 210 mm.
  return mode.orientation == DeviceOrientation::Landscape ? size.transposed() : size;
}

}  // namespace

// The fields print in hexadecimal, and the enumerations as their numbers.
void PrintTo(const DeviceMode& mode, std::ostream* out) {
  *out << "{fields 0x" << std::hex << mode.fields.toInt() << std::dec << ", orientation "
       << static_cast<int>(mode.orientation) << ", paper " << static_cast<int>(mode.paperSize) << ", length "
       << mode.paperLength << ", width " << mode.paperWidth << ", copies " << mode.copies << ", source "
       << static_cast<int>(mode.defaultSource) << ", duplex " << static_cast<int>(mode.duplex) << "}";
}

void PrintTo(const DeviceCaps& caps, std::ostream* out) {
  *out << "{" << caps.pixelsPerInchX << "x" << caps.pixelsPerInchY << " dpi, sheet " << caps.physicalWidth << "x"
       << caps.physicalHeight << ", offset " << caps.physicalOffsetX << "," << caps.physicalOffsetY << ", printable "
       << caps.printableWidth << "x" << caps.printableHeight << "}";
}

DeviceMode RecordingPrintService::PrinterSetup::defaultDriver() {
  DeviceMode mode;
  mode.fields = DeviceField::Orientation | DeviceField::PaperSize | DeviceField::Copies | DeviceField::DefaultSource |
                DeviceField::Duplex;
  mode.orientation = DeviceOrientation::Portrait;
  mode.paperSize = PaperCode::A4;
  mode.copies = 1;
  mode.defaultSource = BinCode::Auto;
  mode.duplex = DeviceDuplex::Simplex;
  return mode;
}

class RecordingPrintService::Device final : public PrintDevice {
 public:
  Device(RecordingPrintService& service, const QString& name)
      : m_service(service), m_name(name), m_mode(setup().driver.value_or(DeviceMode{})) {}

  std::optional<DeviceMode> driverSettings() override { return setup().driver; }
  std::vector<PrinterChoice> papers() override { return setup().papers; }
  std::vector<PrinterChoice> bins() override { return setup().bins; }

  bool applySettings(const DeviceMode& mode) override {
    // The call and the block are recorded before the refusal check, so refused blocks also appear
    // in applied(); only an accepted block changes the geometry.
    m_service.m_calls << QStringLiteral("apply");
    m_service.m_applied.push_back(mode);
    if (setup().refuseSettings) return false;
    m_mode = mode;
    return true;
  }

  DeviceCaps deviceCaps() override {
    m_service.m_calls << QStringLiteral("caps");
    const PrinterSetup& s = setup();
    DeviceCaps caps;
    caps.pixelsPerInchX = s.dpiX;
    caps.pixelsPerInchY = s.dpiY;
    // A resolution of zero or below returns only the resolutions, with the rest as a default-built
    // DeviceCaps has them.
    if (s.dpiX <= 0 || s.dpiY <= 0) return caps;
    const QSizeF sheet = sheetMm(m_mode);
    caps.physicalWidth = pixels(sheet.width(), s.dpiX);
    caps.physicalHeight = pixels(sheet.height(), s.dpiY);
    caps.physicalOffsetX = s.leftOffset;
    caps.physicalOffsetY = s.topOffset;
    // Offsets in device pixels come off the sheet: A4 portrait at 203 dpi is 1678 wide, so with
    // left and right offsets of 16 the printable width is 1646.
    caps.printableWidth = caps.physicalWidth - s.leftOffset - s.rightOffset;
    caps.printableHeight = caps.physicalHeight - s.topOffset - s.bottomOffset;
    return caps;
  }

  void startDoc(const QString& docName, const QString& fileName) override {
    m_service.m_calls << QStringLiteral("startdoc ") + docName;
    // A second startDoc while a job is open is recorded as a call but starts no job.
    if (m_job >= 0) return;
    // lastJob() reports nothing while the new job is open, and still nothing if that job is then
    // aborted.
    m_lastJob.reset();
    m_service.m_jobs.push_back({m_name, docName, fileName, {}, false, false});
    m_job = static_cast<int>(m_service.m_jobs.size()) - 1;
  }

  void startPage() override {
    m_service.m_calls << QStringLiteral("startpage");
    // The throw comes before the open-job check, so it fires even outside a document and adds no
    // page.
    if (setup().failStartPage) throw PrintServiceError(QStringLiteral("The printer is out of labels"));
    if (m_job < 0) return;
    // The caps are read without leaving a "caps" entry, so calls() holds only what the code under
    // test asked for.
    const DeviceCaps caps = deviceCapsQuietly();
    // Each page gets its own printer canvas, sized to the printable area, and keeps the settings
    // block that is in force as it starts.
    auto canvas = std::make_unique<RecordingCanvas>(caps.pixelsPerInchX, caps.pixelsPerInchY, true,
                                                    QSize(caps.printableWidth, caps.printableHeight));
    m_canvas = canvas.get();
    job().pages.push_back({std::move(canvas), m_mode});
  }

  void endPage() override {
    m_service.m_calls << QStringLiteral("endpage");
    // The page's canvas stays in the job; only the device's pointer is dropped, so pageCanvas()
    // gives null between pages.
    m_canvas = nullptr;
  }

  void endDoc() override {
    m_service.m_calls << QStringLiteral("enddoc");
    m_canvas = nullptr;
    if (m_job < 0) return;
    job().ended = true;
    // The job number is its index plus one. With failEndDoc the job still counts as ended and the
    // device is free for a new document, but lastJob() stays empty.
    const SubmittedJob sent{m_name, m_job + 1, static_cast<int>(job().pages.size()), {}};
    m_job = -1;
    if (setup().failEndDoc) throw PrintServiceError(QStringLiteral("The printer went away"));
    m_lastJob = sent;
  }

  void abortDoc() override {
    m_service.m_calls << QStringLiteral("abortdoc");
    m_canvas = nullptr;
    if (m_job < 0) return;
    // An aborted job keeps its pages and is only marked, so jobs() still lists it while
    // printedJobs() leaves it out.
    job().aborted = true;
    m_job = -1;
  }

  Canvas* pageCanvas() override { return m_canvas; }
  std::optional<SubmittedJob> lastJob() const override { return m_lastJob; }

 private:
  PrinterSetup& setup() { return m_service.printer(m_name); }
  // An index stays valid when jobs pushed by other devices make the vector reallocate, as a
  // reference would not.
  Job& job() { return m_service.m_jobs[static_cast<size_t>(m_job)]; }
  DeviceCaps deviceCapsQuietly() {
    const DeviceCaps caps = deviceCaps();
    m_service.m_calls.removeLast();
    return caps;
  }

  RecordingPrintService& m_service;
  QString m_name;
  DeviceMode m_mode;
  int m_job = -1;
  RecordingCanvas* m_canvas = nullptr;
  std::optional<SubmittedJob> m_lastJob;
};

RecordingPrintService::RecordingPrintService(const QStringList& printers, const QString& fallback)
    : m_default(fallback) {
  // The listed printers keep their order in printerNames(), and each gets a default setup.
  for (const QString& name : printers) addPrinter(name);
}

RecordingPrintService::PrinterSetup& RecordingPrintService::addPrinter(const QString& name) {
  m_names << name;
  // Adding a name twice lists it twice but keeps a single setup, which is returned unchanged.
  return m_setups[name];
}

std::unique_ptr<PrintDevice> RecordingPrintService::openPrinter(const QString& name) {
  m_calls << QStringLiteral("open ") + name;
  const auto found = m_setups.find(name);
  // The open call is recorded first; an unknown printer, or one whose setup says it does not open,
  // then yields null.
  if (found == m_setups.end() || !found->second.opens) return nullptr;
  return std::make_unique<Device>(*this, name);
}

std::vector<const RecordingPrintService::Job*> RecordingPrintService::printedJobs() const {
  std::vector<const Job*> result;
  for (const Job& job : m_jobs)
    if (job.ended && !job.aborted) result.push_back(&job);
  return result;
}

void RecordingPrintService::clearRecords() {
  // Printers, their setups and the default printer stay; only the records are cleared.
  m_calls.clear();
  m_applied.clear();
  m_jobs.clear();
}

}  // namespace guias
