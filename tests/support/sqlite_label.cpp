/*
 * Links the fixture's rows through an item query in rowid order and a data source into the label
 * dataset. It then builds the report and installs its engine over the variables, and relies on the
 * members being declared in this order.
 */
#include "tests/support/sqlite_label.h"

#include "labels/template/label_template.h"

namespace guias {

SqliteLabel::SqliteLabel(const Rows& rows, Items items)
    : db(rows),
      connection(ConnectionSettings::sqLiteFile(db.path())),
      itemQuery(connection, SqliteFixture::itemsInRowOrder()),
      itemSource(&itemQuery) {
  // With Items::Closed the query is left unopened, so the label is built over a closed dataset.
  if (items == Items::Open) itemQuery.open();
  nameAsLabelDataSet(labelDataset);
  labelDataset.dataSource = &itemSource;
  report = createLabelReport();
  engine = &installEngine(*report, variables);
}

}  // namespace guias
