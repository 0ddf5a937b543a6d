/*
 * Tests ItemQuery against a temporary SQLite company database: locate with prefix or exact keys,
 * restriction to one item code, error messages on a closed dataset, and the currentChanged and
 * rowsChanged signals. Each expected answer is either written into a case table or worked out by a
 * brute-force walk over the rows, using the database's rules: case ignored, accents significant,
 * trailing blanks ignored, and equal keys kept in query order. OpenItems builds the path each
 * dataset test uses: fixture database, then connection, then query, opened at once. The later
 * tests build LookupIndex and LookupCopies directly over a RowStore. Copies that are partly
 * sorted, built by the worker or built as rows arrive must answer exactly as a copy of all rows
 * built at once.
 */
#include "erp/item_query.h"
#include "erp/connection.h"
#include "erp/database_error.h"
#include "erp/lookup_copies.h"
#include "erp/lookup_index.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QThread>
#include <random>

namespace guias {

namespace {

using Rows = std::vector<SqliteFixture::Row>;

// An opened item dataset over a temporary SQLite company database.
class OpenItems {
 public:
  // The initialisers run in member declaration order, so the database file exists before the
  // connection names it and the connection exists before the query uses it; reordering the three
  // fields would break this.
  explicit OpenItems(const Rows& rows)
      : m_db(rows),
        m_connection(ConnectionSettings::sqLiteFile(m_db.path())),
        m_query(m_connection, SqliteFixture::itemsInRowOrder()) {
    // Opening here leaves the current row on the first row, which every test takes as its start
    // (C1 for the catalogue); a failing open throws out of the constructor.
    m_query.open();
  }
  ItemQuery& query() { return m_query; }
  // On an open but empty query fieldValues gives a null value, so this returns an empty string
  // instead of throwing.
  QString currentCode() { return m_query.fieldValues(QStringLiteral("itemcode")).toString(); }

