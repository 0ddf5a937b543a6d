#include "labels/template/memo_view.h"

#include "labels/template/value_text.h"

#include <typeinfo>

namespace guias {

namespace {

// The opening and closing delimiter of "[,]"-style settings.
std::pair<QChar, QChar> delimiters(const QString& setting) {
  const qsizetype comma = setting.indexOf(u',');
  const QString open = comma < 0 ? setting : setting.left(comma);
  const QString close = comma < 0 ? QString() : setting.mid(comma + 1);
  return {open.isEmpty() ? QChar(u'[') : open.front(), close.isEmpty() ? QChar(u']') : close.front()};
}

}  // namespace

void CustomMemoView::beforePrint() {
  Stretcheable::beforePrint();
  m_saved.saved = !isDataField();
  if (m_saved.saved) m_saved.memo = memo;
}

void CustomMemoView::afterPrint() {
  if (m_saved.saved) memo = m_saved.memo;
  m_saved = SavedText();
  Stretcheable::afterPrint();
}

void CustomMemoView::getData() {
  Stretcheable::getData();
  if (isDataField()) {
    DataSet* source = dataSet();
    if (source->isBlobField(dataField)) {
      source->assignBlobTo(dataField, memo);
    } else {
      value = source->getValue(dataField);
      memo = splitLines(source->getDisplayText(dataField));
    }
  } else if (allowExpressions) {
    const auto [open, close] = delimiters(expressionDelimiters);
    bool hasOpen = false;
    for (const QString& line : memo) hasOpen = hasOpen || line.contains(open);
    if (!hasOpen) return;
    const auto evaluate = [this](const QString& expression) { return calcText(expression); };
    memo = splitLines(expandExpressions(joinLines(memo), open, close, evaluate));
  }
}

QString CustomMemoView::getComponentText() const { return memo.join(QStringLiteral("\r\n")); }

QString CustomMemoView::text() const { return joinLines(memo); }

void CustomMemoView::setText(const QString& text) { memo = splitLines(text); }

void CustomMemoView::getFillData(FillData& data) const {
  Stretcheable::getFillData(data);
  data.lines = memo;
  data.value = value;
}

void CustomMemoView::setFillData(const FillData& data) {
  Stretcheable::setFillData(data);
  memo = data.lines;
  value = data.value;
}

bool MemoView::sameAs(const Component& other) const {
  return typeid(other) == typeid(MemoView) && *this == static_cast<const MemoView&>(other);
}

}  // namespace guias
