#include "labels/render/memo_draw.h"

#include "labels/render/text_drawer.h"
#include "labels/template/variables.h"
#include "units/units.h"

#include <mutex>

namespace guias {

namespace {

// Replaces every Macro in Line, ignoring case, with Value; the search goes on
// behind the inserted text.
bool replaceAll(QString& line, const QString& macro, const QString& value) {
  bool replaced = false;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = line.indexOf(macro, from, Qt::CaseInsensitive);
    if (at < 0) return replaced;
    line.replace(at, macro.size(), value);
    from = at + value.size();
    replaced = true;
  }
}

// The drawer's lock, released however the drawing ends.
class DrawTextLock {
 public:
  explicit DrawTextLock(TextDrawer& drawer) : m_drawer(drawer) { m_drawer.lock(); }
  ~DrawTextLock() { m_drawer.unlock(); }
  DrawTextLock(const DrawTextLock&) = delete;
  DrawTextLock& operator=(const DrawTextLock&) = delete;

 private:
  TextDrawer& m_drawer;
};

}  // namespace

DeviceRect memoTextRect(const CustomMemoView& memo, const ViewDrawState& s) {
  const double w = memo.frame.width;
  const FrameTypes typ = memo.frame.typ;
  DeviceRect r;
  r.left = s.m_x + roundToInt(memo.gapX * s.m_scaleX);
  if (typ & FrameType::Left) r.left += roundToInt((s.m_scaleX * w - 1) / 2);
  r.top = s.m_y + roundToInt(memo.gapY * s.m_scaleY);
  if (typ & FrameType::Top) r.top += roundToInt((s.m_scaleY * w - 1) / 2);
  r.right = s.m_x1 - roundToInt(memo.gapX * s.m_scaleX) + 1;
  if (typ & FrameType::Right) r.right -= roundToInt(s.m_scaleX * w / 2);
  r.bottom = s.m_y1 - roundToInt(memo.gapY * s.m_scaleY) + 1;
  if (typ & FrameType::Bottom) r.bottom -= roundToInt(s.m_scaleY * w / 2);
  return r;
}

void extractMacros(CustomMemoView& memo, int totalPages, int copyNo) {
  QStringList lines = memo.memo;
  bool changed = false;
  const std::optional<QVariant> copyName =
      frxGlobalVariables().find(QStringLiteral("CopyName") + QString::number(copyNo));
  const QString copyNameText = copyName ? copyName->toString() : QString();
  for (QString& line : lines) {
    changed |= replaceAll(line, QStringLiteral("[TOTALPAGES#]"), QString::number(totalPages));
    changed |= replaceAll(line, QStringLiteral("[COPYNAME#]"), copyNameText);
  }
  if (changed) memo.memo = lines;
}

void drawMemo(CustomMemoView& memo, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
              const ViewDrawContext& context) {
  if (memo.allowExpressions) extractMacros(memo, context.totalPages, context.copyNo);

  TextDrawer& drawer = frxDrawText();
  DrawTextLock lock(drawer);
  drawer.useMeasuringCanvasOf(canvas);
  drawer.setFont(memo.font());
  drawer.setOptions(memo.wordWrap, memo.allowHTMLTags, memo.rtlReading, memo.wordBreak, memo.clipped, memo.wysiwyg,
                    memo.rotation);
  drawer.setGaps(memo.paragraphGap, memo.charSpacing, memo.lineSpacing);
  const DeviceRect scaled = memoTextRect(memo, beginDraw(memo, canvas, scaleX, scaleY, offsetX, offsetY));
  const DeviceRect original = memoTextRect(memo, beginDraw(memo, canvas, 1, 1, 0, 0));
  const double printScale = context.isPrinting ? context.printScale : 1.0;
  drawer.setDimensions(scaleX, scaleY, printScale, original, scaled);
  drawer.setText(memo.memo);
  drawer.setParaBreaks(memo.firstParaBreak, memo.lastParaBreak);

  ViewDrawState state = beginDraw(memo, canvas, scaleX, scaleY, offsetX, offsetY);
  state.m_isPrinting = context.isPrinting;
  drawBackground(memo.color, state);
  drawFrame(memo.frame, state);
  drawer.drawText(canvas, memo.hAlign, memo.vAlign);
}

}  // namespace guias
