#pragma once

class TCanvas;
class TfrxPreviewPages;
class TfrxReportPage;

// Draws prepared page Index (from 0) of Pages on Canvas: a point (x, y) in
// report units lands at (OffsetX + ScaleX * x, OffsetY + ScaleY * y). Nothing
// happens when there is no such page. The page drawn is the store's copy; the
// prepared page itself never changes.
void DrawPage(TfrxPreviewPages& Pages, int Index, TCanvas& Canvas, double ScaleX, double ScaleY,
              double OffsetX, double OffsetY);

// The page's own drawing: its background picture, colour and frame over the
// printable area, when the picture is visible (and printable, when printing).
void DrawReportPage(const TfrxReportPage& Page, TCanvas& Canvas, double ScaleX, double ScaleY,
                    double OffsetX, double OffsetY, bool IsPrinting);
