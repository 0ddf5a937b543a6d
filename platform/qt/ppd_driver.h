#pragma once

#include "platform/print_service.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <vector>

typedef struct _http_s http_t;
typedef struct cups_dest_s cups_dest_t;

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

  // The driver's own paper for Size (a standard size, or one of the same
  // dimensions); null when it names none.
  const Paper* paperFor(const QPageSize& size) const;
};

}  // namespace guias
