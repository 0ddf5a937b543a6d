/*
 * Checks PreviewPages, a store of prepared pages built from one source page. addPage starts a page
 * and addObject records an object's values at that moment. getPage hands back a separate page
 * object rebuilt from those records, through a cache whose size can be set. The tests change the
 * template's views between calls to show which values each page keeps.
 */
#include "labels/template/preview_pages.h"
#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// The label's page and band, and a store with the page as its source.
class PreviewPagesTest : public testing::Test {
 protected:
  // m_report is set by its member initializer before this body runs, so its page and band can be
  // read here; the page is registered as the source once, before any label is added.
  PreviewPagesTest() {
    m_page = m_report->reportPages().front();
    m_band = dynamic_cast<MasterData*>(m_page->objects().front());
    m_barCode = dynamic_cast<BarcodeView*>(m_band->objects()[0]);
    m_memo = dynamic_cast<MemoView*>(m_band->objects()[2]);
    m_store.addSourcePage(*m_page);
  }

  // One page holding the band at Top, with the barcode showing Value.
  void addLabel(const QString& value, double top = 0) {
    // The page is started before the barcode and band change, and the values that count are those
    // at addObject, so a later label can show another text and top.
    m_store.addPage(*m_page);
    m_barCode->text = value;
    m_band->setTop(top);
    m_store.addObject(*m_band);
  }

  // A built page's first object is the band, and the barcode is the band's first child, as in the
  // template.
  static BarcodeView& barCodeOf(ReportPage& built) {
    return *dynamic_cast<BarcodeView*>(built.objects().front()->objects()[0]);
  }

  std::unique_ptr<Report> m_report = createLabelReport();
  ReportPage* m_page;
  MasterData* m_band;
  BarcodeView* m_barCode;
  MemoView* m_memo;
  PreviewPages m_store;
};

TEST_F(PreviewPagesTest, PagesHoldTheValuesOfTheMomentTheyWereAdded) {
  addLabel(QStringLiteral("A1"));
  addLabel(QStringLiteral("B2"));
  // Changed after both labels were added, so neither stored page may show it.
  m_barCode->text = QStringLiteral("later");
  ASSERT_EQ(m_store.getCount(), 2);
  // The current page is the index of the last one added: two pages give 1.
  EXPECT_EQ(m_store.curPage(), 1);
  const auto first = m_store.getPage(0);
  const auto second = m_store.getPage(1);
  EXPECT_EQ(barCodeOf(*first).text, QStringLiteral("A1"));
  EXPECT_EQ(barCodeOf(*second).text, QStringLiteral("B2"));
  EXPECT_EQ(first->name(), QStringLiteral("Page1"));
  EXPECT_DOUBLE_EQ(first->paperWidth(), 100);
  EXPECT_EQ(first->paperSize(), 256);
  EXPECT_DOUBLE_EQ(first->objects().front()->top(), 0);
  EXPECT_DOUBLE_EQ(barCodeOf(*first).absTop(), 37.7953);
}

TEST_F(PreviewPagesTest, GetPageHandsOutCopiesThatMayBeChanged) {
  addLabel(QStringLiteral("A1"));
  {
    // The copy is destroyed at the end of this block; its changes must not reach the next getPage
    // or a rebuild after clearPageCache.
    const auto drawn = m_store.getPage(0);
    barCodeOf(*drawn).setWidth(194);
    barCodeOf(*drawn).setLeft(50);
  }
  const auto again = m_store.getPage(0);
  EXPECT_DOUBLE_EQ(barCodeOf(*again).width(), 129);
  EXPECT_DOUBLE_EQ(barCodeOf(*again).left(), 18.89765);
  m_store.clearPageCache();
  EXPECT_DOUBLE_EQ(barCodeOf(*m_store.getPage(0)).width(), 129);
}

TEST_F(PreviewPagesTest, CopiesOfMemosReadNoData) {
  addLabel(QStringLiteral("A1"));
  const auto built = m_store.getPage(0);
  auto* copy = dynamic_cast<MemoView*>(built->objects().front()->objects()[2]);
  EXPECT_TRUE(copy->dataSetName().isEmpty());
  EXPECT_TRUE(copy->dataField.isEmpty());
  EXPECT_EQ(copy->memo, m_memo->memo);
  // The template keeps its binding.
  EXPECT_EQ(m_memo->dataField, QStringLiteral("ItemCode"));
}

