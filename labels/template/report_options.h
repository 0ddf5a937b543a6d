#pragma once

#include <QString>

namespace guias {

struct EngineOptions {
  bool convertNulls = true;  // a Null read through a data reference becomes '', 0 or False
  bool printIfEmpty = true;  // a page even when the dataset has no rows
  bool ignoreDevByZero = false;
  bool destroyForms = true;       // protect the template during a fill
  bool enableThreadSafe = false;  // false: the fill lets the window process messages

  bool operator==(const EngineOptions&) const = default;
};

enum class PrintPages { All, Odd, Even };

struct PrintOptions {
  QString printer = QStringLiteral("Default");  // a name no printer has means the current printer
  int copies = 1;
  bool collate = true;
  QString pageNumbers;  // empty: all pages
  PrintPages printPages = PrintPages::All;
  bool reverse = false;
  bool showDialog = true;

  bool operator==(const PrintOptions&) const = default;
};

struct PreviewOptions {
  int pagesInCache = 50;  // built pages the prepared-page store keeps

  bool operator==(const PreviewOptions&) const = default;
};

struct ReportOptions {
  QString name;  // names the print job when set

  bool operator==(const ReportOptions&) const = default;
};

}  // namespace guias
