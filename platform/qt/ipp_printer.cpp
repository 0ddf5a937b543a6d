/*
 * Reads a CUPS destination's IPP attributes into an IppPrinter. fetch copies the destination info
 * once and wraps it in DestAttributes. It then fills the printer in order: readPixelFormat picks
 * PWG raster before Apple raster and sets that format's resolutions, and readResolution picks a
 * default among them. The media, copy limit and output bin follow. readResolution must come after
 * readPixelFormat, since it falls back to the plain printer-resolution list only when no pixel
 * format gave resolutions.
 */
#include "platform/qt/ipp_printer.h"

#include <cups/cups.h>
#include <algorithm>

namespace guias {

namespace {

constexpr const char* pwgRasterFormat = "image/pwg-raster";
constexpr const char* appleRasterFormat = "image/urf";

// Looks an attribute up among the destination's "NAME-supported" and "NAME-default".
class DestAttributes {
 public:
  // Holds a reference to Dest, which must outlive it; the libcups lookups take it as a non-const
  // pointer.
  DestAttributes(http_t* http, cups_dest_t& dest, cups_dinfo_t* info) : m_http(http), m_dest(dest), m_info(info) {}

  ipp_attribute_t* supported(const char* name) const { return cupsFindDestSupported(m_http, &m_dest, m_info, name); }
  ipp_attribute_t* defaulted(const char* name) const { return cupsFindDestDefault(m_http, &m_dest, m_info, name); }
  ipp_attribute_t* ready(const char* name) const { return cupsFindDestReady(m_http, &m_dest, m_info, name); }

 private:
  http_t* m_http;
  cups_dest_t& m_dest;
  cups_dinfo_t* m_info;
};

// A missing attribute counts as not holding Value.
bool holds(ipp_attribute_t* attribute, const char* value) { return attribute && ippContainsString(attribute, value); }

// The across resolution of each value of Attribute, in pixels per inch.
std::vector<int> resolutionsOf(ipp_attribute_t* attribute) {
  std::vector<int> result;
  if (!attribute || ippGetValueTag(attribute) != IPP_TAG_RESOLUTION) return result;
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    int down = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    int across = ippGetResolution(attribute, i, &down, &units);
    // Dots per centimetre become dots per inch, rounded: 118 per cm gives 299.72, so 300.
    if (units == IPP_RES_PER_CM) across = qRound(across * 2.54);
    // Zero and repeated across values are dropped: 300x300 and 300x600 give a single 300.
    if (across > 0 && std::find(result.begin(), result.end(), across) == result.end()) result.push_back(across);
  }
  return result;
}

// The "RSnnn[-mmm]" resolutions of urf-supported.
std::vector<int> appleResolutionsOf(ipp_attribute_t* attribute) {
  std::vector<int> result;
  if (!attribute) return result;
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    const QByteArray value(ippGetString(attribute, i, nullptr));
    // Entries other than the resolution one, such as W8, are skipped; RS300-600 gives 300 and 600.
    if (!value.startsWith("RS")) continue;
    for (const QByteArray& dpi : value.mid(2).split('-'))
      if (const int number = dpi.toInt(); number > 0) result.push_back(number);
  }
  return result;
}

// The media-size of a media-col, in millimetres; empty when it has none.
QSizeF mediaSizeOf(ipp_t* collection) {
  if (!collection) return {};
  ipp_attribute_t* size = ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION);
  ipp_t* dimensions = size ? ippGetCollection(size, 0) : nullptr;
  if (!dimensions) return {};
  ipp_attribute_t* x = ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER);
  ipp_attribute_t* y = ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER);
  if (!x || !y) return {};
  // Dimensions come in hundredths of a millimetre, so 21000 by 29700 gives 210 by 297.
  return QSizeF(ippGetInteger(x, 0) / 100.0, ippGetInteger(y, 0) / 100.0);
}

QSizeF defaultMedia(const DestAttributes& attributes) {
  // The media ready in the printer wins over the configured default; the first with both sides
  // positive is taken.
  for (ipp_attribute_t* media : {attributes.ready("media-col"), attributes.defaulted("media-col")}) {
    if (!media || ippGetValueTag(media) != IPP_TAG_BEGIN_COLLECTION) continue;
    const QSizeF size = mediaSizeOf(ippGetCollection(media, 0));
    if (size.width() > 0 && size.height() > 0) return size;
  }
  return {};
}

