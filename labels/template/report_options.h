#pragma once

#include <QDateTime>
#include <QString>

namespace guias {

struct EngineOptions {
  bool convertNulls = true;  // a Null read through a data reference becomes '', 0 or False
  bool doublePass = false;
  bool printIfEmpty = true;  // a page even when the dataset has no rows
  bool ignoreDevByZero = false;
  int maxMemSize = 10;  // megabytes; only with useFileCache
  bool useFileCache = false;
  QString tempDir;
  bool destroyForms = true;       // protect the template during a fill
  bool enableThreadSafe = false;  // false: the fill lets the window process messages
  bool useGlobalDataSetList = true;

  bool operator==(const EngineOptions&) const = default;
};

enum class PrintPages { All, Odd, Even };
enum class PrintMode { Default, Split, Join, Scale };

struct PrintOptions {
  QString printer = QStringLiteral("Default");  // a name no printer has means the current printer
  int printOnSheet = 0;
  int copies = 1;
  bool collate = true;
  QString pageNumbers;  // empty: all pages
  PrintPages printPages = PrintPages::All;
  PrintMode printMode = PrintMode::Default;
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
  QDateTime createDate;
  QDateTime lastChange;

  bool operator==(const ReportOptions&) const = default;
};

}  // namespace guias
