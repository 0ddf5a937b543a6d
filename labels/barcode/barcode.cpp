#include "labels/barcode/barcode.h"

#include "labels/barcode/barcode_tables.h"
#include "labels/barcode/code_page.h"
#include "labels/barcode/font_conversion.h"
#include "labels/barcode/pixel_edges.h"
#include "labels/barcode/quoted_value.h"
#include "labels/template/report_error.h"
#include "platform/canvas.h"
#include "units/units.h"

#include <QPolygon>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace guias {

namespace {

const QString className = QStringLiteral("TfrxBarcode");

int findIdx(char c) {
  for (int i = 0; i < code39Count; ++i)
    if (tabelle_39[i].c == c) return i;
  return -1;
}

// The 43 data characters of Code 39; '*' is the start and stop character only.
bool isCode39Data(char c) { return c != '*' && findIdx(c) >= 0; }

// Puts the transform back however the drawing ends.
class TransformGuard {
 public:
  explicit TransformGuard(Canvas& canvas) : m_canvas(canvas) {}
  ~TransformGuard() { m_canvas.resetTransform(); }
  TransformGuard(const TransformGuard&) = delete;
  TransformGuard& operator=(const TransformGuard&) = delete;

 private:
  Canvas& m_canvas;
};

// The symbol's own frame (u along the bars' row, v across it, L by T units)
// turned counter-clockwise into the picture, y pointing down.
class SymbolFrame {
 public:
  SymbolFrame(int quarter, int length, int thickness) : m_q(quarter), m_l(length), m_t(thickness) {}

  // A picture cell (a one-unit square) for the cell (u, v).
  QPoint cell(int u, int v) const {
    switch (m_q) {
      case 90:
        return {v, m_l - 1 - u};
      case 180:
        return {m_l - 1 - u, m_t - 1 - v};
      case 270:
        return {m_t - 1 - v, u};
      default:
        return {u, v};
    }
  }
  // A corner point (u, v) of the frame.
  QPointF point(double u, double v) const {
    switch (m_q) {
      case 90:
        return {v, m_l - u};
      case 180:
        return {m_l - u, m_t - v};
      case 270:
        return {m_t - v, u};
      default:
        return {u, v};
    }
  }
  QRect rect(double u, double v, double width, double height) const {
    const QRectF r = QRectF(point(u, v), point(u + width, v + height)).normalized();
    return QRect(qRound(r.left()), qRound(r.top()), qRound(r.width()), qRound(r.height()));
  }

 private:
  int m_q, m_l, m_t;
};

}  // namespace

Barcode::Barcode() { m_font.setSize(9); }

void Barcode::makeModules() {
  if (m_typ == BarcodeType::Code39) m_ratio = std::clamp(m_ratio, 2.0, 3.0);
  m_modules[0] = static_cast<std::int8_t>(m_modul);
  m_modules[1] = static_cast<std::int8_t>(roundHalfEven(m_modul * m_ratio));
  m_modules[2] = static_cast<std::int8_t>(m_modules[1] * 3 / 2);
  m_modules[3] = static_cast<std::int8_t>(2 * m_modules[1]);
}

std::string Barcode::makeData() {
  makeModules();
  if (static_cast<int>(m_typ) < 0 || static_cast<int>(m_typ) >= barcodeTypeCount)
    throw ReportError(QStringLiteral("%1: wrong BarcodeType").arg(className));
  if (m_typ != BarcodeType::Code39)
    throw ReportError(QStringLiteral("%1: barcode type %2 is not supported")
                          .arg(className, QString::fromLatin1(barcodeTypes[static_cast<int>(m_typ)].name)));
  return code39();
}

bool Barcode::canEncode(const std::string& text) { return std::all_of(text.begin(), text.end(), isCode39Data); }

std::string Barcode::code39() {
  const Code39& star = tabelle_39[findIdx('*')];
  std::string result = star.data;
  result += '0';
  int sum = 0;
  // Checked before anything else looks at the value, which may be megabytes.
  if (m_text.size() > std::size_t{maxCode39Characters})
    throw ReportError(QStringLiteral("%1: %2 cannot be encoded in Code 39 (at most %3 characters)")
                          .arg(className, quotedText(), QString::number(maxCode39Characters)));
  if (!canEncode(m_text))
    throw ReportError(QStringLiteral("%1: %2 cannot be encoded in Code 39").arg(className, quotedText()));
  for (const char c : m_text) {
    const int idx = findIdx(c);
    result += tabelle_39[idx].data;
    result += '0';
    sum += tabelle_39[idx].chk;
  }
  if (m_checkSum) {
    const int remainder = sum % 43;
    for (const Code39& entry : tabelle_39)
      if (entry.chk == remainder) {
        result += entry.data;
        result += '0';
        break;
      }
  }
  result += star.data;
  return result;
}

QString Barcode::quotedText() const {
  return quotedValue(fromSystemCodePage(m_text.substr(0, quotedCharacters)), qsizetype(m_text.size()));
}

void Barcode::oneBarProps(char code, int& width, BarLineType& lineType) const {
  if (code >= '0' && code <= '3') {
    width = m_modules[code - '0'];
    lineType = BarLineType::White;
  } else if (code >= '5' && code <= '8') {
    width = m_modules[code - '5'];
    lineType = BarLineType::Black;
  } else if (code >= 'A' && code <= 'D') {
    width = m_modules[code - 'A'];
    lineType = BarLineType::BlackHalf;
  } else {
    throw ReportError(QStringLiteral("%1: internal Error").arg(className));
  }
}

