#pragma once

#include "labels/template/page.h"

#include <QSize>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace guias {

// The prepared pages of a report: an ordered list of filled pages, each
// self-contained. getPage hands out copies, so whoever draws a page may change
// it freely; the stored page never changes.
class PreviewPages {
 public:
  explicit PreviewPages(int pagesInCache = 50) : m_pagesInCache(pagesInCache) {}

  // Drops all prepared pages, source copies and built pages.
  void clear();
  // A fill starts (pages are built afresh while it runs) and ends.
  void initialize();
  void finish();

  // Keeps a copy of Page and everything on it as the source of its prepared
  // pages; memos in the copy lose their data binding.
  void addSourcePage(const ReportPage& page);
  // Appends an empty prepared page made from Page (whose source copy was
  // added) and makes it current.
  void addPage(const ReportPage& page);
  // Adds the placed band instance and its visible objects, with their values
  // as they are now, to the current page.
  void addObject(const Component& band);

  int getCount() const { return static_cast<int>(m_pages.size()); }
  int curPage() const { return m_curPage; }  // -1 when none
  // Page Index (from 0) as a page object: the source page's settings and the
  // objects as added. A copy; nullptr for an index outside the list.
  std::unique_ptr<ReportPage> getPage(int index) const;
  // Drops the built pages, so the next getPage builds afresh.
  void clearPageCache() { m_cache.clear(); }
  // Width and Height of the built page in whole report units; 0 × 0 outside the list.
  QSize getPageSize(int index);

  // Read by the page drawing: the copy being printed (from 1) and the print
  // scale, which printing sets to 1.0 when it starts.
  int copyNo = 1;
  double printScale = 1.0;

  int pagesInCache() const { return m_pagesInCache; }
  void setPagesInCache(int value);

 private:
  // A prepared object: its fill values over its source copy or, when it
  // differs from that copy in more than those, a whole copy of it.
  struct PreparedObject {
    Component* source = nullptr;
    std::unique_ptr<Component> full;
    FillData data;
    int parent = -1;  // index of the band instance's record; -1 on the page
  };
  struct PreparedPage {
    int source = 0;  // index into m_sourcePages
    std::vector<PreparedObject> objects;
  };

  static PreparedObject prepare(const Component& object, Component* source, int parent, bool shallow);
  static Component* counterpart(const Component& band, ReportPage& sourcePage);
  std::unique_ptr<ReportPage> build(int index) const;
  const ReportPage* cached(int index) const;

  int m_pagesInCache;
  bool m_filling = false;
  int m_curPage = -1;
  std::vector<std::unique_ptr<ReportPage>> m_sourcePages;  // whole copies, objects included
  std::vector<PreparedPage> m_pages;
  // Most recently used first; built on demand, so reading a page may fill it.
  mutable std::list<std::pair<int, std::unique_ptr<ReportPage>>> m_cache;
};

}  // namespace guias
