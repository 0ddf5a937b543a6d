#pragma once

#include "labels/template/view.h"

#include <QStringList>
#include <QVariant>

namespace guias {

enum class FormatKind { Text, Numeric, DateTime, Boolean };

// How a memo's value becomes text; FormatKind::Text writes it unformatted.
struct Format {
  FormatKind kind = FormatKind::Text;
  QString formatStr;
  QString decimalSeparator;
  QString thousandSeparator;

  bool operator==(const Format&) const = default;
};

// Conditional highlighting; inactive while Condition is empty.
struct Highlight {
  QString condition;
  Color color = clNone;
  Font font{QStringLiteral("Arial"), -13, clRed, defaultCharset, {}};

  bool operator==(const Highlight&) const = default;
};

// A text object. A memo bound to a column takes the column's display text;
// any other memo expands the bracketed expressions of its own text.
class CustomMemoView : public Stretcheable {
 public:
  // Saves the text, besides the bounds, of a memo that is not bound to data.
  void beforePrint() override;
  void getData() override;
  void afterPrint() override;
  QString getComponentText() const override;

  // The lines joined with a line break (CR LF) after each, as one text.
  QString text() const;
  void setText(const QString& text);
  // Called when a prepared page takes a copy: the copy reads no data.
  void clearDataBinding() { View::clearDataBinding(); }

  void getFillData(FillData& data) const override;
  void setFillData(const FillData& data) override;
  bool operator==(const CustomMemoView&) const = default;

  // The most characters a memo's filled text may hold; a longer one is a
  // fill error before anything lays it out.
  static constexpr qsizetype maxCharacters = 65536;

  QStringList memo;
  // The macros of the memo's own text in its filled lines (not those of a
  // value put into it), for drawing; set by getData.
  std::vector<TextMacro> macros;
  bool allowExpressions = true;
  QString expressionDelimiters = QStringLiteral("[,]");
  Format displayFormat;
  bool hideZeros = false;
  bool suppressRepeated = false;
  Highlight highlight;
  CustomMemoView* flowTo = nullptr;  // text flow is never used on the label
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  double gapX = 2;
  double gapY = 1;
  double lineSpacing = 2;
  double charSpacing = 0;
  double paragraphGap = 0;
  bool wordWrap = true;
  bool wordBreak = false;
  bool clipped = true;
  bool wysiwyg = true;
  bool autoWidth = false;
  int rotation = 0;
  bool rtlReading = false;
  bool underlines = false;
  bool allowHTMLTags = false;
  bool useDefaultCharset = false;
  bool firstParaBreak = false;
  bool lastParaBreak = false;
  QString style;

  // The value of the column of a bound memo, taken by the last getData.
  QVariant value;

 protected:
  CustomMemoView() = default;
  CustomMemoView(const CustomMemoView&) = default;
  CustomMemoView& operator=(const CustomMemoView&) = default;

 private:
  // Expands the expressions of the memo's own text and finds its macros.
  void expandOwnText();
  [[noreturn]] void refuseLength() const;

  // The text beforePrint kept: scratch of a fill, never part of a comparison.
  struct SavedText {
    bool saved = false;
    QStringList memo;
    bool operator==(const SavedText&) const { return true; }
  };
  SavedText m_saved;
};

// The memo of the label template.
class MemoView final : public CustomMemoView {
  GUIAS_COMPONENT_CLASS(MemoView, "TfrxMemoView")
  MemoView() = default;

  bool sameAs(const Component& other) const override;
  bool operator==(const MemoView&) const = default;
};

}  // namespace guias
