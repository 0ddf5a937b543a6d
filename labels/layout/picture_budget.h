#pragma once

#include <QtGlobal>

namespace guias {

// The pixels all pictures of one layout document may take together, decoded
// or drawn: each source once, however many objects show it, and each picture
// kept for an object. And the work of making the pictures: the pixels a
// picture is cut or shrunk from, and the elements of an SVG each time it is
// drawn. Taken before the pixels are made.
class PictureBudget {
 public:
  // 128 MB at 4 bytes a pixel: room for one picture of the largest size and
  // what the objects showing it keep of it.
  static constexpr qint64 maxPixels = 32000000;
  // About a second of work: a picture of the largest size cut some twenty
  // times, or an SVG of the most elements drawn some forty times.
  static constexpr qint64 maxWork = 400000000;
  // The work of drawing one element of an SVG, in pixels.
  static constexpr qint64 workPerSvgElement = 100;

  // Takes Pixels; false, taking nothing, when fewer are left.
  bool take(qint64 pixels) { return takeFrom(m_left, pixels); }
  qint64 left() const { return m_left; }
  // Takes Work; false, taking nothing, when less is left.
  bool takeWork(qint64 work) { return takeFrom(m_workLeft, work); }

 private:
  static bool takeFrom(qint64& left, qint64 amount) {
    if (amount < 0 || amount > left) return false;
    left -= amount;
    return true;
  }

  qint64 m_left = maxPixels;
  qint64 m_workLeft = maxWork;
};

}  // namespace guias
