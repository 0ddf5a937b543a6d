#pragma once

#include <QtGlobal>

namespace guias {

// The pixels all pictures of one layout document may take together, decoded
// or drawn: each source once, however many objects show it, and each picture
// kept for an object. Taken before the pixels are made.
class PictureBudget {
 public:
  // 128 MB at 4 bytes a pixel: room for one picture of the largest size and
  // what the objects showing it keep of it.
  static constexpr qint64 maxPixels = 32000000;

  // Takes Pixels; false, taking nothing, when fewer are left.
  bool take(qint64 pixels) {
    if (pixels < 0 || pixels > m_left) return false;
    m_left -= pixels;
    return true;
  }
  qint64 left() const { return m_left; }

 private:
  qint64 m_left = maxPixels;
};

}  // namespace guias
