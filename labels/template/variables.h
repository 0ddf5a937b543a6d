#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// Named values an expression can read; names compared ignoring case.
class TfrxVariables {
public:
  void Set(const QString& Name, const QVariant& Value);
  std::optional<QVariant> Find(const QString& Name) const;
  bool IsEmpty() const { return FItems.empty(); }
  void Clear() { FItems.clear(); }

  bool operator==(const TfrxVariables&) const = default;

private:
  struct TItem {
    QString Name;
    QVariant Value;
    bool operator==(const TItem&) const = default;
  };
  std::vector<TItem> FItems;
};

// The process-wide variables (printing sets "CopyName1" and the like there).
TfrxVariables& frxGlobalVariables();
