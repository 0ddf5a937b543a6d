#include "labels/render/memo_draw.h"

#include "labels/render/text_drawer.h"
#include "labels/template/variables.h"
#include "units/units.h"

namespace guias {

namespace {

// Replaces every Macro in Line, ignoring case, with Value; the search goes on
// behind the inserted text.
void replaceAll(QString& line, const QString& macro, const QString& value) {
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = line.indexOf(macro, from, Qt::CaseInsensitive);
    if (at < 0) return;
    line.replace(at, macro.size(), value);
    from = at + value.size();
  }
}

}  // namespace

DeviceRect memoTextRect(const CustomMemoView& memo, const ViewDrawState& s) {
  const double w = memo.frame.width;
  const FrameTypes typ = memo.frame.typ;
  const double scaleX = s.scaleX();
  const double scaleY = s.scaleY();
  DeviceRect r;
  r.left = s.rect().left + roundToInt(memo.gapX * scaleX);
  if (typ & FrameType::Left) r.left += roundToInt((scaleX * w - 1) / 2);
  r.top = s.rect().top + roundToInt(memo.gapY * scaleY);
  if (typ & FrameType::Top) r.top += roundToInt((scaleY * w - 1) / 2);
  r.right = s.rect().right - roundToInt(memo.gapX * scaleX) + 1;
  if (typ & FrameType::Right) r.right -= roundToInt(scaleX * w / 2);
  r.bottom = s.rect().bottom - roundToInt(memo.gapY * scaleY) + 1;
  if (typ & FrameType::Bottom) r.bottom -= roundToInt(scaleY * w / 2);
  return r;
}

QStringList expandedMemo(const CustomMemoView& memo, int totalPages, int copyNo, const Variables& variables) {
  QStringList lines = memo.memo;
  const std::optional<QVariant> copyName = variables.find(QStringLiteral("CopyName") + QString::number(copyNo));
  const QString copyNameText = copyName ? copyName->toString() : QString();
  for (QString& line : lines) {
    replaceAll(line, QStringLiteral("[TOTALPAGES#]"), QString::number(totalPages));
    replaceAll(line, QStringLiteral("[COPYNAME#]"), copyNameText);
  }
  return lines;
}

void drawMemo(const CustomMemoView& memo, Canvas& canvas, const DeviceMapping& mapping,
              const ViewDrawContext& context) {
  TextDrawer& drawer = context.render.textDrawer;
  drawer.useMeasuringCanvasOf(canvas);
  drawer.setFont(memo.font());
  drawer.setOptions(memo.wordWrap, memo.allowHTMLTags, memo.rtlReading, memo.wordBreak, memo.clipped, memo.wysiwyg,
                    memo.rotation);
  drawer.setGaps(memo.paragraphGap, memo.charSpacing, memo.lineSpacing);
  const ViewDrawState state = beginDraw(memo, canvas, mapping);
  const DeviceRect scaled = memoTextRect(memo, state);
  const DeviceRect original = memoTextRect(memo, beginDraw(memo, canvas, DeviceMapping{}));
  const double printScale = context.isPrinting ? context.printScale : 1.0;
  drawer.setDimensions(mapping.scaleX, mapping.scaleY, printScale, original, scaled);
  if (memo.allowExpressions)
    drawer.setText(expandedMemo(memo, context.totalPages, context.copyNo, context.render.variables));
  else
    drawer.setText(memo.memo);
  drawer.setParaBreaks(memo.firstParaBreak, memo.lastParaBreak);
  drawBackground(memo.color, state);
  drawFrame(memo.frame, state);
  drawer.drawText(canvas, memo.hAlign, memo.vAlign);
}

}  // namespace guias