int Barcode::getWidth() {
  int result = 0;
  for (const char code : makeData()) {
    int width;
    BarLineType kind;
    oneBarProps(code, width, kind);
    result += width;
  }
  return result;
}

int Barcode::quarterAngle() const {
  const long long degrees = ((roundHalfEven(m_angle) % 360) + 360) % 360;
  return static_cast<int>(((degrees + 45) / 90) % 4 * 90);
}

void Barcode::drawBarcode(Canvas& canvas, const QRect& rect, bool showText) {
  const std::string data = makeData();
  const int barWidth = getWidth();
  m_left = 0;
  m_top = 0;
  const int txtHeight = 2 - m_font.height;
  const int quarter = quarterAngle();
  const bool turned = quarter == 90 || quarter == 270;
  const double along = turned ? rect.height() : rect.width();
  const double across = turned ? rect.width() : rect.height();
  if (barWidth <= 0 || along <= 0 || across <= 0) return;

  // Device pixels per picture unit, kept exact for the picture's height and
  // text; the bars' edges are then put on the device's pixel grid.
  const double zoom = along / barWidth;
  const int thickness = static_cast<int>(roundHalfEven(across / zoom));
  m_height = thickness;
  if (showText) {
    m_height = thickness - txtHeight - 2;
    if (quarter == 180) m_top = txtHeight + 2;
    if (quarter == 270) m_left = txtHeight + 2;
  }
  const int pictureWidth = turned ? thickness : barWidth;
  const int pictureHeight = turned ? barWidth : thickness;
  if (pictureWidth <= 0 || pictureHeight <= 0) return;

  TransformGuard guard(canvas);
  // The bars: along their row in device pixels, every element edge on the
  // pixel grid; across it in picture units, stretched like the rest.
  const int pixels = turned ? rect.height() : rect.width();
  if (turned)
    canvas.setTransform(static_cast<double>(rect.width()) / pictureWidth, 1.0, rect.left(), rect.top());
  else
    canvas.setTransform(1.0, static_cast<double>(rect.height()) / pictureHeight, rect.left(), rect.top());
  doLines(canvas, data, pixels, thickness);
  // The text keeps the specified picture: its height and place scale with the module.
  canvas.setTransform(static_cast<double>(rect.width()) / pictureWidth,
                      static_cast<double>(rect.height()) / pictureHeight, rect.left(), rect.top());
  if (showText) outText(canvas, barWidth, thickness, txtHeight);
}

ModuleSymbol Barcode::toModules() {
  ModuleSymbol symbol;
  symbol.rows = 1;
  for (const char code : makeData()) {
    int width;
    BarLineType kind;
    oneBarProps(code, width, kind);
    symbol.dark.insert(symbol.dark.end(), width, kind != BarLineType::White);
  }
  symbol.columns = static_cast<int>(symbol.dark.size());
  symbol.text = fromSystemCodePage(m_text);
  return symbol;
}

// Length is the symbol's length along the row in device pixels.
void Barcode::doLines(Canvas& canvas, const std::string& data, int length, int thickness) {
  if (m_height < 0) return;  // an object too low for its text band leaves no room for bars
  std::vector<int> widths(data.size());
  std::vector<BarLineType> kinds(data.size());
  for (size_t i = 0; i < data.size(); ++i) oneBarProps(data[i], widths[i], kinds[i]);
  const std::vector<int> edges = pixelEdges(widths, m_modules[0], length);
  const SymbolFrame frame(quarterAngle(), std::max(length, edges.empty() ? 0 : edges.back()), thickness);
  std::vector<ColoredPolygon> elements;
  elements.reserve(data.size());
  int x = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    const BarLineType kind = kinds[i];
    const int pixelWidth = edges[i] - x;
    const Color color = kind == BarLineType::White ? m_color : m_colorBar;
    int top = 0;
    if (kind == BarLineType::BlackHalf) top = m_height - m_height * 2 / 5;
    if (color != clNone && pixelWidth > 0) {
      // The one-unit outline makes the element cover columns X .. X + Width - 1.
      const QPolygon quad({frame.cell(x, top), frame.cell(x, m_height), frame.cell(x + pixelWidth - 1, m_height),
                           frame.cell(x + pixelWidth - 1, top)});
      elements.push_back({quad, toQColor(color)});
    }
    x = edges[i];
  }
  canvas.polygons(elements);
}

void Barcode::outText(Canvas& canvas, int barWidth, int thickness, int txtHeight) {
  const int quarter = quarterAngle();
  const SymbolFrame frame(quarter, barWidth, thickness);
  CanvasFont font = toCanvasFont(m_font, characterHeight(m_font));
  font.orientation = quarter * 10;
  canvas.setFont(font);
  const QString shown = fromSystemCodePage(m_text);
  const int txtWidth = canvas.textWidth(shown);
  // The band at the foot of the bars; it also covers their last row. Upright
  // it reaches one unit past the symbol; turned, it stays inside the picture.
  const int bandLength = quarter == 0 ? barWidth + 1 : barWidth;
  if (m_color != clNone)
    canvas.fillRect(frame.rect(0, thickness - txtHeight - 2, bandLength, txtHeight + 2), toQColor(m_color));
  const QPointF at = frame.point((barWidth - txtWidth) / 2, thickness - txtHeight);
  canvas.textOut(qRound(at.x()), qRound(at.y()), shown, {});
}

}  // namespace guias
