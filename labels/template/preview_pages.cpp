/*
 * Stores prepared pages compactly and rebuilds them on demand. addPage records a page against the
 * latest copy of its source page. addObject records the band and each visible child: only fill
 * values when an object differs from its counterpart in the source copy in nothing else, otherwise
 * a full clone. build makes a page by shallow-cloning the source page and re-creating the objects
 * in record order. getPage builds afresh during a fill or with caching off, otherwise it copies
 * from a most-recently-used cache of at most pagesInCache built pages; addObject drops the current
 * page's cached build.
 */
#include "labels/template/preview_pages.h"

#include "labels/template/memo_view.h"
#include "labels/template/report_error.h"
#include "units/units.h"

#include <algorithm>

namespace guias {

namespace {

void clearMemoBindings(Component& root) {
  if (auto* memo = dynamic_cast<CustomMemoView*>(&root)) memo->clearDataBinding();
  for (Component* child : root.objects()) clearMemoBindings(*child);
}

std::unique_ptr<ReportPage> asPage(std::unique_ptr<Component> component) {
  // Every caller passes a clone of a ReportPage, so the cast names the clone's real type.
  return std::unique_ptr<ReportPage>(static_cast<ReportPage*>(component.release()));
}

}  // namespace

void PreviewPages::clear() {
  m_pages.clear();
  m_sourcePages.clear();
  m_cache.clear();
  // With no current page, addObject throws until the next addPage.
  m_curPage = -1;
}

void PreviewPages::initialize() { m_filling = true; }

void PreviewPages::finish() { m_filling = false; }

void PreviewPages::addSourcePage(const ReportPage& page) {
  // Memos keep their binding in the source copy so that a filled memo
  // compares equal to it; every page built from it has the binding cleared.
  m_sourcePages.push_back(asPage(page.clone()));
}

void PreviewPages::addPage(const ReportPage& page) {
  // The latest source copy of that page: earlier runs may have left older ones.
  int source = -1;
  // Searching from the end finds the newest copy of a page with that name and stops there.
  for (int i = static_cast<int>(m_sourcePages.size()) - 1; i >= 0 && source < 0; --i)
    if (m_sourcePages[i]->name() == page.name()) source = i;
  if (source < 0) {
    addSourcePage(page);
    source = static_cast<int>(m_sourcePages.size()) - 1;
  }
  m_pages.push_back({source, {}});
  m_curPage = static_cast<int>(m_pages.size()) - 1;
}

Component* PreviewPages::counterpart(const Component& band, ReportPage& sourcePage) {
  const Component* parent = band.parent();
  // The band is matched by its position among the page's children, and only under a page of the
  // same name; e.g. the third child of Page1 pairs with the source's third child if that has the
  // same name.
  if (!parent || parent->name() != sourcePage.name()) return nullptr;
  const auto& siblings = parent->objects();
  const auto at = std::find(siblings.begin(), siblings.end(), &band);
  const std::size_t index = static_cast<std::size_t>(at - siblings.begin());
  if (index >= sourcePage.objects().size()) return nullptr;
  Component* source = sourcePage.objects()[index];
  return source->name() == band.name() ? source : nullptr;
}

PreviewPages::PreparedObject PreviewPages::prepare(const Component& object, Component* source, int parent,
                                                   bool shallow) {
  PreparedObject result;
  result.parent = parent;
  object.getFillData(result.data);
  // The source copy takes this row's values; everything else must already be
  // equal. (Its own values do not matter: every build overwrites them.)
  bool compact = source && source->name() == object.name() && (shallow || object.objects().empty());
  if (compact) {
    // This row's values go into the source copy before sameAs, so the comparison tests only the
    // other settings; build reapplies each record's own values, so overwriting the shared copy
    // loses nothing.
    source->setFillData(result.data);
    compact = object.sameAs(*source);
  }
  if (compact) {
    result.source = source;
  } else {
    result.full = shallow ? object.cloneShallow() : object.clone();
    // The clone loses its data binding so that nothing built from it reads data.
    clearMemoBindings(*result.full);
  }
  return result;
}

void PreviewPages::addObject(const Component& band) {
  if (m_curPage < 0) throw ReportError(QStringLiteral("No prepared page to add %1 to").arg(band.name()));
  PreparedPage& page = m_pages[m_curPage];
  Component* sourceBand = counterpart(band, *m_sourcePages[page.source]);
  const auto& objects = band.objects();
  const auto& sourceObjects = sourceBand ? sourceBand->objects() : std::vector<Component*>();
  page.objects.reserve(page.objects.size() + 1 + objects.size());
  const int bandIndex = static_cast<int>(page.objects.size());
  // The band record hangs on the page (-1); its children point back to the band's record index.
  page.objects.push_back(prepare(band, sourceBand, -1, /*Shallow=*/true));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i]->visible()) continue;
    Component* source = i < sourceObjects.size() ? sourceObjects[i] : nullptr;
    page.objects.push_back(prepare(*objects[i], source, bandIndex, /*Shallow=*/false));
  }
  // A page that grows is built afresh.
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
    if (it->first == m_curPage) {
      // A page has at most one cache entry, so one erase suffices.
      m_cache.erase(it);
      break;
    }
}

std::unique_ptr<ReportPage> PreviewPages::build(int index) const {
  const PreparedPage& prepared = m_pages[index];
  // Shallow, so the page's settings come without the source's objects; the records add them.
  std::unique_ptr<ReportPage> page = asPage(m_sourcePages[prepared.source]->cloneShallow());
  std::vector<Component*> made(prepared.objects.size());
  for (std::size_t i = 0; i < prepared.objects.size(); ++i) {
    const PreparedObject& object = prepared.objects[i];
    std::unique_ptr<Component> copy;
    if (object.full) {
      copy = object.full->clone();
    } else {
      copy = object.source->cloneShallow();
      copy->setFillData(object.data);
      if (auto* memo = dynamic_cast<CustomMemoView*>(copy.get())) memo->clearDataBinding();
    }
    made[i] = copy.get();
    (object.parent < 0 ? static_cast<Component*>(page.get()) : made[object.parent])->appendCopy(std::move(copy));
  }
  return page;
}

const ReportPage* PreviewPages::cached(int index) const {
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
    if (it->first == index) {
      // A hit moves to the front, keeping the list most recently used first.
      m_cache.splice(m_cache.begin(), m_cache, it);
      return m_cache.front().second.get();
    }
  m_cache.emplace_front(index, build(index));
  while (static_cast<int>(m_cache.size()) > m_pagesInCache) m_cache.pop_back();
  return m_cache.empty() ? nullptr : m_cache.front().second.get();
}

std::unique_ptr<ReportPage> PreviewPages::getPage(int index) const {
  if (index < 0 || index >= getCount()) return nullptr;
  // During a fill pages are still growing, so they are built directly and not cached.
  if (m_filling || m_pagesInCache <= 0) return build(index);
  return asPage(cached(index)->clone());
}

QSize PreviewPages::getPageSize(int index) {
  if (index < 0 || index >= getCount()) return QSize(0, 0);
  const ReportPage& source = *m_sourcePages[m_pages[index].source];
  // Taken from the source page, which each prepared page is built from: Width 377.953 gives 378.
  return QSize(static_cast<int>(roundHalfEven(source.width())), static_cast<int>(roundHalfEven(source.height())));
}

void PreviewPages::setPagesInCache(int value) {
  m_pagesInCache = value;
  while (static_cast<int>(m_cache.size()) > std::max(m_pagesInCache, 0)) m_cache.pop_back();
}

}  // namespace guias
