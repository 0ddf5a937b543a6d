#include "platform/qt/ppd_driver.h"

#include <cups/cups.h>
#include <unistd.h>
#include <QSize>

// A PPD is where a CUPS 2 queue keeps what its driver knows of the device, to
// the exact point of each printable area; libcups marks the PPD interfaces
// deprecated in favour of IPP attributes, which the scheduler derives from
// the same PPD with margins rounded to hundredths of a millimetre. They are
// public and stay in libcups 2; this file is the only one that uses them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <cups/raster.h>

namespace guias {

namespace {

// "300dpi" and "300x600dpi" are 300 pixels per inch across.
int parseResolution(const char* value) {
  QByteArray text(value ? value : "");
  text = text.split('x').at(0);
  if (text.endsWith("dpi")) text.chop(3);
  return text.toInt();
}

// The standard size a PPD size keyword names ("A4", "Env10"); a turned sheet
// ("A5Rotated", "A4.Transverse") is the same size.
QPageSize::PageSizeId standardSizeOf(QByteArray key) {
  if (key.endsWith("Rotated"))
    key.chop(7);
  else if (key.endsWith(".Transverse"))
    key.chop(11);
  for (int i = 0; i <= static_cast<int>(QPageSize::LastPageSize); ++i) {
    const auto id = static_cast<QPageSize::PageSizeId>(i);
    if (id != QPageSize::Custom && QPageSize::key(id).toUtf8() == key) return id;
  }
  return QPageSize::Custom;
}

// A size the driver names: the standard size of that keyword, else of those
// dimensions give or take a point, else a size of its own; under the driver's name for it.
QPageSize pageSizeOf(const QByteArray& key, const QSize& points, const QString& name) {
  QPageSize::PageSizeId id = standardSizeOf(key);
  if (id == QPageSize::Custom) id = QPageSize::id(points, QPageSize::FuzzyMatch);
  if (id == QPageSize::Custom) return QPageSize(points, name, QPageSize::ExactMatch);
  if (name.isEmpty()) return QPageSize(id);
  const QPageSize named(QPageSize::sizePoints(id), name, QPageSize::ExactMatch);
  return named.id() == id ? named : QPageSize(id);
}

// The paper source numbers of the PPD's standard InputSlot keywords; a slot
// of the driver's own naming has none (0).
BinCode binCodeOf(const QByteArray& key) {
  static const struct {
    const char* key;
    int code;
  } standard[] = {
      {"Upper", 1},           {"OnlyOne", 1},        {"Lower", 2},     {"Middle", 3},      {"Manual", 4},
      {"Envelope", 5},        {"EnvelopeManual", 6}, {"Auto", 7},      {"Tractor", 8},     {"AnySmallFormat", 9},
      {"AnyLargeFormat", 10}, {"LargeCapacity", 11}, {"Cassette", 14}, {"FormSource", 15},
  };
  for (const auto& slot : standard)
    if (key == slot.key) return BinCode{slot.code};
  return BinCode{0};
}

PpdDriver::InputSlot inputSlotOf(const ppd_choice_t& choice) {
  const QByteArray key(choice.choice);
  return {key, QString::fromUtf8(choice.text), binCodeOf(key)};
}

DeviceDuplex duplexOf(const char* choice) {
  const QByteArray key(choice ? choice : "");
  if (key == "DuplexNoTumble") return DeviceDuplex::Vertical;
  if (key == "DuplexTumble") return DeviceDuplex::Horizontal;
  return DeviceDuplex::Simplex;
}

void readResolutions(ppd_file_t* ppd, PpdDriver& driver) {
  for (const char* name : {"Resolution", "HPPrintQuality"}) {
    ppd_option_t* option = ppdFindOption(ppd, name);
    if (!option) continue;
    for (int i = 0; i < option->num_choices; ++i)
      if (const int dpi = parseResolution(option->choices[i].choice); dpi > 0) driver.resolutions.push_back(dpi);
    if (driver.resolutions.empty()) continue;
    driver.defaultResolution = parseResolution(option->defchoice);
    if (driver.defaultResolution <= 0) driver.defaultResolution = driver.resolutions.front();
    return;
  }
  // A PPD without a choice of resolution may still name the one it prints at.
  if (const ppd_attr_t* fixed = ppdFindAttr(ppd, "DefaultResolution", nullptr))
    if (const int dpi = parseResolution(fixed->value); dpi > 0) {
      driver.resolutions.push_back(dpi);
      driver.defaultResolution = dpi;
    }
}

void readPapers(ppd_file_t* ppd, PpdDriver& driver) {
  driver.customMargins =
      QMarginsF(ppd->custom_margins[0], ppd->custom_margins[3], ppd->custom_margins[2], ppd->custom_margins[1]);
  if (ppd_option_t* option = ppdFindOption(ppd, "PageSize")) {
    for (int i = 0; i < option->num_choices; ++i) {
      const ppd_size_t* size = ppdPageSize(ppd, option->choices[i].choice);
      if (!size) continue;
      const QSize points(qRound(size->width), qRound(size->length));
      if (points.isEmpty()) continue;
      // The imageable area is given from the sheet's lower left corner, as PostScript counts.
      const QMarginsF margins(size->left, size->length - size->top, size->width - size->right, size->bottom);
      driver.papers.push_back(
          {pageSizeOf(size->name, points, QString::fromUtf8(option->choices[i].text)), size->name, margins});
    }
  }
  if (const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, "PageSize"))
    if (const ppd_size_t* size = ppdPageSize(ppd, marked->choice))
      driver.defaultPaper =
          pageSizeOf(size->name, QSize(qRound(size->width), qRound(size->length)), QString::fromUtf8(marked->text));
}

void readInputSlots(ppd_file_t* ppd, PpdDriver& driver) {
  ppd_option_t* option = ppdFindOption(ppd, "InputSlot");
  if (!option) return;
  for (int i = 0; i < option->num_choices; ++i) driver.inputSlots.push_back(inputSlotOf(option->choices[i]));
  if (const ppd_choice_t* fallback = ppdFindChoice(option, option->defchoice))
    driver.defaultInputSlot = inputSlotOf(*fallback);
}

// Whether one of the PPD's filters (cupsFilter: "type cost program",
// cupsFilter2: "type destination cost program") starts from CUPS raster.
bool startsFromRaster(ppd_file_t* ppd) {
  const auto fromRaster = [](const char* filter) {
    return filter && QByteArray(filter).startsWith("application/vnd.cups-raster ");
  };
  for (ppd_attr_t* filter = ppdFindAttr(ppd, "cupsFilter2", nullptr); filter;
       filter = ppdFindNextAttr(ppd, "cupsFilter2", nullptr))
    if (fromRaster(filter->value)) return true;
  for (int i = 0; i < ppd->num_filters; ++i)
    if (fromRaster(ppd->filters[i])) return true;
  return false;
}

// The cupsFilter2 lines "type type cost -": formats passed to the printer untouched.
QByteArrayList passedThrough(ppd_file_t* ppd) {
  QByteArrayList formats;
  for (ppd_attr_t* filter = ppdFindAttr(ppd, "cupsFilter2", nullptr); filter;
       filter = ppdFindNextAttr(ppd, "cupsFilter2", nullptr)) {
    const QByteArrayList fields = QByteArray(filter->value ? filter->value : "").simplified().split(' ');
    if (fields.size() == 4 && fields[0] == fields[1] && fields[3] == "-") formats << fields[0];
  }
  return formats;
}

}  // namespace

