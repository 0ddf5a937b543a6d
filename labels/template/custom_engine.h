#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace guias {

class Report;

// What a report asks of its fill, and the state of a fill in progress.
// labels/fill provides the engine (Engine) and installs it in the report;
// the template itself never fills.
class CustomEngine {
 public:
  explicit CustomEngine(Report& report) : m_report(report) {}
  virtual ~CustomEngine() = default;
  CustomEngine(const CustomEngine&) = delete;
  CustomEngine& operator=(const CustomEngine&) = delete;

  // Turns the template and the rows into prepared pages; True without errors.
  virtual bool prepareReport(bool clearLastReport) = 0;
  // The value of an expression text, or an error that ends the fill.
  virtual QVariant calc(const QString& expression) = 0;

  Report& report() const { return m_report; }

  double curX = 0;
  double curY = 0;
  double pageHeight = 0;  // of the layout area, report units
  int curLine = 0;        // row being placed, from 1
  int curLineThrough = 0;
  QString curObject;  // object being filled; prefixes error messages
  QDate startDate;
  QTime startTime;
  bool running = false;
  bool terminated = false;

 private:
  Report& m_report;
};

}  // namespace guias
