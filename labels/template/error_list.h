#pragma once

#include <QString>
#include <QStringList>

// The errors of one fill: kept sorted, compared ignoring case, each text once.
class TfrxErrorList {
public:
  // Adds Text unless an equal text (ignoring case) is already there.
  void Add(const QString& Text);
  void Clear() { FItems.clear(); }
  bool IsEmpty() const { return FItems.isEmpty(); }
  int Count() const { return FItems.size(); }
  const QStringList& Items() const { return FItems; }
  // Every entry followed by a line break (CR LF).
  QString Text() const;

  bool operator==(const TfrxErrorList&) const = default;

private:
  QStringList FItems;
};