 private:
  SqliteFixture m_db;
  Connection m_connection;
  ItemQuery m_query;
};

// Each row is item code, item name, barcode. The values hold %, _, *, ' and # to show they are
// matched literally, a null row (C6), an empty name (C8), and a barcode shared by C2 and C7 to
// show ties keep query order.
const Rows catalogue = {
    {"C1", "Tuerca M6", "8400000000059"},
    {"C2", "Tornillo M8", "8400000000058"},
    {"C3", "Tornillo M6", "STAR*1"},
    {"C4", "100% algodón", "PCT%2"},
    {"C5", "Guion_bajo", "A'B#C"},
    {"C6", QVariant(), QVariant()},
    {"C7", "tornillo minúsculas", "8400000000058"},
    {"C8", "", "ABC"},
};

// One parameterised locate call: the column as typed, the text, the options, and the code of the
// row that must become current.
struct LocateCase {
  const char* name;
  const char* column;
  QString text;
  LocateOptions options;
  const char* expectedCode;  // nullptr: no match, the current row stays on C1
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LocateCase& testCase, std::ostream* out) { *out << testCase.name; }

class LocateTest : public testing::TestWithParam<LocateCase> {};

// Worked case: prefix "Tor" matches C2 "Tornillo M8" and C3 "Tornillo M6"; "Tornillo M6" sorts
// lower, so C3 wins although C2 comes first in the query.
TEST_P(LocateTest, FindsTheSmallestMatchingValue) {
  const LocateCase& testCase = GetParam();
  OpenItems items(catalogue);
  const bool found = items.query().locate(QString::fromLatin1(testCase.column), testCase.text, testCase.options);
  EXPECT_EQ(found, testCase.expectedCode != nullptr);
  EXPECT_EQ(items.currentCode(), QString::fromLatin1(testCase.expectedCode ? testCase.expectedCode : "C1"));
}

// For last_digit_decides the prefix matches C1 (…059) and C2 (…058), and the smaller …058 wins; C7
// has the same barcode but comes later. For the empty text, every non-null value begins with it
// and C8's empty name is the smallest, while C6's null never matches. Each case name becomes the
// test name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    ItemDataset, LocateTest,
    testing::Values(
        LocateCase{"prefix_winner_is_smallest_value_not_first_row", "itemname", "Tor", LocateOption::PartialKey, "C3"},
        LocateCase{"equal_values_keep_the_query_order", "codebars", "8400000000058", LocateOption::PartialKey, "C2"},
        LocateCase{"last_digit_decides", "codebars", "840000000005", LocateOption::PartialKey, "C2"},
        LocateCase{"prefix_ignores_case_smallest_folded_value_wins", "itemname", "torn", LocateOption::PartialKey,
                   "C3"},
        LocateCase{"star_is_literal", "codebars", "STAR*", LocateOption::PartialKey, "C3"},
        LocateCase{"percent_is_literal", "codebars", "PCT%", LocateOption::PartialKey, "C4"},
        LocateCase{"percent_matches_nothing_else", "codebars", "%", LocateOption::PartialKey, nullptr},
        LocateCase{"underscore_is_literal", "itemname", "Guion_", LocateOption::PartialKey, "C5"},
        LocateCase{"apostrophe_and_hash_are_literal", "codebars", "A'B#", LocateOption::PartialKey, "C5"},
        LocateCase{"column_name_ignores_case", "ITEMNAME", "100", LocateOption::PartialKey, "C4"},
        LocateCase{"no_match_keeps_the_row", "codebars", "999", LocateOption::PartialKey, nullptr},
        LocateCase{"unknown_column_is_no_match", "nosuch", "C", LocateOption::PartialKey, nullptr},
        LocateCase{"without_partial_key_the_value_must_equal", "itemcode", "C", {}, nullptr},
        LocateCase{"empty_text_matches_an_empty_value_not_null", "itemname", "", LocateOption::PartialKey, "C8"},
        LocateCase{"longer_than_every_value", "itemcode", "C1-and-more", LocateOption::PartialKey, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Compared as the company database does: case ignored, accents significant,
// trailing blanks ignored, equal keys in query order.
const Rows mixedCase = {
    {"c-10", "tornillo m8", "1"}, {"C-10", "Tornillo M6", "2"}, {"K1", "Cañón", "3"}, {"K2", "TORNILLO M6", "4"},
    {"K3", "Tornillo  ", "5"},    {"K4", "Árbol", "6"},         {"K5", "zeta", "7"},
};

class ComparisonTest : public testing::TestWithParam<LocateCase> {};

TEST_P(ComparisonTest, ComparesLikeTheCompanyDatabase) {
  const LocateCase& testCase = GetParam();
  OpenItems items(mixedCase);
  // Row 6 is K5, the last row, so a failed search is seen to leave the current row where it was
  // rather than on the first row.
  items.query().moveTo(6);
  const bool found = items.query().locate(QString::fromLatin1(testCase.column), testCase.text, testCase.options);
  EXPECT_EQ(found, testCase.expectedCode != nullptr);
  EXPECT_EQ(items.currentCode(), QString::fromLatin1(testCase.expectedCode ? testCase.expectedCode : "K5"));
}

constexpr LocateOptions prefix = LocateOption::PartialKey;

// Worked case: "torn" folded is a prefix of "tornillo m8", of "tornillo m6" twice and of K3's
// "tornillo" once its trailing blanks go; "tornillo" is the smallest, so K3. For "TORNILLO M",
// C-10 and K2 tie on "tornillo m6" and C-10, earlier in the query, wins. "canon" and "arbol" find
// nothing because ñ, ó and á stay distinct letters.
INSTANTIATE_TEST_SUITE_P(
    ItemDataset, ComparisonTest,
    testing::Values(LocateCase{"lower_case_prefix", "itemname", "torn", prefix, "K3"},
                    LocateCase{"upper_case_prefix", "itemname", "TORN", prefix, "K3"},
                    LocateCase{"capitalised_prefix", "itemname", "Torn", prefix, "K3"},
                    LocateCase{"trailing_blank_in_the_text_is_ignored", "itemname", "tornillo ", prefix, "K3"},
                    LocateCase{"trailing_blanks_in_the_value_are_ignored", "itemname", "TORNILLO", {}, "K3"},
                    LocateCase{"smallest_value_wins", "itemname", "t", prefix, "K3"},
                    LocateCase{"equal_keys_keep_the_query_order", "itemname", "tornillo m6", {}, "C-10"},
                    LocateCase{"equal_key_prefix_keeps_the_query_order", "itemname", "TORNILLO M", prefix, "C-10"},
                    LocateCase{"accent_is_significant", "itemname", "canon", prefix, nullptr},
                    LocateCase{"accent_without_case", "itemname", "CAÑÓN", {}, "K1"},
                    LocateCase{"accented_capital_folds", "itemname", "ár", prefix, "K4"},
                    LocateCase{"unaccented_is_another_letter", "itemname", "arbol", prefix, nullptr},
                    LocateCase{"upper_case_code_finds_the_first_in_query_order", "itemcode", "C-10", {}, "c-10"},
                    LocateCase{"lower_case_code_prefix", "itemcode", "c-1", prefix, "c-10"},
                    LocateCase{"case_insensitive_option_changes_nothing", "itemname", "torn",
                               LocateOption::PartialKey | LocateOption::CaseInsensitive, "K3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Descriptions that share their first 16, 32 and more code units, in mixed
// letter case, some equal, some a prefix of others: every prefix search finds
// the smallest value that begins with it, the first in query order among equals.
TEST(ItemDataset, PrefixSearchOverLongSharedPrefixesFindsTheSmallestValue) {
  // The stems share long leading runs, in both letter cases, so that keys compare equal over their
  // first 16, 32 and more code units.
  const QStringList stems = {QStringLiteral("Tornillo hexagonal galvanizado "),
                             QStringLiteral("TORNILLO HEXAGONAL GALVANIZADO M6 x 20 acero inoxidable A2 "),
                             QStringLiteral("Tornillo hexagonal galvanizado m6 x 20 acero inoxidable a2 caja 100 "),
                             QStringLiteral("Tuerca")};
  const QString letters = QStringLiteral("aAbBñÑ 9");
  // A fixed seed makes every run draw the same rows and searches.
  std::mt19937 random(20261215);
  Rows rows;
  QStringList names;
  for (int i = 0; i < 400; ++i) {
    QString name = stems[random() % stems.size()];
    // Appends 0 to 23 characters drawn from letters, which mix case, ñ and Ñ, a blank and a digit,
    // so some names equal others and some are prefixes of others.
    for (int n = random() % 24; n > 0; --n) name += letters[random() % letters.size()];
    names << name;
    rows.push_back({QStringLiteral("R%1").arg(i), name, QStringLiteral("%1").arg(i)});
  }
  OpenItems items(rows);
  for (int i = 0; i < 200; ++i) {
    const QString& name = names[random() % names.size()];
    // A prefix of random length, from empty to the whole name, with trimmed() dropping blanks at
    // its ends; half of them are upper-cased, and empty ones are skipped because they would match
    // every row.
    QString typed = name.left(random() % (name.size() + 1)).trimmed();
    if (random() % 2) typed = typed.toUpper();
    if (typed.isEmpty()) continue;
    const QString key = LookupIndex::keyOf(typed);
    // Brute-force answer: the smallest key that begins with the typed key. The strict less-than
    // keeps the earliest row among equal keys; rows were appended in order, so row i has code R i.
    int expected = -1;
    for (int row = 0; row < names.size(); ++row) {
      const QString value = LookupIndex::keyOf(names[row]);
      if (value.startsWith(key) && (expected < 0 || value < LookupIndex::keyOf(names[expected]))) expected = row;
    }
    SCOPED_TRACE(typed.toStdString());
    // The typed text was cut from an existing name, so a match is required and the first miss
    // stops the test.
    ASSERT_TRUE(items.query().locate(QStringLiteral("itemname"), typed, LocateOption::PartialKey));
    EXPECT_EQ(items.currentCode(), QStringLiteral("R%1").arg(expected));
  }
}

TEST(ItemDataset, RestrictionComparesCodesIgnoringCaseAndTrailingBlanks) {
  OpenItems items(mixedCase);
  ItemQuery& q = items.query();
  // The trailing blank is ignored and case is folded, so both c-10 and C-10 are shown.
  q.restrictToItemCode(QStringLiteral("C-10 "));
  ASSERT_EQ(q.recordCount(), 2);
  // Row numbers count visible rows under a restriction, so 1 is C-10, the second of the two.
  q.moveTo(1);
  EXPECT_EQ(items.currentCode(), QStringLiteral("C-10"));
  q.restrictToItemCode(QStringLiteral("c-10"));
  EXPECT_EQ(q.recNo(), 1) << "the same code in other letters is the same restriction";
  q.first();
  EXPECT_EQ(items.currentCode(), QStringLiteral("c-10"));
  // A new code replaces the restriction instead of narrowing it.
  q.restrictToItemCode(QStringLiteral("K3"));
  EXPECT_EQ(q.recordCount(), 1);
}

TEST(ItemDataset, LocateOnAClosedDatasetFailsWithTheComponentName) {
  SqliteFixture db({});
  Connection connection(ConnectionSettings::sqLiteFile(db.path()));
  // A query that names no real table makes open throw and leaves the dataset closed.
  ItemQuery query(connection, QStringLiteral("SELECT nothing FROM nowhere"));
  EXPECT_THROW(query.open(), DatabaseError);
  EXPECT_FALSE(query.active());
  try {
    query.locate(QStringLiteral("codebars"), QStringLiteral("1"), LocateOption::PartialKey);
    FAIL() << "Locate on a closed dataset must fail";
  } catch (const DatabaseError& e) {
    // Errors carry the component name as a prefix of the message.
    EXPECT_EQ(e.message(), QStringLiteral("QueryGuias: Cannot perform this operation on a closed dataset"));
  }
  try {
    // On a closed dataset fieldValues reports the field as not found, not the closed state.
    query.fieldValues(QStringLiteral("itemcode"));
    FAIL() << "FieldValues on a closed dataset must fail";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("QueryGuias: Field 'itemcode' not found"));
  }
}

TEST(ItemDataset, AnEmptyQueryHasNoCurrentRow) {
  OpenItems items({});
  EXPECT_EQ(items.query().recNo(), -1);
  EXPECT_TRUE(items.query().eof());
  // The field name is given in other letters than elsewhere and still gives a null value, not an
  // error.
  EXPECT_TRUE(items.query().fieldValues(QStringLiteral("ItemCode")).isNull());
  EXPECT_FALSE(items.query().locate(QStringLiteral("itemcode"), QStringLiteral("A"), LocateOption::PartialKey));
}

TEST(ItemDataset, RestrictionShowsExactlyTheRowsOfOneCodeInQueryOrder) {
  // "A'" is a prefix of "A'1" but not equal to it, so the restriction must leave it out; the
  // apostrophe also shows the code is compared literally.
  OpenItems items({{"A'1", "first", "1"}, {"B", "other", "2"}, {"A'1", "second", "3"}, {"A'", "prefix only", "4"}});
  ItemQuery& q = items.query();
  q.moveTo(1);
  // The current row was on row 1, "B", which the restriction hides; restricting puts it on the
  // first visible row.
  q.restrictToItemCode(QStringLiteral("A'1"));
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.recNo(), 0);
  std::vector<QString> walked;
  // The walk visits only the visible rows, in query order.
  for (q.first(); !q.eof(); q.next()) walked.push_back(q.fieldValues(QStringLiteral("ItemName")).toString());
  EXPECT_EQ(walked, (std::vector<QString>{"first", "second"}));
  EXPECT_EQ(q.recNo(), 1) << "the walk leaves the current row on the last visible row";

  q.restrictToItemCode(QStringLiteral("A'1"));
  EXPECT_EQ(q.recNo(), 1) << "the same restriction again does not move the current row";

  q.clearRestriction();
  EXPECT_EQ(q.recordCount(), 4);
  EXPECT_EQ(q.recNo(), 0) << "clearing shows the whole list from its first row";
  // Row 2 of the unrestricted list is the second "A'1".
  q.moveTo(2);
  q.clearRestriction();
  EXPECT_EQ(q.recNo(), 2) << "clearing without a restriction does not move the current row";
}

TEST(ItemDataset, LookupCopyIsRebuiltAfterRestrictionAndPerColumn) {
  // The order by name and the order by barcode both differ from query order, so each search shows
  // which copy answered.
  OpenItems items({{"B", "zeta", "2"}, {"A", "alfa", "1"}});
  ItemQuery& q = items.query();
  EXPECT_TRUE(q.locate(QStringLiteral("itemname"), QStringLiteral("z"), LocateOption::PartialKey));
  EXPECT_EQ(q.recNo(), 0);
  // A second column gets its own sorted copy; the one for itemname cannot answer it.
  EXPECT_TRUE(q.locate(QStringLiteral("codebars"), QStringLiteral("1"), LocateOption::PartialKey));
  EXPECT_EQ(q.recNo(), 1);
  // Under the restriction only row 0 is visible, so barcode "1" on row 1 is not found even though
  // the barcode copy already holds it.
  q.restrictToItemCode(QStringLiteral("B"));
  EXPECT_FALSE(q.locate(QStringLiteral("codebars"), QStringLiteral("1"), LocateOption::PartialKey))
      << "a row outside the restriction is not a match";
  q.clearRestriction();
  EXPECT_TRUE(q.locate(QStringLiteral("codebars"), QStringLiteral("1"), LocateOption::PartialKey));
  EXPECT_EQ(q.recNo(), 1);
}

// Enough rows that the worker is still building when the first searches come.
Rows manyItems(int count) {
  // Codes are drawn from K0 to K(count/2 − 1), so most codes repeat across rows; count must be at
  // least 2 or the modulo divides by zero.
  std::mt19937 random(20261216);
  const QStringList words = {QStringLiteral("Tornillo"), QStringLiteral("tuerca"), QStringLiteral("ARANDELA"),
                             QStringLiteral("Cañón"), QStringLiteral("perno")};
  Rows rows;
  for (int i = 0; i < count; ++i) {
    const QString name = words[random() % words.size()] + QStringLiteral(" %1").arg(random() % 1000);
    // About one barcode in fifty is null.
    const QVariant barcode = random() % 50 == 0 ? QVariant() : QVariant(QString::number(random() % 100000));
    rows.push_back({QStringLiteral("K%1").arg(random() % (count / 2)), name, barcode});
  }
  return rows;
}

// Copies built by the worker, searched while it builds them and after the
// print command's restriction, find what copies built on demand find.
TEST(ItemDataset, CopiesBuiltAheadFindWhatCopiesBuiltOnDemandFind) {
  const SqliteFixture db(manyItems(20000));
  Connection connection(ConnectionSettings::sqLiteFile(db.path()));
  // ahead gets a worker through prepareLookups, while onDemand builds each copy the first time it
  // is searched; both use the same connection.
  ItemQuery ahead(connection, SqliteFixture::itemsInRowOrder());
  ItemQuery onDemand(connection, SqliteFixture::itemsInRowOrder());
  ahead.open();
  onDemand.open();
  const QStringList columns = {QStringLiteral("codebars"), QStringLiteral("itemcode"), QStringLiteral("itemname")};
  ahead.prepareLookups(columns);
  const auto code = [](ItemQuery& q) { return q.fieldValues(QStringLiteral("itemcode")).toString(); };
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {  // the same again once the workers are done
      // Polls every 5 ms for up to 60 seconds; the ASSERT below names any column that never became
      // ready.
      QDeadlineTimer deadline(60000);
      while (!std::all_of(columns.begin(), columns.end(), [&](const QString& c) { return ahead.lookupReady(c); }) &&
             !deadline.hasExpired())
        QThread::msleep(5);
      for (const QString& column : columns) ASSERT_TRUE(ahead.lookupReady(column)) << column.toStdString();
    }
    // Columns are searched in another order than they were prepared in, so a search can reach a
    // copy the worker has not finished.
    for (const QString& column : {columns[2], columns[0], columns[1]})
      for (const char* typed : {"T", "tuerca 4", "CAÑ", "12", "9", "K1", "K99", "zz"}) {
        SCOPED_TRACE(column.toStdString() + " " + typed);
        // Both the found flag and the resulting current row must agree.
        EXPECT_EQ(ahead.locate(column, QString::fromUtf8(typed), LocateOption::PartialKey),
                  onDemand.locate(column, QString::fromUtf8(typed), LocateOption::PartialKey));
        EXPECT_EQ(code(ahead), code(onDemand));
      }
    // The restriction runs through the item-code copy, so its row count is compared as well.
    ahead.restrictToItemCode(QStringLiteral("K7"));
    onDemand.restrictToItemCode(QStringLiteral("K7"));
    EXPECT_EQ(ahead.recordCount(), onDemand.recordCount());
    ahead.clearRestriction();
    onDemand.clearRestriction();
  }
}

// Copies ordered while the rows arrive are sorted a stretch at a time: over
// rows enough for several stretches, with values
// that repeat from one stretch to the next, they find what copies ordered
// after the load find, in every mode, at once (wherever the worker is) and
// once finished, and so does guias-print's one pass over the codes.
TEST(ItemDataset, CopiesBuiltWhileTheRowsArriveFindWhatCopiesBuiltAfterFind) {
  const SqliteFixture db(manyItems(200000));
  Connection connection(ConnectionSettings::sqLiteFile(db.path()));
  const QStringList columns = {QStringLiteral("codebars"), QStringLiteral("itemcode"), QStringLiteral("itemname")};
  ItemQuery following(connection, SqliteFixture::itemsInRowOrder());
  // Set before open, so the copies are sorted while the rows arrive; after has no lookup columns
  // and builds each copy on demand once loaded.
  following.setLookupColumns(columns);
  ItemQuery after(connection, SqliteFixture::itemsInRowOrder());
  after.open();
  following.open();
  const auto code = [](ItemQuery& q) { return q.fieldValues(QStringLiteral("itemcode")).toString(); };
  const auto compare = [&] {
    for (const QString& column : columns)
      for (const char* typed : {"T", "tornillo 99", "TUERCA 1", "cañón 5", "Cañón 999", "1", "99999", "K1", "k4242",
                                "K99999", "K0", "zz", ""}) {
        for (const LocateOptions options : {LocateOptions(LocateOption::PartialKey), LocateOptions()}) {
          SCOPED_TRACE(column.toStdString() + " '" + typed + "' partial " + std::to_string(options.toInt()));
          // Both start on the first row, so a failed search leaves them on the same row and recNo
          // can be compared.
          after.first();
          following.first();
          EXPECT_EQ(following.locate(column, QString::fromUtf8(typed), options),
                    after.locate(column, QString::fromUtf8(typed), options));
          EXPECT_EQ(code(following), code(after));
          EXPECT_EQ(following.recNo(), after.recNo());
        }
      }
    // Other letters and a trailing blank on one side must give the same restriction as the plain
    // code.
    following.restrictToItemCode(QStringLiteral("k7 "));
    after.restrictToItemCode(QStringLiteral("K7"));
    EXPECT_EQ(following.recordCount(), after.recordCount());
    EXPECT_EQ(following.fieldValues(QStringLiteral("itemname")), after.fieldValues(QStringLiteral("itemname")));
    following.clearRestriction();
    after.clearRestriction();
  };
  {
    SCOPED_TRACE("at once, wherever the worker is");
    compare();
  }
  QDeadlineTimer deadline(60000);
  while (!std::all_of(columns.begin(), columns.end(), [&](const QString& c) { return following.lookupReady(c); }) &&
         !deadline.hasExpired())
    QThread::msleep(5);
  // following is never searched between the two passes, yet all its copies must finish.
  for (const QString& column : columns) ASSERT_TRUE(following.lookupReady(column)) << "ready without being asked";
  compare();

  const QStringList codes = {"K7", "k7 ", "K12345", "K100000", "K0", "K7"};
  ItemQuery scanned(connection, SqliteFixture::itemsInRowOrder());
  scanned.open();
  // For each code in order, the row indexes holding it; the repeated K7 and the spelling "k7 "
  // check that repeats and case variants each get a full answer.
  const std::vector<std::vector<int>> byScan = scanned.rowsOfItemCodes(codes);
  EXPECT_FALSE(scanned.lookupReady(QStringLiteral("itemcode"))) << "one pass, no copy ordered for it";
  const std::vector<std::vector<int>> byCopy = following.rowsOfItemCodes(codes);
  for (qsizetype i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(codes[i].toStdString());
    after.restrictToItemCode(codes[i]);
    std::vector<QString> restrictedNames, scannedNames;
    for (int visible = 0; visible < after.recordCount(); ++visible)
      restrictedNames.push_back(after.visibleValue(visible, 1).toString());
    // store().value reads the name by raw row index, visibleValue by position within the
    // restriction; both lists must come out in the same query order.
    for (const int row : byScan[i]) scannedNames.push_back(scanned.store().value(row, 1).toString());
    EXPECT_EQ(scannedNames, restrictedNames);
    EXPECT_EQ(byCopy[i], byScan[i]);
    after.clearRestriction();
  }
  EXPECT_FALSE(byScan[0].empty());
  // With 200000 rows the codes stop at K99999, so K100000 has no rows.
  EXPECT_TRUE(byScan[3].empty());
}

// A copy extended in many small stretches, a block each, answers every
// search as the copy of all rows at once.
TEST(LookupIndex, ExtendedStretchByStretchItAnswersAsTheWholeCopy) {
  // A bare store with one string column, filled with manyItems' barcodes.
  RowStore store;
  store.setFields({{QStringLiteral("ItemCode"), QMetaType::QString, 50}});
  const Rows rows = manyItems(6000);
  for (const auto& row : rows) {
    store.appendCell(0, row[2]);  // barcodes: repeated, some null
    store.endRow();
  }
  const LookupIndex whole(store, 0);
  // The Following copy starts empty and each extend sorts rows up to the given end; 6000 is not a
  // multiple of 97, so the last call covers the 83 rows after 5917.
  LookupIndex following(store, 0, LookupIndex::Following{});
  for (int end = 97; end < store.rowCount(); end += 97) following.extend(end);
  following.extend(store.rowCount());
  for (const char* typed : {"", "1", "12", "123", "99999", "5", "0", "7a", "x"}) {
    SCOPED_TRACE(typed);
    // findFirst and findAll take keys already passed through keyOf, as the query builds them.
    const QString key = LookupIndex::keyOf(QString::fromLatin1(typed));
    for (const bool partial : {true, false}) EXPECT_EQ(following.findFirst(key, partial), whole.findFirst(key, partial));
    EXPECT_EQ(following.findAll(key), whole.findAll(key));
  }
}

// Ties, case, accents, trailing blanks and nulls, with the copy sorted up to
// every row in turn (in blocks of two) and the rest read from the store: each
// search answers as the definition does, the smallest key and then the first
// row, and finds every equal row in query order.
TEST(LookupIndex, PartlySortedCopyAnswersAsTheWholeOrder) {
  // Folded keys: rows 0, 3 (trailing blanks dropped) and 9 tie on "abc", rows 5 and 6 tie on "ab",
  // row 4 "ábc" stays distinct, row 2 is null and row 7 empty.
  const std::vector<QVariant> values = {"abc", "ABD", QVariant(), "abc  ", QString::fromUtf8("Ábc"), "ab", "AB ", "",
                                        "b",   "ABC", "a",        "zz"};
  RowStore store;
  store.setFields({{QStringLiteral("CodeBars"), QMetaType::QString, 20}});
  for (const QVariant& value : values) {
    store.appendCell(0, value);
    store.endRow();
  }
  // Independent of the copy: Qt's whole-string folding and a walk over every row.
  const auto keyOf = [](const QString& text) {
    // The reference key drops only trailing blanks and then case-folds the whole string.
    QString key = text;
    while (key.endsWith(u' ')) key.chop(1);
    return key.toCaseFolded();
  };
  const auto expectedFirst = [&](const QString& key, bool partial) {
    std::optional<int> best;
    for (int row = 0; row < int(values.size()); ++row) {
      if (values[row].isNull()) continue;
      const QString value = keyOf(values[row].toString());
      if (!(partial ? value.startsWith(key) : value == key)) continue;
      // The strict less-than keeps the earliest row among equal keys.
      if (!best || value < keyOf(values[*best].toString())) best = row;
    }
    return best;
  };
  // sorted runs from 0, where every row is read from the store, to 12, where the copy covers every
  // row.
  for (int sorted = 0; sorted <= int(values.size()); ++sorted) {
    LookupIndex copy(store, 0, LookupIndex::Following{});
    // Steps of two reach exactly sorted, e.g. for 5 it extends to 2, 4 and then 5.
    for (int end = 2; end < sorted; end += 2) copy.extend(end);
    copy.extend(sorted);
    ASSERT_EQ(copy.rowsSorted(), sorted);
    for (const char* typed : {"a", "ab", "abc", "ABC ", "Á", "áb", "b", "", "c", "zz", "zzz"}) {
      const QString key = LookupIndex::keyOf(QString::fromUtf8(typed));
      SCOPED_TRACE(std::to_string(sorted) + " rows sorted, '" + typed + "'");
      // Worked case: prefix "ab" gives row 5 (row 6 ties, later); prefix "a" gives row 10; "ABC "
      // folds to "abc", giving row 0 exact and rows 0, 3 and 9 from findAll.
      EXPECT_EQ(copy.findFirst(key, true), expectedFirst(key, true));
      EXPECT_EQ(copy.findFirst(key, false), expectedFirst(key, false));
      std::vector<int> equal;
      for (int row = 0; row < int(values.size()); ++row)
        if (!values[row].isNull() && keyOf(values[row].toString()) == key) equal.push_back(row);
      EXPECT_EQ(copy.findAll(key), equal);
    }
  }
}

// The worker kept to the first stretch of rows (the rest not yet arrived, as
// far as it knows): the copies it is on are handed out at once, unfinished,
// and answer in every mode, prefix and exact, as copies of all rows do; so
// they do once finished.
TEST(LookupCopies, CopiesAskedForWhileTheWorkerSortsAnswerAsFinishedOnes) {
  RowStore store;
  store.setFields({{QStringLiteral("ItemCode"), QMetaType::QString, 20},
                   {QStringLiteral("ItemName"), QMetaType::QString, 100},
                   {QStringLiteral("CodeBars"), QMetaType::QString, 20}});
  // Three stretches of rows, so holding the worker to the first leaves two unsorted.
  for (const auto& row : manyItems(3 * LookupCopies::stretchRows)) {
    for (int column = 0; column < 3; ++column) store.appendCell(column, row[column]);
    store.endRow();
  }
  std::vector<std::unique_ptr<LookupIndex>> whole;
  for (int column = 0; column < 3; ++column) whole.push_back(std::make_unique<LookupIndex>(store, column));
  LookupCopies copies(store);
  copies.follow({2, 0, 1});
  // Tells the copies that only the first stretch has arrived; rowsComplete releases the rest.
  copies.rowsArrived(LookupCopies::stretchRows);
  const auto compare = [&](const char* when) {
    for (int column = 0; column < 3; ++column)
      for (const char* typed : {"T", "tornillo 99", "CAÑÓN 5", "1", "99999", "k1", "K4242", "K0", "zz", ""}) {
        SCOPED_TRACE(std::string(when) + ", column " + std::to_string(column) + " '" + typed + "'");
        const QString key = LookupIndex::keyOf(QString::fromUtf8(typed));
        // Handed out at once, however far its sorting has gone.
        const LookupIndex& copy = copies.of(column);
        for (const bool partial : {true, false})
          EXPECT_EQ(copy.findFirst(key, partial), whole[column]->findFirst(key, partial));
        EXPECT_EQ(copy.findAll(key), whole[column]->findAll(key));
      }
  };
  compare("while sorting");
  for (int column = 0; column < 3; ++column) {
    EXPECT_FALSE(copies.ready(column)) << "the worker cannot have gone past the rows it was given";
    EXPECT_LE(copies.of(column).rowsSorted(), LookupCopies::stretchRows);
  }
  copies.rowsComplete(store.rowCount());
  QDeadlineTimer deadline(60000);
  while (!(copies.ready(0) && copies.ready(1) && copies.ready(2)) && !deadline.hasExpired()) QThread::msleep(5);
  for (int column = 0; column < 3; ++column) ASSERT_TRUE(copies.ready(column));
  compare("finished");
}

TEST(ItemDataset, RestrictionAndItsClearingKeepTheLookupCopies) {
  OpenItems items(catalogue);
  ItemQuery& q = items.query();
  // No copy exists before the first search.
  EXPECT_FALSE(q.lookupReady(QStringLiteral("itemname")));
  q.locate(QStringLiteral("itemname"), QStringLiteral("T"), LocateOption::PartialKey);
  q.restrictToItemCode(QStringLiteral("C2"));
  q.clearRestriction();
  EXPECT_TRUE(q.lookupReady(QStringLiteral("ItemName")));
  // Column names are compared ignoring case, and the restriction built an item-code copy that its
  // clearing kept.
  EXPECT_TRUE(q.lookupReady(QStringLiteral("itemcode"))) << "the restriction's own copy";
  EXPECT_FALSE(q.lookupReady(QStringLiteral("codebars"))) << "never searched, never prepared";
  EXPECT_FALSE(q.lookupReady(QStringLiteral("nosuch")));
}

// The worker reads the rows: a dataset that goes while it builds stops it
// first (the sanitizer builds see any read after the rows are gone).
TEST(ItemDataset, DatasetGoesWhileItsCopiesAreBuilt) {
  const SqliteFixture db(manyItems(20000));
  Connection connection(ConnectionSettings::sqLiteFile(db.path()));
  for (int i = 0; i < 5; ++i) {
    // q is destroyed at the end of each pass while its worker may still be reading rows, so the
    // dataset must stop the worker first.
    ItemQuery q(connection, SqliteFixture::itemsInRowOrder());
    q.open();
    q.prepareLookups({QStringLiteral("itemname"), QStringLiteral("codebars"), QStringLiteral("itemcode")});
    q.prepareLookups({QStringLiteral("itemname")});  // once per dataset: no second worker
  }
  ItemQuery closed(connection, QStringLiteral("SELECT nothing FROM nowhere"));
  EXPECT_THROW(closed.open(), DatabaseError);
  // After a failed open no worker starts and no copy becomes ready.
  closed.prepareLookups({QStringLiteral("itemname")});
  EXPECT_FALSE(closed.lookupReady(QStringLiteral("itemname")));
}

TEST(ItemDataset, ReadersAreToldWhereTheCurrentRowWent) {
  OpenItems items(catalogue);
  ItemQuery& q = items.query();
  // currentChanged carries the new row and whether the grid should centre it; rowsChanged fires
  // when the visible rows change.
  QSignalSpy moves(&q, &ItemQuery::currentChanged);
  QSignalSpy rows(&q, &ItemQuery::rowsChanged);
  // C5 is row 4; next moves to row 5; restricting to C2 leaves one row with the current row on 0.
  // Only the restriction changes the rows, so rowsChanged fires once.
  q.locate(QStringLiteral("itemcode"), QStringLiteral("C5"), LocateOption::PartialKey);
  q.next();
  q.restrictToItemCode(QStringLiteral("C2"));
  ASSERT_EQ(moves.size(), 3);
  EXPECT_EQ(moves[0], (QList<QVariant>{4, true})) << "a Locate match asks the grid to centre the row";
  EXPECT_EQ(moves[1], (QList<QVariant>{5, false}));
  EXPECT_EQ(moves[2], (QList<QVariant>{0, false}));
  EXPECT_EQ(rows.size(), 1);
}

}  // namespace

}  // namespace guias
