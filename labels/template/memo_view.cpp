/*
 * Fills text objects for printing. beforePrint saves an unbound memo's lines. getData replaces the
 * lines with the column's display text or blob, or expands the memo's own bracketed expressions;
 * it records where the TOTALPAGES# and COPYNAME# macros of the memo's own text sit and refuses
 * more than 65536 characters. afterPrint restores the saved lines, so the next row expands the
 * original text again. getFillData and setFillData carry lines, macros and value between a memo
 * and its prepared copies.
 */
#include "labels/template/memo_view.h"

#include "labels/template/report_error.h"
#include "labels/template/value_text.h"

#include <algorithm>
#include <typeinfo>

namespace guias {

namespace {

// The opening and closing delimiter of "[,]"-style settings.
std::pair<QChar, QChar> delimiters(const QString& setting) {
  const qsizetype comma = setting.indexOf(u',');
  const QString open = comma < 0 ? setting : setting.left(comma);
  const QString close = comma < 0 ? QString() : setting.mid(comma + 1);
  // Only the first character of each side counts, and an empty side falls back: "<,>" gives '<'
  // and '>', "<<,>>" the same, "{" gives '{' and ']'.
  return {open.isEmpty() ? QChar(u'[') : open.front(), close.isEmpty() ? QChar(u']') : close.front()};
}

const QString macroNames[] = {QStringLiteral("[TOTALPAGES#]"), QStringLiteral("[COPYNAME#]")};

// Where Text says a macro, outside the Inserted ranges (start, length), in
// increasing order.
std::vector<qsizetype> macroPositions(const QString& text,
                                      const std::vector<std::pair<qsizetype, qsizetype>>& inserted) {
  // Half-open overlap test: a macro at 5 of size 13 and an inserted range (10, 4) overlap (5 < 14
  // and 10 < 18), so text that came from an evaluated value is never taken as one of the memo's
  // own macros.
  const auto isInserted = [&inserted](qsizetype at, qsizetype size) {
    return std::any_of(inserted.begin(), inserted.end(), [at, size](const auto& range) {
      return at < range.first + range.second && range.first < at + size;
    });
  };
  std::vector<qsizetype> positions;
  for (const QString& macro : macroNames)
    for (qsizetype at = text.indexOf(macro, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(macro, at + 1, Qt::CaseInsensitive))
      if (!isInserted(at, macro.size())) positions.push_back(at);
  // The two names are searched separately; placesInLines needs increasing positions because it
  // walks the text only once.
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Positions in Text as lines and positions in them, lines split as splitLines does.
std::vector<TextMacro> placesInLines(const QString& text, const std::vector<qsizetype>& positions) {
  std::vector<TextMacro> places;
  // i, line and lineStart carry over between positions, so the text is scanned once in all.
  qsizetype line = 0, lineStart = 0, i = 0;
  for (const qsizetype position : positions) {
    for (; i < position; ++i) {
      const QChar c = text[i];
      if (c != u'\r' && c != u'\n') continue;
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      ++line;
      lineStart = i + 1;
    }
    places.push_back({line, position - lineStart});
  }
  return places;
}

}  // namespace

void CustomMemoView::beforePrint() {
  Stretcheable::beforePrint();
  // A bound memo's lines are rewritten from its column on every getData, so only an unbound memo's
  // own text needs keeping.
  m_saved.saved = !isDataField();
  if (m_saved.saved) m_saved.memo = memo;
  macros.clear();
}

void CustomMemoView::afterPrint() {
  if (m_saved.saved) memo = m_saved.memo;
  // Reset so the saved lines do not outlive the fill.
  m_saved = SavedText();
  macros.clear();
  Stretcheable::afterPrint();
}

void CustomMemoView::getData() {
  Stretcheable::getData();
  macros.clear();
  if (isDataField()) {
    DataSet* source = dataSet();
    if (source->isBlobField(dataField)) {
      source->assignBlobTo(dataField, memo);
    } else {
      value = source->getValue(dataField);
      memo = splitLines(source->getDisplayText(dataField));
    }
  } else if (allowExpressions) {
    expandOwnText();
  }
  // Line breaks are not counted; 65537 characters across all lines raise ReportError.
  qsizetype characters = 0;
  for (const QString& line : memo) characters += line.size();
  if (characters > maxCharacters) refuseLength();
}

void CustomMemoView::refuseLength() const {
  throw ReportError(
      QStringLiteral("%1: the text is longer than the %2 characters a text may hold").arg(name()).arg(maxCharacters));
}

void CustomMemoView::expandOwnText() {
  const auto [open, close] = delimiters(expressionDelimiters);
  const QString text = joinLines(memo);
  std::vector<std::pair<qsizetype, qsizetype>> inserted;
  if (text.contains(open)) {
    // The text grows by each value less its expression; past the budget it
    // goes no further, whatever the values still to come.
    qsizetype characters = text.size();
    const auto evaluate = [this, &characters](const QString& expression) {
      QString value = calcText(expression);
      characters += value.size() - expression.size() - 2;
      if (characters > maxCharacters + 2 * memo.size()) refuseLength();
      return value;
    };
    // inserted receives the ranges the values occupy in the expanded text, used to exclude macros
    // that came from them.
    const QString expanded = expandExpressions(text, open, close, evaluate, &inserted);
    memo = splitLines(expanded);
    macros = placesInLines(expanded, macroPositions(expanded, inserted));
  } else {
    // With no opening delimiter nothing is inserted, so every macro in the text counts.
    macros = placesInLines(text, macroPositions(text, inserted));
  }
}

// CR LF only between lines, unlike text(), which puts one after each line.
QString CustomMemoView::getComponentText() const { return memo.join(QStringLiteral("\r\n")); }

QString CustomMemoView::text() const { return joinLines(memo); }

void CustomMemoView::setText(const QString& text) { memo = splitLines(text); }

void CustomMemoView::getFillData(FillData& data) const {
  Stretcheable::getFillData(data);
  data.lines = memo;
  data.macros = macros;
  data.value = value;
}

// The base class's part goes first, then the lines, macros and value that getFillData wrote.
void CustomMemoView::setFillData(const FillData& data) {
  Stretcheable::setFillData(data);
  memo = data.lines;
  macros = data.macros;
  value = data.value;
}

bool MemoView::sameAs(const Component& other) const {
  return typeid(other) == typeid(MemoView) && *this == static_cast<const MemoView&>(other);
}

}  // namespace guias
