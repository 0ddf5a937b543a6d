/*
 * Checks the report dataset as the fill uses it: walking the visible rows, reading columns by name
 * in any case, recording a missing column once, turning blob content into lines, honouring range
 * limits and refusing to start without data. The fixture binds the dataset to the label's report
 * and sets the engine's current object before Initialize, and Finalize runs on teardown.
 */
#include "labels/template/frx_error.h"
#include "tests/labels/fill/label_fill_fixture.h"

#include <gtest/gtest.h>

namespace {

// The name in the first row keeps its leading and trailing spaces. The nulls in the second row let
// the tests check Null reads and empty display text.
const TLabelFill::TRows Items = {
    {"A-001", " Tuerca M6 ", "8400000000059"},
    {"A-002", QVariant(), QVariant()},
};

// The report dataset read directly, as the fill reads it, while the engine
// says which object is being filled.
class ReportDataset : public testing::Test {
protected:
  ReportDataset() {
    // Set before Initialize, so that field errors have a report to be recorded on.
    DataSet.ReportRef = Label.Report.get();
    // Gives the prefix on recorded errors, "Memo9: ...".
    Label.Engine->CurObject = QStringLiteral("Memo9");
    DataSet.Initialize();
  }
  ~ReportDataset() override { DataSet.Finalize(); }

  TLabelFill Label{Items};
  TfrxDBDataset& DataSet = Label.frxDBDataset1;
};

TEST_F(ReportDataset, WalksTheVisibleRows) {
  QStringList Codes;
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) Codes << DataSet.GetValue(QStringLiteral("ItemCode")).toString();
  EXPECT_EQ(Codes, (QStringList{"A-001", "A-002"}));
  EXPECT_EQ(DataSet.RecordCount(), 2);
}

TEST_F(ReportDataset, ReadsColumnsByNameIgnoringCase) {
  DataSet.First();
  EXPECT_EQ(DataSet.GetValue(QStringLiteral("CODEBARS")).toString(), QStringLiteral("8400000000059"));
  EXPECT_EQ(DataSet.GetDisplayText(QStringLiteral("itemname")), QStringLiteral(" Tuerca M6 "));
  EXPECT_EQ(DataSet.GetFieldType(QStringLiteral("ItemName")), fftString);
  // A column that does not exist is typed fftNumeric, and no error is recorded for it.
  EXPECT_EQ(DataSet.GetFieldType(QStringLiteral("Nothing")), fftNumeric);
  EXPECT_FALSE(DataSet.IsBlobField(QStringLiteral("ItemName")));
  QStringList Fields;
  DataSet.GetFieldList(Fields);
  // The field list comes back in alphabetical order.
  EXPECT_EQ(Fields, (QStringList{"CodeBars", "ItemCode", "ItemName"}));
  EXPECT_EQ(DataSet.FieldsCount(), 3);
  DataSet.Next();
  EXPECT_TRUE(DataSet.GetValue(QStringLiteral("ItemName")).isNull());
  // A null field displays as an empty string.
  EXPECT_EQ(DataSet.GetDisplayText(QStringLiteral("ItemName")), QString());
  EXPECT_TRUE(Label.Report->Errors().IsEmpty());
}

TEST_F(ReportDataset, AMissingColumnIsRecordedOnceAfterTheObjectsName) {
  DataSet.First();
  EXPECT_TRUE(DataSet.GetValue(QStringLiteral("Precio")).isNull());
  EXPECT_EQ(DataSet.GetDisplayText(QStringLiteral("Precio")), QStringLiteral("Field not found: frxDBDataset1.\"Precio\""));
  // Two reads of the missing column leave a single recorded line, and that line carries the
  // current object's name.
  EXPECT_EQ(Label.Report->Errors().Items(), QStringList{"Memo9: Field not found: frxDBDataset1.\"Precio\""});
}

TEST_F(ReportDataset, BlobContentBecomesLines) {
  QStringList Lines{"old"};
  DataSet.First();
  // "old" is overwritten by the blob's one line.
  DataSet.AssignBlobTo(QStringLiteral("ItemName"), Lines);
  EXPECT_EQ(Lines, QStringList{" Tuerca M6 "});
}

TEST(ReportDatasetRange, CountEndsTheWalkEarly) {
  TLabelFill Label(Items);
  Label.frxDBDataset1.RangeEnd = reCount;
  // Ending after one record gives a single page, even though there are two rows.
  Label.frxDBDataset1.RangeEndCount = 1;
  ASSERT_TRUE(Label.Prepare());
  EXPECT_EQ(Label.Report->PreviewPages().GetCount(), 1);
}

TEST(ReportDatasetRange, FromTheCurrentRowToTheCurrentRow) {
  TLabelFill Label({{"A", "a", "1"}, {"B", "b", "2"}, {"C", "c", "3"}});
  // The query is moved to "B". Both range ends are Current, so only "B" is filled.
  Label.QueryGuias.MoveTo(1);
  Label.frxDBDataset1.RangeBegin = rbCurrent;
  Label.frxDBDataset1.RangeEnd = reCurrent;
  ASSERT_TRUE(Label.Prepare());
  ASSERT_EQ(Label.Report->PreviewPages().GetCount(), 1);
  EXPECT_EQ(Label.Page(0).ItemCode, QStringList{"B"});
  EXPECT_EQ(Label.QueryGuias.RecNo(), 1);  // the saved row is put back
}

TEST(ReportDatasetSetup, WithoutADataSourceThereIsNoData) {
  TfrxDBDataset Lone;
  Lone.SetName(QStringLiteral("frxDBDataset7"));
  Lone.SetUserName(QStringLiteral("frxDBDataset7"));
  try {
    // Without a source, Initialize throws EfrxError rather than returning.
    Lone.Initialize();
    FAIL() << "no error";
  } catch (const EfrxError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("DataSet frxDBDataset7 is not connected to data"));
  }
}

}  // namespace
