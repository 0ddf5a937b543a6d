#pragma once

#include "platform/print_service.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

typedef struct _http_s http_t;
typedef struct cups_dest_s cups_dest_t;
typedef struct cups_option_s cups_option_t;
typedef struct cups_page_header2_s cups_page_header2_t;
typedef struct ppd_file_s ppd_file_t;

namespace guias {

// What a CUPS queue's driver says about its device, read once from the
// queue's PPD: resolutions, named paper sizes with their printable areas,
// paper sources and the defaults (the PPD's, as the queue's own options
// change them). A queue without a driver (a raw queue) has none of these.
struct PpdDriver {
  struct Paper {
    QPageSize size;
    QByteArray media;   // the driver's name for it, which CUPS understands best
    QMarginsF margins;  // the unprintable strips, in points
  };
  struct InputSlot {
    QByteArray key;
    QString name;
    BinCode code;
  };

  // Reads the PPD of Dest from the scheduler on Http; a driver without a PPD
  // when the queue has none.
  static PpdDriver fetch(http_t* http, const cups_dest_t& dest);

  bool hasPpd = false;
  std::vector<int> resolutions;  // pixels per inch
  int defaultResolution = 0;
  std::vector<Paper> papers;
  QPageSize defaultPaper;   // invalid when the driver names none
  QMarginsF customMargins;  // of a size the driver does not name, in points
  std::vector<InputSlot> inputSlots;
  InputSlot defaultInputSlot{QByteArrayLiteral("Auto"), QStringLiteral("Automatic"), BinCode::Auto};
  DeviceDuplex defaultDuplex = DeviceDuplex::Simplex;
  // The driver takes CUPS raster pages (its filter starts from application/vnd.cups-raster).
  bool takesRaster = false;
  // The formats the queue hands to the printer as they are (a filter of a
  // type to itself, with no program): what a driverless queue's PPD says.
  QByteArrayList passThrough;
  // The PPD has copies made by CUPS's own filters (cupsManualCopies), which
  // a format passed through untouched never meets: such a queue prints a
  // job's copies option once.
  bool manualCopies = false;

  // The page header the driver's raster filter expects for a job with these
  // options, as the queue's defaults and the PPD's complete them: resolution,
  // page and imageable size, colour space and depth, and the driver's own
  // fields (darkness, media type...). False when there is no PPD or it cannot
  // be interpreted.
  bool rasterHeader(cups_page_header2_t& header, int optionCount, cups_option_t* options) const;

  // The driver's own paper for Size (a standard size, or one of the same
  // dimensions); null when it names none.
  const Paper* paperFor(const QPageSize& size) const;

 private:
  std::shared_ptr<ppd_file_t> m_ppd;  // kept open for the page headers
  std::vector<std::pair<QByteArray, QByteArray>> m_queueOptions;
};

}  // namespace guias
