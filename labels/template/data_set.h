#pragma once

#include "labels/template/component.h"

#include <QStringList>
#include <QVariant>

enum TfrxRangeBegin { rbFirst, rbCurrent };
enum TfrxRangeEnd { reLast, reCurrent, reCount };
// What GetFieldType reports: fftNumeric stands for any type that is neither text nor boolean.
enum TfrxFieldType { fftNumeric = 0, fftString = 1, fftBoolean = 2 };

// A report dataset: rows a report reads, by column name. Every dataset that
// exists is known by its UserName (FindDataSet); the rows come from a subclass.
class TfrxDataSet : public TfrxReportComponent {
public:
  TfrxDataSet();
  ~TfrxDataSet() override;

  const QString& UserName() const { return FUserName; }
  // Fails with EfrxError for an empty or blank name.
  virtual void SetUserName(const QString& Value);

  // The report this dataset belongs to, or nullptr for a dataset of the
  // window that every report may use.
  TfrxReport* OwnerReport() const { return FOwnerReport; }
  void SetOwnerReport(TfrxReport* Report) { FOwnerReport = Report; }

  virtual QString GetDisplayText(const QString& Index) = 0;
  virtual int GetDisplayWidth(const QString& Index) { return GetDisplayText(Index).size(); }
  virtual TfrxFieldType GetFieldType(const QString& Index) = 0;
  virtual QVariant GetValue(const QString& Index) = 0;
  virtual void Initialize() {}
  virtual void Finalize() {}
  virtual void Open() {}
  virtual void Close() {}
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual void Prior() {}
  virtual bool Eof() = 0;
  virtual int FieldsCount() = 0;
  virtual bool IsBlobField(const QString&) { return false; }
  virtual int RecordCount() { return 0; }
  virtual void AssignBlobTo(const QString& Index, QStringList& Lines) = 0;
  virtual void GetFieldList(QStringList& List) = 0;

  // The report whose fill reads this dataset at the moment; its error list
  // receives the dataset's errors. Set by the fill for the span of a run.
  TfrxReport* ReportRef = nullptr;

  bool Enabled = true;
  bool OpenDataSource = true;
  TfrxRangeBegin RangeBegin = rbFirst;
  TfrxRangeEnd RangeEnd = reLast;
  int RangeEndCount = 0;

  // Whether Dataset is a dataset that still exists.
  static bool Exists(const TfrxDataSet* DataSet);
  // The first existing dataset, in order of creation, whose UserName is Name
  // (ignoring case), leaving out datasets of reports other than Report.
  // nullptr for an empty name or no match.
  static TfrxDataSet* FindDataSet(const TfrxReport* Report, const QString& Name);

protected:
  TfrxDataSet(const TfrxDataSet& Source);
  TfrxDataSet& operator=(const TfrxDataSet&) = default;

private:
  QString FUserName;
  TfrxReport* FOwnerReport = nullptr;
};

// A dataset over a database table or query.
class TfrxCustomDBDataSet : public TfrxDataSet {
public:
  // The column list's size.
  int FieldsCount() override;

  bool CloseDataSource = false;
  bool BCDToCurrency = false;
  // "Alias=Field" lines; empty means columns are known by their own names.
  QStringList FieldAliases;

protected:
  TfrxCustomDBDataSet() = default;
  TfrxCustomDBDataSet(const TfrxCustomDBDataSet&) = default;
  TfrxCustomDBDataSet& operator=(const TfrxCustomDBDataSet&) = default;
};

// A binding to a dataset by name, as views and data bands hold it. The
// dataset is found by name the first time it is asked for (the object is
// usually attached to its report after the name was set) and is dropped when
// it no longer exists.
class TfrxDataSetLink {
public:
  TfrxDataSet* DataSet(const TfrxComponent& Owner) const;
  void SetDataSet(TfrxDataSet* DataSet);
  const QString& DataSetName() const { return FName; }
  void SetDataSetName(const QString& Name);
  void Clear();

  bool operator==(const TfrxDataSetLink& Other) const { return FName == Other.FName; }

private:
  QString FName;
  mutable TfrxDataSet* FDataSet = nullptr;
};