// Whether the queue takes Format as it is: a pass-through of its PPD, or
// without one, a format the printer lists.
bool takesAsIs(const DestAttributes& attributes, const std::optional<QByteArrayList>& passThrough, const char* format) {
  // With a PPD, its pass-through list alone decides, even when the printer itself lists the
  // format.
  if (passThrough) return passThrough->contains(format);
  return holds(attributes.supported("document-format"), format);
}

void readPixelFormat(const DestAttributes& attributes, const std::optional<QByteArrayList>& passThrough,
                     IppPrinter& printer) {
  ipp_attribute_t* types = attributes.supported("pwg-raster-document-type");
  const bool pwgTypes = holds(types, "black_1") || holds(types, "sgray_8");
  const std::vector<int> pwgResolutions = resolutionsOf(attributes.supported("pwg-raster-document-resolution"));
  // PWG raster is kept only with a usable page type, resolutions and acceptance together;
  // otherwise Apple raster is tried, and failing both the format stays None.
  if (pwgTypes && !pwgResolutions.empty() && takesAsIs(attributes, passThrough, pwgRasterFormat)) {
    printer.pixelFormat = IppPrinter::PixelFormat::PwgRaster;
    printer.black1 = holds(types, "black_1");
    printer.resolutions = pwgResolutions;
    return;
  }
  // Apple raster pages go as eight-bit grey ("W8").
  ipp_attribute_t* apple = attributes.supported("urf");
  const std::vector<int> appleResolutions = appleResolutionsOf(apple);
  if (holds(apple, "W8") && !appleResolutions.empty() && takesAsIs(attributes, passThrough, appleRasterFormat)) {
    printer.pixelFormat = IppPrinter::PixelFormat::AppleRaster;
    printer.resolutions = appleResolutions;
  }
}

// The printer's default resolution, when the pixel format can be sent at it.
void readResolution(const DestAttributes& attributes, IppPrinter& printer) {
  const std::vector<int> defaults = resolutionsOf(attributes.defaulted("printer-resolution"));
  const std::vector<int> supported = resolutionsOf(attributes.supported("printer-resolution"));
  // With no pixel format, no resolutions were read, so the printer's general list stands in.
  if (printer.resolutions.empty()) printer.resolutions = supported;
  // The first default the list contains wins; a default the pixel format cannot be sent at is
  // passed over.
  for (const int dpi : defaults)
    if (std::find(printer.resolutions.begin(), printer.resolutions.end(), dpi) != printer.resolutions.end()) {
      printer.defaultResolution = dpi;
      return;
    }
  // Failing that, the lowest is taken: from 300 and 600, 300.
  if (!printer.resolutions.empty())
    printer.defaultResolution = *std::min_element(printer.resolutions.begin(), printer.resolutions.end());
}

}  // namespace

IppPrinter IppPrinter::fetch(http_t* http, cups_dest_t& dest, const std::optional<QByteArrayList>& passThrough) {
  IppPrinter printer;
  cups_dinfo_t* info = cupsCopyDestInfo(http, &dest);
  // Without destination info, every field keeps its initial value, the empty answer.
  if (!info) return printer;
  const DestAttributes attributes(http, dest, info);
  readPixelFormat(attributes, passThrough, printer);
  readResolution(attributes, printer);
  printer.defaultMediaMm = defaultMedia(attributes);
  if (ipp_attribute_t* copies = attributes.supported("copies"); copies && ippGetValueTag(copies) == IPP_TAG_RANGE) {
    int upper = 1;
    // Only the upper end is kept; the lower end that ippGetRange returns is unused.
    ippGetRange(copies, 0, &upper);
    printer.maxCopies = std::max(1, upper);
  }
  printer.faceUp = holds(attributes.defaulted("output-bin"), "face-up");
  cupsFreeDestInfo(info);
  return printer;
}

const char* IppPrinter::documentFormat() const {
  switch (pixelFormat) {
    case PixelFormat::PwgRaster:
      return pwgRasterFormat;
    case PixelFormat::AppleRaster:
      return appleRasterFormat;
    case PixelFormat::None:
      break;
  }
  return nullptr;
}

}  // namespace guias
