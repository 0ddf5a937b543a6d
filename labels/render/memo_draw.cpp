/*
 * Works out where a memo's text goes and what it says, then draws it. memoTextRect shrinks the
 * view's device rectangle by the gaps and by half of each framed side's line. expandedMemo
 * substitutes the two draw-time macros at the places the memo records. drawMemo sets up the
 * shared, stateful TextDrawer in a fixed order. The measuring canvas comes before setFont, which
 * measures on it. Options, gaps and dimensions come before setText, whose wrapping reads them.
 * setParaBreaks comes after setText, since it edits the lines setText laid out.
 */
#include "labels/render/memo_draw.h"

#include "labels/render/text_drawer.h"
#include "labels/template/variables.h"
#include "units/units.h"

namespace guias {

namespace {

const QString totalPagesMacro = QStringLiteral("[TOTALPAGES#]");
const QString copyNameMacro = QStringLiteral("[COPYNAME#]");

// Replaces Macro at At in Line, ignoring case, with Value; nothing when Line
// does not say it there.
bool replaceAt(QString& line, qsizetype at, const QString& macro, const QString& value) {
  // A place is only replaced when the macro's text, ignoring case, really starts there, so a
  // recorded place that holds the other macro or plain text is left alone.
  if (QStringView(line).mid(at, macro.size()).compare(macro, Qt::CaseInsensitive) != 0) return false;
  line.replace(at, macro.size(), value);
  return true;
}

}  // namespace

// Example: with scaleX 2 and a frame width of 1.7 (product 3.4), a framed left side moves in by
// round(1.2) = 1 pixel and a framed right side by round(1.7) = 2; the gaps move each side in by
// round(gap * scale) first.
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
  // For copy number 2 the variable looked up is "CopyName2"; when it does not exist the macro is
  // replaced by an empty string.
  const std::optional<QVariant> copyName = variables.find(QStringLiteral("CopyName") + QString::number(copyNo));
  const QString copyNameText = copyName ? copyName->toString() : QString();
  // From the last to the first, so that a replacement moves no place still to come.
  for (auto place = memo.macros.rbegin(); place != memo.macros.rend(); ++place) {
    // Places whose line index is outside the memo or whose position is negative are skipped rather
    // than replaced.
    if (place->line < 0 || place->line >= lines.size() || place->at < 0) continue;
    QString& line = lines[place->line];
    // The page-count macro is tried first; the copy name is tried only when that place does not
    // hold "[TOTALPAGES#]".
    if (!replaceAt(line, place->at, totalPagesMacro, QString::number(totalPages)))
      replaceAt(line, place->at, copyNameMacro, copyNameText);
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
  // The state with the real mapping gives the device rectangle the text is drawn into.
  const ViewDrawState state = beginDraw(memo, canvas, mapping);
  const DeviceRect scaled = memoTextRect(memo, state);
  // A default DeviceMapping (scale 1, offset 0) gives the same rectangle in report units, which
  // the drawer uses to break lines independently of zoom or device.
  const DeviceRect original = memoTextRect(memo, beginDraw(memo, canvas, DeviceMapping{}));
  // On screen the print scale is fixed at 1, so only printing honours the pages' scale.
  const double printScale = context.isPrinting ? context.printScale : 1.0;
  drawer.setDimensions(mapping.scaleX, mapping.scaleY, printScale, original, scaled);
  if (memo.allowExpressions)
    drawer.setText(expandedMemo(memo, context.totalPages, context.copyNo, context.render.variables));
  else
    drawer.setText(memo.memo);
  // Must follow setText: before it, the drawer still holds the lines of the memo drawn last.
  drawer.setParaBreaks(memo.firstParaBreak, memo.lastParaBreak);
  // Background and frame go down before the text so the text is painted over them.
  drawBackground(memo.color, state);
  drawFrame(memo.frame, state);
  drawer.drawText(canvas, memo.hAlign, memo.vAlign);
}

}  // namespace guias
