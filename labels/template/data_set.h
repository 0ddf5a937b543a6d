#pragma once

#include "labels/template/component.h"

#include <QStringList>
#include <QVariant>

namespace guias {

enum class RangeBegin { First, Current };
enum class RangeEnd { Last, Current, Count };
// What getFieldType reports: FieldType::Numeric stands for any type that is neither text nor boolean.
enum class FieldType { Numeric = 0, String = 1, Boolean = 2 };

// A report dataset: rows a report reads, by column name. Every dataset that
// exists is known by its userName (findDataSet); the rows come from a subclass.
class DataSet : public ReportComponent {
 public:
  DataSet();
  ~DataSet() override;

  const QString& userName() const { return m_userName; }
  // Fails with ReportError for an empty or blank name.
  virtual void setUserName(const QString& value);

  // The report this dataset belongs to, or nullptr for a dataset of the
  // window that every report may use.
  Report* ownerReport() const { return m_ownerReport; }
  void setOwnerReport(Report* report) { m_ownerReport = report; }

  virtual QString getDisplayText(const QString& index) = 0;
  virtual FieldType getFieldType(const QString& index) = 0;
  virtual QVariant getValue(const QString& index) = 0;
  virtual void initialize() {}
  virtual void finalize() {}
  virtual void open() {}
  virtual void close() {}
  virtual void first() = 0;
  virtual void next() = 0;
  virtual bool eof() = 0;
  virtual int fieldsCount() = 0;
  virtual bool isBlobField(const QString&) { return false; }
  virtual int recordCount() { return 0; }
  virtual void assignBlobTo(const QString& index, QStringList& lines) = 0;
  virtual void getFieldList(QStringList& list) = 0;

  // The report whose fill reads this dataset at the moment; its error list
  // receives the dataset's errors. Set by the fill for the span of a run.
  Report* reportRef = nullptr;

  bool enabled = true;
  bool openDataSource = true;
  RangeBegin rangeBegin = RangeBegin::First;
  RangeEnd rangeEnd = RangeEnd::Last;
  int rangeEndCount = 0;

  // Whether Dataset is a dataset that still exists.
  static bool exists(const DataSet* dataSet);
  // The first existing dataset, in order of creation, whose userName is Name
  // (ignoring case), leaving out datasets of reports other than Report.
  // nullptr for an empty name or no match.
  static DataSet* findDataSet(const Report* report, const QString& name);

 protected:
  DataSet(const DataSet& source);
  DataSet& operator=(const DataSet&) = default;

 private:
  QString m_userName;
  Report* m_ownerReport = nullptr;
};

// A dataset over a database table or query.
class CustomDbDataSet : public DataSet {
 public:
  // The column list's size.
  int fieldsCount() override;

  bool closeDataSource = false;
  bool bcdToCurrency = false;
  // "Alias=Field" lines; empty means columns are known by their own names.
  QStringList fieldAliases;

 protected:
  CustomDbDataSet() = default;
  CustomDbDataSet(const CustomDbDataSet&) = default;
  CustomDbDataSet& operator=(const CustomDbDataSet&) = default;
};

// A binding to a dataset by name, as views and data bands hold it. The
// dataset is found by name the first time it is asked for (the object is
// usually attached to its report after the name was set) and is dropped when
// it no longer exists.
class DataSetLink {
 public:
  DataSet* dataSet(const Component& owner) const;
  void setDataSet(DataSet* dataSet);
  const QString& dataSetName() const { return m_name; }
  void setDataSetName(const QString& name);
  void clear();

  bool operator==(const DataSetLink& other) const { return m_name == other.m_name; }

 private:
  QString m_name;
  mutable DataSet* m_dataSet = nullptr;
};

}  // namespace guias
