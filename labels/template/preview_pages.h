#pragma once

#include "labels/template/page.h"

#include <QSize>
#include <list>
#include <memory>
#include <utility>
#include <vector>

// The prepared pages of a report: an ordered list of filled pages, each
// self-contained. GetPage hands out copies, so whoever draws a page may change
// it freely; the stored page never changes.
class TfrxPreviewPages {
public:
  explicit TfrxPreviewPages(int PagesInCache = 50) : FPagesInCache(PagesInCache) {}

  // Drops all prepared pages, source copies and built pages.
  void Clear();
  // A fill starts (pages are built afresh while it runs) and ends.
  void Initialize();
  void Finish();

  // Keeps a copy of Page and everything on it as the source of its prepared
  // pages; memos in the copy lose their data binding.
  void AddSourcePage(const TfrxReportPage& Page);
  // Appends an empty prepared page made from Page (whose source copy was
  // added) and makes it current.
  void AddPage(const TfrxReportPage& Page);
  // Adds the placed band instance and its visible objects, with their values
  // as they are now, to the current page.
  void AddObject(const TfrxComponent& Band);

  int GetCount() const { return static_cast<int>(FPages.size()); }
  int CurPage() const { return FCurPage; }  // -1 when none
  // Page Index (from 0) as a page object: the source page's settings and the
  // objects as added. A copy; nullptr for an index outside the list.
  std::unique_ptr<TfrxReportPage> GetPage(int Index);
  // Drops the built pages, so the next GetPage builds afresh.
  void ClearPageCache() { FCache.clear(); }
  // Width and Height of the built page in whole report units; 0 × 0 outside the list.
  QSize GetPageSize(int Index);

  // Read by the page drawing: the copy being printed (from 1) and the print
  // scale, which printing sets to 1.0 when it starts.
  int CopyNo = 1;
  double PrintScale = 1.0;

  int PagesInCache() const { return FPagesInCache; }
  void SetPagesInCache(int Value);
  int SourcePageCount() const { return static_cast<int>(FSourcePages.size()); }

private:
  // A prepared object: its fill values over its source copy or, when it
  // differs from that copy in more than those, a whole copy of it.
  struct TPreparedObject {
    TfrxComponent* Source = nullptr;
    std::unique_ptr<TfrxComponent> Full;
    TfrxFillData Data;
    int Parent = -1;  // index of the band instance's record; -1 on the page
  };
  struct TPreparedPage {
    int Source = 0;  // index into FSourcePages
    std::vector<TPreparedObject> Objects;
  };

  static TPreparedObject Prepare(const TfrxComponent& Object, TfrxComponent* Source, int Parent, bool Shallow);
  static TfrxComponent* Counterpart(const TfrxComponent& Band, TfrxReportPage& SourcePage);
  std::unique_ptr<TfrxReportPage> Build(int Index) const;
  const TfrxReportPage* Cached(int Index);

  int FPagesInCache;
  bool FFilling = false;
  int FCurPage = -1;
  std::vector<std::unique_ptr<TfrxReportPage>> FSourcePages;  // whole copies, objects included
  std::vector<TPreparedPage> FPages;
  std::list<std::pair<int, std::unique_ptr<TfrxReportPage>>> FCache;  // most recently used first
};
