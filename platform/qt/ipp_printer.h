#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QSizeF>
#include <optional>
#include <vector>

typedef struct _http_s http_t;
typedef struct cups_dest_s cups_dest_t;

namespace guias {

// What a CUPS destination says of its printer over IPP: the dots it prints
// at, the pixel formats it takes, its media and copies. This is all a
// driverless queue (IPP Everywhere, a printer application) or a CUPS without
// PPDs has to tell; a driver queue says the same, derived from its PPD.
struct IppPrinter {
  // The pixel formats a page can reach the printer in, best first.
  enum class PixelFormat { None, PwgRaster, AppleRaster };

  // Asks the scheduler on Http for Dest's attributes; an empty answer when
  // it gives none. PassThrough: the formats the queue hands to the printer
  // untouched (its PPD's filters of a type to itself); none when the queue
  // has no PPD, in which case the formats it lists count.
  static IppPrinter fetch(http_t* http, cups_dest_t& dest, const std::optional<QByteArrayList>& passThrough);

  std::vector<int> resolutions;  // pixels per inch, of the pixel formats where there are some
  int defaultResolution = 0;     // 0: the printer names none
  PixelFormat pixelFormat = PixelFormat::None;
  bool black1 = false;    // a PWG raster page may be one bit a pixel
  QSizeF defaultMediaMm;  // the media loaded or the default; empty when none is named
  int maxCopies = 1;      // more than 1: the printer makes the copies itself
  bool faceUp = false;    // the default output bin stacks pages face up

  // The document format and raster stream of the pixel format; null for None.
  const char* documentFormat() const;
};

}  // namespace guias
