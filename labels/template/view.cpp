/*
 * Objects drawn on a page evaluate bracketed expressions in tagStr and url through the owning
 * report's calc, turning each result into text with varToStr. Fill data carries those two fields
 * along with the base component's data.
 */
#include "labels/template/view.h"

#include "labels/template/report.h"
#include "labels/template/report_error.h"
#include "labels/template/value_text.h"

namespace guias {

QString View::calcText(const QString& expression) const {
  Report* owner = report();
  // No owning report raises ReportError here; a report without an engine raises one in calc.
  if (!owner) throw ReportError(name() + QStringLiteral(": the object belongs to no report"));
  return varToStr(owner->calc(expression));
}

void View::getData() {
  const auto evaluate = [this](const QString& expression) { return calcText(expression); };
  // Expansion replaces the text in place, so after one getData the brackets are gone and later
  // calls see only values.
  if (tagStr.contains(u'[')) tagStr = expandExpressions(tagStr, u'[', u']', evaluate);
  if (url.contains(u'[')) url = expandExpressions(url, u'[', u']', evaluate);
}

void View::clearDataBinding() {
  m_dataSetLink.clear();
  dataField.clear();
}

void View::getFillData(FillData& data) const {
  ReportComponent::getFillData(data);
  // tagStr and url travel with the base fields, and setFillData puts them back.
  data.tagStr = tagStr;
  data.url = url;
}

void View::setFillData(const FillData& data) {
  ReportComponent::setFillData(data);
  tagStr = data.tagStr;
  url = data.url;
}

void View::copyDataBinding(const View& other) {
  m_dataSetLink = other.m_dataSetLink;
  dataField = other.dataField;
}

}  // namespace guias
