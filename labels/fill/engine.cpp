/*
 * Runs the fill of a Report. prepareReport refuses to re-enter, binds the datasets and checks that
 * each one exists. run then initializes every dataset, registers every source page and fills the
 * visible pages. runPage places loose objects first, then walks each MasterData band that has a
 * dataset, in top order, placing the band once per row and starting a new preview page when it
 * does not fit. Expressions are compiled once per run and cached. calc, get and resolveName answer
 * Dataset."Field" names, system values and variables, and errors pile up in the report's error
 * list, which decides prepareReport's result.
 */
#include "labels/fill/engine.h"

#include "labels/fill/encoded_barcodes.h"
#include "labels/template/band.h"
#include "labels/template/page.h"
#include "labels/template/report.h"
#include "labels/template/report_error.h"
#include "labels/template/variables.h"
#include "labels/template/view.h"
#include "platform/event_pump.h"

#include <algorithm>

namespace guias {

namespace {

const QString errorsHeading = QStringLiteral("The following error(s) have occured:");
const QString divisionByZero = QStringLiteral("Floating point division by zero");
const QStringList aggregateNames = {QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"),
                                    QStringLiteral("AVG"), QStringLiteral("COUNT")};

// Spaces before the bracket are ignored: "SUM (Price)" gives head SUM and counts, while a name
// without '(' never does.
bool isAggregate(const QString& name) {
  const qsizetype bracket = name.indexOf(u'(');
  if (bracket < 0) return false;
  QString head = name.left(bracket);
  head.remove(u' ');
  return aggregateNames.contains(head, Qt::CaseInsensitive);
}

QString messageOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// The report takes ownership; the returned reference stays valid while the report keeps this
// engine.
Engine& installEngine(Report& report, const Variables& variables) {
  auto engine = std::make_unique<Engine>(report, variables);
  Engine& result = *engine;
  report.setEngine(std::move(engine));
  return result;
}


bool Engine::prepareReport(bool clearLastReport) {
  // A running fill makes a second call return false without touching pages or errors.
  if (running) return false;
  Report& r = report();
  if (clearLastReport) r.previewPages().clear();
  r.errors().clear();
  terminated = false;
  bool result = false;

  r.bindDatasets();
  for (const DataSetItem& item : r.datasets())
    if (!item.dataSet()) r.errors().add(QStringLiteral("Dataset \"%1\" does not exist").arg(item.dataSetName));

  if (r.errors().isEmpty()) {
    // With destroyForms, the report is restored from this snapshot after the run; the errors are
    // copied first, because restoring would otherwise replace them.
    const std::unique_ptr<Report> snapshot = r.engineOptions.destroyForms ? r.snapshot() : nullptr;
    try {
      m_expressions.clear();
      m_compileCount = 0;
      curObject.clear();
      if (!terminated) result = run();
    } catch (const std::exception& e) {
      r.errors().add(messageOf(e));
      result = false;
    }
    if (snapshot) {
      const ErrorList errors = r.errors();
      r.restore(*snapshot);
      r.errors() = errors;
    }
  }

  // Errors logged during the run without an exception, such as unknown variables, still make the
  // result false.
  return result && r.errors().isEmpty();
}

QString fillErrorText(const Report& report) {
  return errorsHeading + QStringLiteral("\r\n") + report.errors().text();
}

void Engine::pump() {
  // Events are pumped only when thread-safe mode is off.
  if (m_pump && !report().engineOptions.enableThreadSafe) m_pump->processMessages();
}

bool Engine::run() {
  Report& r = report();
  PreviewPages& pages = r.previewPages();
  pages.setPagesInCache(r.previewOptions.pagesInCache);
  pages.initialize();
  startDate = QDate::currentDate();
  startTime = QTime::currentTime();
  running = true;
  pump();

  std::vector<DataSet*> prepared;
  const auto finish = [&] {
    for (DataSet* dataSet : prepared) {
      dataSet->finalize();
      dataSet->reportRef = nullptr;
    }
    pages.finish();
    running = false;
    pump();
  };
  try {
    for (const DataSetItem& item : r.datasets()) {
      DataSet* dataSet = item.dataSet();
      dataSet->reportRef = &r;
      // Listed before initialize is called, so a dataset whose initialize throws is still
      // finalized and unhooked by finish.
      prepared.push_back(dataSet);
      dataSet->initialize();
    }
    const std::vector<ReportPage*> reportPages = r.reportPages();
    // All source pages are registered before any page is filled.
    for (ReportPage* page : reportPages) pages.addSourcePage(*page);
    for (ReportPage* page : reportPages) {
      if (terminated) break;
      if (page->visible()) runPage(*page);
    }
  } catch (...) {
    // The datasets are released and the store closed on the way out too; a
    // failure while doing so must not hide the error that ended the run.
    try {
      finish();
    } catch (const std::exception&) {
    }
    // Rethrows the original error after cleanup, even if finish itself failed.
    throw;
  }
  finish();
  return true;
}

bool Engine::hasRows(ReportPage& page) {
  for (Component* object : page.objects()) {
    auto* band = dynamic_cast<MasterData*>(object);
    DataSet* dataSet = band ? band->dataSet() : nullptr;
    if (!dataSet) continue;
    // Moves each dataset to its first row and stops at the first band with rows; runBand calls
    // first again, so the move does no harm.
    dataSet->first();
    if (!dataSet->eof()) return true;
  }
  return false;
}

void Engine::runPage(ReportPage& page) {
  if (!report().engineOptions.printIfEmpty && !hasRows(page)) return;
  pageHeight = page.layoutHeight();
  curX = 0;
  curY = 0;
  newPage(page);

  std::vector<MasterData*> masters;
  for (Component* object : page.objects()) {
    if (auto* band = dynamic_cast<MasterData*>(object)) {
      if (band->dataSet()) masters.push_back(band);
    } else if (!dynamic_cast<Band*>(object)) {
      placeLooseObject(page, *object);
    }
  }
  // A stable sort keeps page order for bands with the same top.
  std::stable_sort(masters.begin(), masters.end(),
                   [](const MasterData* a, const MasterData* b) { return a->top() < b->top(); });

  pump();
  for (MasterData* band : masters) {
    if (terminated) break;
    runBand(page, *band);
  }
}

void Engine::newPage(ReportPage& page) {
  report().previewPages().addPage(page);
  curY = 0;
  pump();
}

// curPage counts from 0, so indices 1, 3, … (the second, fourth page) are the mirrored ones.
bool Engine::onMirroredPage() const { return report().previewPages().curPage() % 2 == 1; }

void Engine::placeLooseObject(ReportPage& page, Component& object) {
  auto* view = dynamic_cast<ReportComponent*>(&object);
  if (!view || !view->visible()) return;
  curObject = view->name();
  view->beforePrint();
  view->getData();
  {
    // The inner scope restores the barcodes' sizes before afterPrint runs.
    const EncodedBarcodes encoded(*view, page, onMirroredPage());
    report().previewPages().addObject(*view);
  }
  view->afterPrint();
}

void Engine::runBand(ReportPage& page, MasterData& band) {
  std::vector<ReportComponent*> objects;
  for (Component* object : band.objects())
    if (auto* component = dynamic_cast<ReportComponent*>(object)) objects.push_back(component);
  DataSet* dataSet = band.dataSet();
  dataSet->first();
  int row = 1;
  while (!dataSet->eof()) {
    curLine = row;
    curLineThrough = row;
    placeBand(page, band, objects);
    ++row;
    dataSet->next();
    pump();
    // With rowCount 2: row 1 is placed, row becomes 2, which passes; row 2 is placed, row becomes
    // 3 and the loop stops, so two rows are printed. rowCount 0 means no limit.
    if ((band.rowCount > 0 && row > band.rowCount) || terminated) break;
  }
}

void Engine::placeBand(ReportPage& page, MasterData& band, const std::vector<ReportComponent*>& objects) {
  curObject = band.name();
  band.beforePrint();
  // Every object gets beforePrint, but only visible ones fetch their data.
  for (ReportComponent* object : objects) {
    curObject = object->name();
    object->beforePrint();
    if (object->visible()) object->getData();
  }

  // A band that fits exactly stays; one that does not goes to a new page,
  // unless the page is still empty (a band taller than the page would
  // otherwise leave a blank page before it).
  const double free = pageHeight - curY;
  // Example: 10 units left and a band 10 high keeps the band on this page; at curY 0 no new page
  // is ever started.
  if (free < band.height() && curY > 0) newPage(page);
  band.setLeft(curX);
  band.setTop(curY);
  {
    const EncodedBarcodes encoded(band, page, onMirroredPage());
    report().previewPages().addObject(band);
  }
  curY += band.height();

  for (ReportComponent* object : objects) object->afterPrint();
  band.afterPrint();
}

QVariant Engine::calc(const QString& expression) {
  // Plain names and dataset fields are answered directly and never compiled.
  if (std::optional<QVariant> direct = resolveName(expression)) return *direct;

  QString error;
  QVariant value;
  Expression* compiled = nullptr;
  if (const auto found = m_expressions.find(expression); found != m_expressions.end()) {
    compiled = found->second.get();
  } else {
    // A failed compile is not cached, so the same expression is compiled and fails again on each
    // call.
    try {
      auto made = Expression::compile(expression, *this);
      ++m_compileCount;
      compiled = made.get();
      m_expressions.emplace(expression, std::move(made));
    } catch (const CompileError& e) {
      error = QStringLiteral("Error in expression '%1': %2").arg(expression, messageOf(e));
    }
  }
  if (compiled) {
    try {
      value = compiled->evaluate(*this);
    } catch (const std::exception& e) {
      error = messageOf(e);
    }
  }
  // With ignoreDevByZero, a division by zero returns whatever value was set before the failure
  // instead of raising.
  if (error.isEmpty() || (error == divisionByZero && report().engineOptions.ignoreDevByZero)) return value;
  if (!curObject.isEmpty()) error = curObject + QStringLiteral(": ") + error;
  report().errors().add(error);
  // The error is both logged and thrown, so prepareReport reports it once through the error list.
  throw ReportError(error);
}

QVariant Engine::get(const QString& name) {
  // Aggregates go through calc; any other unknown name is logged and yields a null QVariant
  // without throwing.
  if (isAggregate(name)) return calc(name);
  if (std::optional<QVariant> value = resolveName(name)) return *value;
  report().errors().add(QStringLiteral("Unknown variable or datafield: ") + name);
  return QVariant();
}

std::optional<QVariant> Engine::identifier(const QString& name) {
  // Order of lookup: system values, then the report's variables, then this engine's variables.
  if (std::optional<QVariant> value = systemValue(name)) return value;
  if (std::optional<QVariant> value = report().variables.find(name)) return value;
  return m_variables.find(name);
}

std::optional<QVariant> Engine::resolveName(const QString& name) {
  Report& r = report();
  // Example: labelDataset."Price" splits at ." into dataset labelDataset and, after the closing
  // quote is chopped, field Price; an unknown dataset falls through to identifier.
  const qsizetype split = name.indexOf(QStringLiteral(".\""));
  if (split >= 0) {
    DataSet* dataSet = r.getDataset(QStringView(name).left(split));
    QString field = name.mid(split + 2);
    field.chop(1);  // the closing quotation mark
    if (dataSet && !field.isEmpty()) {
      QVariant value = dataSet->getValue(field);
      // With convertNulls a null becomes "", false or 0 by field type, and an unknown field reads
      // as Numeric and so becomes 0.
      if (value.isNull() && r.engineOptions.convertNulls) {
        switch (dataSet->getFieldType(field)) {
          case FieldType::String:
            return QVariant(QStringLiteral(""));
          case FieldType::Boolean:
            return QVariant(false);
          case FieldType::Numeric:
            return QVariant(0);
        }
      }
      return value;
    }
  }
  return identifier(name);
}

std::optional<QVariant> Engine::systemValue(const QString& name) const {
  const auto is = [&name](const char* system) { return name.compare(QLatin1String(system), Qt::CaseInsensitive) == 0; };
  const PreviewPages& pages = report().previewPages();
  if (is("Date")) return QVariant(startDate);
  if (is("Time")) return QVariant(startTime);
  // Page counts from 1, unlike curPage.
  if (is("Page") || is("Page#")) return QVariant(pages.curPage() + 1);
  if (is("TotalPages")) return QVariant(pages.getCount());
  if (is("TotalPages#")) return QVariant(0);
  if (is("Line")) return QVariant(curLine);
  if (is("Line#")) return QVariant(curLineThrough);
  // CopyName# comes from the engine's variables and is an empty string when unset.
  if (is("CopyName#")) return m_variables.find(name).value_or(QVariant(QString()));
  return std::nullopt;
}

}  // namespace guias
