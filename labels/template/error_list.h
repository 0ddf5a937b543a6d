#pragma once

#include <QString>
#include <QStringList>

namespace guias {

// The errors of one fill: kept sorted, compared ignoring case, each text once.
class ErrorList {
 public:
  // Adds Text unless an equal text (ignoring case) is already there.
  void add(const QString& text);
  void clear() { m_items.clear(); }
  bool isEmpty() const { return m_items.isEmpty(); }
  int count() const { return m_items.size(); }
  const QStringList& items() const { return m_items; }
  // Every entry followed by a line break (CR LF).
  QString text() const;

  bool operator==(const ErrorList&) const = default;

 private:
  QStringList m_items;
};

}  // namespace guias
