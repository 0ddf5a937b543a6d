#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

class TfrxReport;

// What a report asks of its fill, and the state of a fill in progress.
// labels/fill provides the engine (TfrxEngine) and installs it in the report;
// the template itself never fills.
class TfrxCustomEngine {
public:
  explicit TfrxCustomEngine(TfrxReport& Report) : FReport(Report) {}
  virtual ~TfrxCustomEngine() = default;
  TfrxCustomEngine(const TfrxCustomEngine&) = delete;
  TfrxCustomEngine& operator=(const TfrxCustomEngine&) = delete;

  // Turns the template and the rows into prepared pages; True without errors.
  virtual bool PrepareReport(bool ClearLastReport) = 0;
  // The value of an expression text, or an error that ends the fill.
  virtual QVariant Calc(const QString& Expression) = 0;

  TfrxReport& Report() const { return FReport; }

  double CurX = 0;
  double CurY = 0;
  double PageWidth = 0;   // layout area, report units
  double PageHeight = 0;
  int CurColumn = 1;
  int CurLine = 0;         // row being placed, from 1
  int CurLineThrough = 0;
  QString CurObject;       // object being filled; prefixes error messages
  QDate StartDate;
  QTime StartTime;
  bool Running = false;
  bool Terminated = false;
  bool FinalPass = true;
  bool FirstPage = false;
  bool LastPage = false;

private:
  TfrxReport& FReport;
};
