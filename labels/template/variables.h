#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace guias {

// Named values an expression can read; names compared ignoring case.
class Variables {
 public:
  void set(const QString& name, const QVariant& value);
  std::optional<QVariant> find(const QString& name) const;
  bool isEmpty() const { return m_items.empty(); }
  void clear() { m_items.clear(); }

  bool operator==(const Variables&) const = default;

 private:
  struct Item {
    QString name;
    QVariant value;
    bool operator==(const Item&) const = default;
  };
  std::vector<Item> m_items;
};

}  // namespace guias
