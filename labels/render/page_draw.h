#pragma once

#include "labels/render/render_context.h"

#include <QStringList>

namespace guias {

class Canvas;
class PreviewPages;
class ReportPage;

// Draws prepared page Index (from 0) of Pages on Canvas through Mapping, its
// memos through Context's text drawer and variables. Answers the problems met
// while drawing (a barcode drawn as its error text), each text once, in
// order. Nothing happens when there is no such page. The page drawn is the
// store's copy; the prepared page itself never changes.
QStringList drawPage(const PreviewPages& pages, int index, Canvas& canvas, const DeviceMapping& mapping,
                     const RenderContext& context);

// The page's own drawing: its background picture, colour and frame over the
// printable area, when the picture is visible (and printable, when printing).
void drawReportPage(const ReportPage& page, Canvas& canvas, const DeviceMapping& mapping, bool isPrinting);

}  // namespace guias