PpdDriver PpdDriver::fetch(http_t* http, const cups_dest_t& dest) {
  PpdDriver driver;
  char path[1024] = "";
  time_t modified = 0;
  if (cupsGetPPD3(http, dest.name, &modified, path, sizeof path) != HTTP_STATUS_OK) return driver;
  ppd_file_t* ppd = ppdOpenFile(path);
  ::unlink(path);
  if (!ppd) return driver;
  driver.m_ppd.reset(ppd, ppdClose);
  for (int i = 0; i < dest.num_options; ++i)
    driver.m_queueOptions.emplace_back(dest.options[i].name, dest.options[i].value);
  ppdMarkDefaults(ppd);
  cupsMarkOptions(ppd, dest.num_options, dest.options);
  ppdLocalize(ppd);
  driver.hasPpd = true;
  readResolutions(ppd, driver);
  readPapers(ppd, driver);
  readInputSlots(ppd, driver);
  if (const ppd_choice_t* duplex = ppdFindMarkedChoice(ppd, "Duplex")) driver.defaultDuplex = duplexOf(duplex->choice);
  driver.takesRaster = startsFromRaster(ppd);
  driver.passThrough = passedThrough(ppd);
  driver.manualCopies = ppd->manual_copies != 0;
  return driver;
}

bool PpdDriver::rasterHeader(cups_page_header2_t& header, int optionCount, cups_option_t* options) const {
  if (!m_ppd) return false;
  ppd_file_t* ppd = m_ppd.get();
  ppdMarkDefaults(ppd);
  int queueCount = 0;
  cups_option_t* queueOptions = nullptr;
  for (const auto& [name, value] : m_queueOptions)
    queueCount = cupsAddOption(name.constData(), value.constData(), queueCount, &queueOptions);
  cupsMarkOptions(ppd, queueCount, queueOptions);
  cupsFreeOptions(queueCount, queueOptions);
  cupsMarkOptions(ppd, optionCount, options);
  header = {};
  return cupsRasterInterpretPPD(&header, ppd, optionCount, options, nullptr) == 0;
}

const PpdDriver::Paper* PpdDriver::paperFor(const QPageSize& size) const {
  if (!size.isValid()) return nullptr;
  if (size.id() != QPageSize::Custom) {
    for (const Paper& paper : papers)
      if (paper.size.id() == size.id() && paper.size.name() == size.name()) return &paper;
    for (const Paper& paper : papers)
      if (paper.size.id() == size.id()) return &paper;
  }
  for (const Paper& paper : papers)
    if (paper.size.sizePoints() == size.sizePoints()) return &paper;
  return nullptr;
}

}  // namespace guias

#pragma GCC diagnostic pop
