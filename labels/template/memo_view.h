#pragma once

#include "labels/template/view.h"

#include <QStringList>
#include <QVariant>

enum TfrxFormatKind { fkText, fkNumeric, fkDateTime, fkBoolean };

// How a memo's value becomes text; fkText writes it unformatted.
struct TfrxFormat {
  TfrxFormatKind Kind = fkText;
  QString FormatStr;
  QString DecimalSeparator;
  QString ThousandSeparator;

  bool operator==(const TfrxFormat&) const = default;
};

// Conditional highlighting; inactive while Condition is empty.
struct TfrxHighlight {
  QString Condition;
  TColor Color = clNone;
  TfrxFont Font{QStringLiteral("Arial"), -13, clRed, DEFAULT_CHARSET, {}};

  bool operator==(const TfrxHighlight&) const = default;
};

// A text object. A memo bound to a column takes the column's display text;
// any other memo expands the bracketed expressions of its own text.
class TfrxCustomMemoView : public TfrxStretcheable {
public:
  // Saves the text, besides the bounds, of a memo that is not bound to data.
  void BeforePrint() override;
  void GetData() override;
  void AfterPrint() override;
  QString GetComponentText() const override;

  // The lines joined with a line break (CR LF) after each, as one text.
  QString Text() const;
  void SetText(const QString& Text);
  // Called when a prepared page takes a copy: the copy reads no data.
  void ClearDataBinding() { TfrxView::ClearDataBinding(); }

  void GetFillData(TfrxFillData& Data) const override;
  void SetFillData(const TfrxFillData& Data) override;
  bool operator==(const TfrxCustomMemoView&) const = default;

  QStringList Memo;
  bool AllowExpressions = true;
  QString ExpressionDelimiters = QStringLiteral("[,]");
  TfrxFormat DisplayFormat;
  bool HideZeros = false;
  bool SuppressRepeated = false;
  TfrxHighlight Highlight;
  TfrxCustomMemoView* FlowTo = nullptr;  // text flow is never used on the label
  TfrxHAlign HAlign = haLeft;
  TfrxVAlign VAlign = vaTop;
  double GapX = 2;
  double GapY = 1;
  double LineSpacing = 2;
  double CharSpacing = 0;
  double ParagraphGap = 0;
  bool WordWrap = true;
  bool WordBreak = false;
  bool Clipped = true;
  bool Wysiwyg = true;
  bool AutoWidth = false;
  int Rotation = 0;
  bool RTLReading = false;
  bool Underlines = false;
  bool AllowHTMLTags = false;
  bool UseDefaultCharset = false;
  bool FirstParaBreak = false;
  bool LastParaBreak = false;
  QString Style;

  // The value of the column of a bound memo, taken by the last GetData.
  QVariant Value;

protected:
  TfrxCustomMemoView() = default;
  TfrxCustomMemoView(const TfrxCustomMemoView&) = default;
  TfrxCustomMemoView& operator=(const TfrxCustomMemoView&) = default;

private:
  // The text BeforePrint kept: scratch of a fill, never part of a comparison.
  struct TSavedText {
    bool Saved = false;
    QStringList Memo;
    bool operator==(const TSavedText&) const { return true; }
  };
  TSavedText FSaved;
};

// The memo of the label template.
class TfrxMemoView final : public TfrxCustomMemoView {
  FRX_COMPONENT_CLASS(TfrxMemoView, "TfrxMemoView")
  TfrxMemoView() = default;

  bool SameAs(const TfrxComponent& Other) const override;
  bool operator==(const TfrxMemoView&) const = default;
};
