/*
 * Drives the report dataset directly, the way a fill reads it, to check row walking, lookup of
 * columns by name, the single error recorded for a missing column, blob reading, the range
 * settings and setup without a data source. The fixture gives the dataset its report and names the
 * engine's current object before initializing, and finalizes it when each test ends. The range and
 * setup tests build their own label or dataset instead.
 */
#include "labels/template/report_error.h"
#include "tests/labels/fill/label_fill_fixture.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// Two rows of code, name and bar code. The first name keeps its surrounding spaces so the tests
// can see that values come back untrimmed. The second row's name and bar code are null.
const LabelFill::Rows items = {
    {"A-001", " Tuerca M6 ", "8400000000059"},
    {"A-002", QVariant(), QVariant()},
};

// The report dataset read directly, as the fill reads it, while the engine
// says which object is being filled.
class ReportDataset : public testing::Test {
 protected:
  ReportDataset() {
    // The report must be set before initialize, because missing-column errors are recorded on it.
    m_dataSet.reportRef = m_label.report.get();
    // Recorded errors are prefixed with this name, which is why the missing-column test expects
    // "Memo9: ...".
    m_label.engine->curObject = QStringLiteral("Memo9");
    m_dataSet.initialize();
  }
  // Pairs with the initialize in the constructor, so every test releases the dataset.
  ~ReportDataset() override { m_dataSet.finalize(); }

  LabelFill m_label{items};
  DbDataSet& m_dataSet = m_label.labelDataset;
};

TEST_F(ReportDataset, WalksTheVisibleRows) {
  QStringList codes;
  for (m_dataSet.first(); !m_dataSet.eof(); m_dataSet.next())
    codes << m_dataSet.getValue(QStringLiteral("ItemCode")).toString();
  EXPECT_EQ(codes, (QStringList{"A-001", "A-002"}));
  EXPECT_EQ(m_dataSet.recordCount(), 2);
}

TEST_F(ReportDataset, ReadsColumnsByNameIgnoringCase) {
  m_dataSet.first();
  EXPECT_EQ(m_dataSet.getValue(QStringLiteral("CODEBARS")).toString(), QStringLiteral("8400000000059"));
  EXPECT_EQ(m_dataSet.getDisplayText(QStringLiteral("itemname")), QStringLiteral(" Tuerca M6 "));
  EXPECT_EQ(m_dataSet.getFieldType(QStringLiteral("ItemName")), FieldType::String);
  // An unknown column reports Numeric instead of failing, and records no error.
  EXPECT_EQ(m_dataSet.getFieldType(QStringLiteral("Nothing")), FieldType::Numeric);
  EXPECT_FALSE(m_dataSet.isBlobField(QStringLiteral("ItemName")));
  QStringList fields;
  m_dataSet.getFieldList(fields);
  // Field names come back sorted alphabetically.
  EXPECT_EQ(fields, (QStringList{"CodeBars", "ItemCode", "ItemName"}));
  EXPECT_EQ(m_dataSet.fieldsCount(), 3);
  m_dataSet.next();
  EXPECT_TRUE(m_dataSet.getValue(QStringLiteral("ItemName")).isNull());
  // A null value reads as Null, and its display text is an empty string.
  EXPECT_EQ(m_dataSet.getDisplayText(QStringLiteral("ItemName")), QString());
  EXPECT_TRUE(m_label.report->errors().isEmpty());
}

TEST_F(ReportDataset, AMissingColumnIsRecordedOnceAfterTheObjectsName) {
  m_dataSet.first();
  EXPECT_TRUE(m_dataSet.getValue(QStringLiteral("Precio")).isNull());
  EXPECT_EQ(m_dataSet.getDisplayText(QStringLiteral("Precio")),
            QStringLiteral("Field not found: frxDBDataset1.\"Precio\""));
  // getValue and getDisplayText were both called for the missing column, yet the report holds one
  // line, prefixed by the current object.
  EXPECT_EQ(m_label.report->errors().items(), QStringList{"Memo9: Field not found: frxDBDataset1.\"Precio\""});
}

TEST_F(ReportDataset, BlobContentBecomesLines) {
  QStringList lines{"old"};
  m_dataSet.first();
  // The list's old content is replaced, not appended to.
  m_dataSet.assignBlobTo(QStringLiteral("ItemName"), lines);
  EXPECT_EQ(lines, QStringList{" Tuerca M6 "});
}

TEST(ReportDatasetRange, CountEndsTheWalkEarly) {
  LabelFill label(items);
  label.labelDataset.rangeEnd = RangeEnd::Count;
  // With a Count end of 1, only the first of the two rows is filled, so there is one page.
  label.labelDataset.rangeEndCount = 1;
  ASSERT_TRUE(label.prepare());
  EXPECT_EQ(label.report->previewPages().getCount(), 1);
}

TEST(ReportDatasetRange, FromTheCurrentRowToTheCurrentRow) {
  LabelFill label({{"A", "a", "1"}, {"B", "b", "2"}, {"C", "c", "3"}});
  // Row index 1 is "B", so the Current-to-Current range fills only that row.
  label.itemQuery.moveTo(1);
  label.labelDataset.rangeBegin = RangeBegin::Current;
  label.labelDataset.rangeEnd = RangeEnd::Current;
  ASSERT_TRUE(label.prepare());
  ASSERT_EQ(label.report->previewPages().getCount(), 1);
  EXPECT_EQ(label.page(0).itemCode, QStringList{"B"});
  EXPECT_EQ(label.itemQuery.recNo(), 1);  // the saved row is put back
}

TEST(ReportDatasetSetup, WithoutADataSourceThereIsNoData) {
  DbDataSet lone;
  lone.setName(QStringLiteral("frxDBDataset7"));
  lone.setUserName(QStringLiteral("frxDBDataset7"));
  try {
    // With no data source set, initialize throws a ReportError that names the dataset.
    lone.initialize();
    FAIL() << "no error";
  } catch (const ReportError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("DataSet frxDBDataset7 is not connected to data"));
  }
}

}  // namespace

}  // namespace guias
