#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace guias {

// The graphics a ZPL job stores with ~DG (name,total bytes,bytes per row,data),
// decoded into images, in the order they come: black dots black, the rest
// white. The data is ZPL's hexadecimal, one bit a dot, with its compression:
// G to Y repeat the next digit 1 to 19 times and g to z 20 to 400 times (added
// together when both are given), ',' fills the rest of the row with white,
// '!' with black, and ':' repeats the row above. Empty when the job holds
// none; a graphic whose data runs short keeps white rows at its foot.
std::vector<QImage> zplGraphics(const QByteArray& job);

}  // namespace guias
