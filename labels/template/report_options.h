#pragma once

#include <QDateTime>
#include <QString>

// What a fill does with the errors it collected.
enum TfrxSilentMode { simMessageBoxes, simSilent, simReThrow };

struct TfrxEngineOptions {
  bool ConvertNulls = true;  // a Null read through a data reference becomes '', 0 or False
  bool DoublePass = false;
  bool PrintIfEmpty = true;  // a page even when the dataset has no rows
  TfrxSilentMode SilentMode = simMessageBoxes;
  bool IgnoreDevByZero = false;
  int MaxMemSize = 10;  // megabytes; only with UseFileCache
  bool UseFileCache = false;
  QString TempDir;
  bool DestroyForms = true;  // protect the template during a fill
  bool EnableThreadSafe = false;  // false: the fill lets the window process messages
  bool UseGlobalDataSetList = true;

  bool operator==(const TfrxEngineOptions&) const = default;
};

enum TfrxPrintPages { ppAll, ppOdd, ppEven };
enum TfrxPrintMode { pmDefault, pmSplit, pmJoin, pmScale };

struct TfrxPrintOptions {
  QString Printer = QStringLiteral("Default");  // a name no printer has means the current printer
  int PrintOnSheet = 0;
  int Copies = 1;
  bool Collate = true;
  QString PageNumbers;  // empty: all pages
  TfrxPrintPages PrintPages = ppAll;
  TfrxPrintMode PrintMode = pmDefault;
  bool Reverse = false;
  bool ShowDialog = true;

  bool operator==(const TfrxPrintOptions&) const = default;
};

struct TfrxPreviewOptions {
  int PagesInCache = 50;  // built pages the prepared-page store keeps

  bool operator==(const TfrxPreviewOptions&) const = default;
};

struct TfrxReportOptions {
  QString Name;  // names the print job when set
  QDateTime CreateDate;
  QDateTime LastChange;

  bool operator==(const TfrxReportOptions&) const = default;
};
