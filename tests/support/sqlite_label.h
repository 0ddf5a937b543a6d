#pragma once

#include "erp/connection.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_data_set.h"
#include "labels/fill/engine.h"
#include "labels/template/report.h"
#include "labels/template/variables.h"
#include "tests/support/sqlite_fixture.h"

#include <memory>
#include <vector>

namespace guias {

// The built-in label as the window holds it, over a temporary SQLite company
// database: the item dataset reading the rows in their order, its data link,
// the report dataset over that and the label report with its engine, which
// reads Variables for names the report does not know.
class SqliteLabel {
 public:
  using Rows = std::vector<SqliteFixture::Row>;
  enum class Items { Open, Closed };

  explicit SqliteLabel(const Rows& rows, Items items = Items::Open);

  // Fills the label from the rows; false when the fill reported errors.
  bool prepare(bool clearLastReport = true) { return report->prepareReport(clearLastReport); }

  SqliteFixture db;
  Connection connection;
  ItemQuery itemQuery;
  DataSource itemSource;
  DbDataSet labelDataset;
  Variables variables;
  std::unique_ptr<Report> report;
  Engine* engine;
};

}  // namespace guias
