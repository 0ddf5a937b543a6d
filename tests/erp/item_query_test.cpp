#include "erp/connection.h"
#include "erp/database_error.h"
#include "erp/item_query.h"
#include "tests/support/sqlite_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using TRows = std::vector<TSqliteFixture::TRow>;

// An opened item dataset over a temporary SQLite company database.
class TOpenItems {
public:
  explicit TOpenItems(const TRows& Rows) : FDb(Rows), FConnection(TConnectionSettings::SQLiteFile(FDb.Path())), FQuery(FConnection, Statement()) {
    FQuery.Open();
  }
  TItemQuery& Query() { return FQuery; }
  QString CurrentCode() { return FQuery.FieldValues(QStringLiteral("itemcode")).toString(); }

private:
  static QString Statement() { return QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY rowid"); }
  TSqliteFixture FDb;
  TConnection FConnection;
  TItemQuery FQuery;
};

const TRows Catalogue = {
    {"C1", "Tuerca M6", "8400000000059"},
    {"C2", "Tornillo M8", "8400000000058"},
    {"C3", "Tornillo M6", "STAR*1"},
    {"C4", "100% algodón", "PCT%2"},
    {"C5", "Guion_bajo", "A'B#C"},
    {"C6", QVariant(), QVariant()},
    {"C7", "tornillo minúsculas", "8400000000058"},
    {"C8", "", "ABC"},
};

struct TLocateCase {
  const char* Name;
  const char* Column;
  QString Text;
  TLocateOptions Options;
  const char* ExpectedCode;  // nullptr: no match, the current row stays on C1
};

class LocateTest : public testing::TestWithParam<TLocateCase> {};

TEST_P(LocateTest, FindsTheSmallestMatchingValue) {
  const TLocateCase& Case = GetParam();
  TOpenItems Items(Catalogue);
  const bool Found = Items.Query().Locate(QString::fromLatin1(Case.Column), Case.Text, Case.Options);
  EXPECT_EQ(Found, Case.ExpectedCode != nullptr);
  EXPECT_EQ(Items.CurrentCode(), QString::fromLatin1(Case.ExpectedCode ? Case.ExpectedCode : "C1"));
}

INSTANTIATE_TEST_SUITE_P(
    ItemDataset, LocateTest,
    testing::Values(
        TLocateCase{"prefix_winner_is_smallest_value_not_first_row", "itemname", "Tor", loPartialKey, "C3"},
        TLocateCase{"equal_values_keep_the_query_order", "codebars", "8400000000058", loPartialKey, "C2"},
        TLocateCase{"last_digit_decides", "codebars", "840000000005", loPartialKey, "C2"},
        TLocateCase{"prefix_is_case_sensitive", "itemname", "torn", loPartialKey, "C7"},
        TLocateCase{"star_is_literal", "codebars", "STAR*", loPartialKey, "C3"},
        TLocateCase{"percent_is_literal", "codebars", "PCT%", loPartialKey, "C4"},
        TLocateCase{"percent_matches_nothing_else", "codebars", "%", loPartialKey, nullptr},
        TLocateCase{"underscore_is_literal", "itemname", "Guion_", loPartialKey, "C5"},
        TLocateCase{"apostrophe_and_hash_are_literal", "codebars", "A'B#", loPartialKey, "C5"},
        TLocateCase{"column_name_ignores_case", "ITEMNAME", "100", loPartialKey, "C4"},
        TLocateCase{"no_match_keeps_the_row", "codebars", "999", loPartialKey, nullptr},
        TLocateCase{"unknown_column_is_no_match", "nosuch", "C", loPartialKey, nullptr},
        TLocateCase{"without_partial_key_the_value_must_equal", "itemcode", "C", {}, nullptr},
        TLocateCase{"empty_text_matches_an_empty_value_not_null", "itemname", "", loPartialKey, "C8"},
        TLocateCase{"longer_than_every_value", "itemcode", "C1-and-more", loPartialKey, nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ItemDataset, LocateOnAClosedDatasetFailsWithTheComponentName) {
  TSqliteFixture Db({});
  TConnection Connection(TConnectionSettings::SQLiteFile(Db.Path()));
  TItemQuery Query(Connection, QStringLiteral("SELECT nothing FROM nowhere"));
  EXPECT_THROW(Query.Open(), EDatabaseError);
  EXPECT_FALSE(Query.Active());
  try {
    Query.Locate(QStringLiteral("codebars"), QStringLiteral("1"), loPartialKey);
    FAIL() << "Locate on a closed dataset must fail";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("QueryGuias: Cannot perform this operation on a closed dataset"));
  }
  try {
    Query.FieldValues(QStringLiteral("itemcode"));
    FAIL() << "FieldValues on a closed dataset must fail";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("QueryGuias: Field 'itemcode' not found"));
  }
}

TEST(ItemDataset, AnEmptyQueryHasNoCurrentRow) {
  TOpenItems Items({});
  EXPECT_EQ(Items.Query().RecNo(), -1);
  EXPECT_TRUE(Items.Query().Eof());
  EXPECT_TRUE(Items.Query().FieldValues(QStringLiteral("ItemCode")).isNull());
  EXPECT_FALSE(Items.Query().Locate(QStringLiteral("itemcode"), QStringLiteral("A"), loPartialKey));
}

TEST(ItemDataset, RestrictionShowsExactlyTheRowsOfOneCodeInQueryOrder) {
  TOpenItems Items({{"A'1", "first", "1"}, {"B", "other", "2"}, {"A'1", "second", "3"}, {"A'", "prefix only", "4"}});
  TItemQuery& Q = Items.Query();
  Q.MoveTo(1);
  Q.RestrictToItemCode(QStringLiteral("A'1"));
  ASSERT_EQ(Q.RecordCount(), 2);
  EXPECT_EQ(Q.RecNo(), 0);
  std::vector<QString> Walked;
  for (Q.First(); !Q.Eof(); Q.Next()) Walked.push_back(Q.FieldValues(QStringLiteral("ItemName")).toString());
  EXPECT_EQ(Walked, (std::vector<QString>{"first", "second"}));
  EXPECT_EQ(Q.RecNo(), 1) << "the walk leaves the current row on the last visible row";

  Q.RestrictToItemCode(QStringLiteral("A'1"));
  EXPECT_EQ(Q.RecNo(), 1) << "the same restriction again does not move the current row";

  Q.ClearRestriction();
  EXPECT_EQ(Q.RecordCount(), 4);
  EXPECT_EQ(Q.RecNo(), 0) << "clearing shows the whole list from its first row";
  Q.MoveTo(2);
  Q.ClearRestriction();
  EXPECT_EQ(Q.RecNo(), 2) << "clearing without a restriction does not move the current row";
}

TEST(ItemDataset, LookupCopyIsRebuiltAfterRestrictionAndPerColumn) {
  TOpenItems Items({{"B", "zeta", "2"}, {"A", "alfa", "1"}});
  TItemQuery& Q = Items.Query();
  EXPECT_TRUE(Q.Locate(QStringLiteral("itemname"), QStringLiteral("z"), loPartialKey));
  EXPECT_EQ(Q.RecNo(), 0);
  EXPECT_TRUE(Q.Locate(QStringLiteral("codebars"), QStringLiteral("1"), loPartialKey));
  EXPECT_EQ(Q.RecNo(), 1);
  Q.RestrictToItemCode(QStringLiteral("B"));
  EXPECT_FALSE(Q.Locate(QStringLiteral("codebars"), QStringLiteral("1"), loPartialKey))
      << "a row outside the restriction is not a match";
  Q.ClearRestriction();
  EXPECT_TRUE(Q.Locate(QStringLiteral("codebars"), QStringLiteral("1"), loPartialKey));
  EXPECT_EQ(Q.RecNo(), 1);
}

TEST(ItemDataset, ReadersAreToldWhereTheCurrentRowWent) {
  TOpenItems Items(Catalogue);
  TItemQuery& Q = Items.Query();
  QSignalSpy Moves(&Q, &TItemQuery::CurrentChanged);
  QSignalSpy Rows(&Q, &TItemQuery::RowsChanged);
  Q.Locate(QStringLiteral("itemcode"), QStringLiteral("C5"), loPartialKey);
  Q.Next();
  Q.RestrictToItemCode(QStringLiteral("C2"));
  ASSERT_EQ(Moves.size(), 3);
  EXPECT_EQ(Moves[0], (QList<QVariant>{4, true})) << "a Locate match asks the grid to centre the row";
  EXPECT_EQ(Moves[1], (QList<QVariant>{5, false}));
  EXPECT_EQ(Moves[2], (QList<QVariant>{0, false}));
  EXPECT_EQ(Rows.size(), 1);
}

}  // namespace