TEST_F(PreviewPagesTest, InvisibleObjectsAreLeftOut) {
  m_memo->setVisible(false);
  addLabel(QStringLiteral("A1"));
  const auto built = m_store.getPage(0);
  ASSERT_EQ(built->objects().front()->objects().size(), 3u);
  for (const Component* object : built->objects().front()->objects()) EXPECT_NE(object->name(), m_memo->name());
}

TEST_F(PreviewPagesTest, OutsideTheListThereIsNoPage) {
  addLabel(QStringLiteral("A1"));
  // Indexes outside 0 to count minus one give no page and a size of 0 x 0, rather than failing.
  EXPECT_EQ(m_store.getPage(1), nullptr);
  EXPECT_EQ(m_store.getPage(-1), nullptr);
  EXPECT_EQ(m_store.getPageSize(0), QSize(378, 189));
  EXPECT_EQ(m_store.getPageSize(1), QSize(0, 0));
  m_store.clear();
  EXPECT_EQ(m_store.getCount(), 0);
  EXPECT_EQ(m_store.curPage(), -1);
  EXPECT_EQ(m_store.getPage(0), nullptr);
}

TEST_F(PreviewPagesTest, ManyPagesThroughASmallCache) {
  m_store.setPagesInCache(2);
  for (int i = 0; i < 5; ++i) addLabel(QString::number(i));
  // With room for two pages, walking five pages backwards twice makes the cache drop and rebuild
  // pages, and each rebuilt page must still carry its own number.
  for (int round = 0; round < 2; ++round)
    for (int i = 4; i >= 0; --i) EXPECT_EQ(barCodeOf(*m_store.getPage(i)).text, QString::number(i));
  // A cache of zero pages still builds each page on request.
  m_store.setPagesInCache(0);
  EXPECT_EQ(barCodeOf(*m_store.getPage(3)).text, QStringLiteral("3"));
}

TEST_F(PreviewPagesTest, AddingToAPageAfterItWasBuiltShowsTheNewObject) {
  addLabel(QStringLiteral("A1"));
  EXPECT_EQ(m_store.getPage(0)->objects().size(), 1u);
  // A second copy of the band goes onto a page that was already read, so a kept copy would show
  // one object; getPage must show both.
  m_band->setTop(158.74026);
  m_store.addObject(*m_band);
  EXPECT_EQ(m_store.getPage(0)->objects().size(), 2u);
}

TEST_F(PreviewPagesTest, EveryValueOfTheMomentIsKeptNotOnlyTheFilledOnes) {
  addLabel(QStringLiteral("A1"));
  // Changed after the source copy was taken: the page must still show it.
  m_memo->hAlign = HAlign::Right;
  m_memo->memo = QStringList{"x"};
  m_memo->value = 42;
  m_barCode->tagStr = QStringLiteral("tag");
  m_barCode->setFont(Font{QStringLiteral("Courier New"), -9, clRed, 1, FontStyle::Bold});
  addLabel(QStringLiteral("B2"), 10);
  const auto first = m_store.getPage(0);
  const auto second = m_store.getPage(1);
  auto& firstMemo = *dynamic_cast<MemoView*>(first->objects().front()->objects()[2]);
  auto& secondMemo = *dynamic_cast<MemoView*>(second->objects().front()->objects()[2]);
  // The first page keeps the alignment it had when added, while the second shows the later one.
  EXPECT_EQ(firstMemo.hAlign, HAlign::Left);
  EXPECT_EQ(secondMemo.hAlign, HAlign::Right);
  EXPECT_EQ(secondMemo.memo, QStringList{"x"});
  EXPECT_EQ(secondMemo.value, QVariant(42));
  EXPECT_TRUE(secondMemo.dataField.isEmpty());
  EXPECT_EQ(barCodeOf(*second).tagStr, QStringLiteral("tag"));
  EXPECT_EQ(barCodeOf(*second).font().name, QStringLiteral("Courier New"));
  EXPECT_EQ(barCodeOf(*first).font().name, QStringLiteral("Arial"));
  EXPECT_DOUBLE_EQ(second->objects().front()->top(), 10);
  // The band's top of 10 moves the barcode's absolute top from 37.7953 on the first page to
  // 47.7953.
  EXPECT_DOUBLE_EQ(barCodeOf(*second).absTop(), 47.7953);
}

}  // namespace

}  // namespace guias
