#include "labels/template/preview_pages.h"

#include "labels/template/frx_error.h"
#include "labels/template/memo_view.h"
#include "labels/template/units.h"

#include <algorithm>

namespace {

void ClearMemoBindings(TfrxComponent& Root) {
  if (auto* Memo = dynamic_cast<TfrxCustomMemoView*>(&Root)) Memo->ClearDataBinding();
  for (TfrxComponent* Child : Root.Objects()) ClearMemoBindings(*Child);
}

std::unique_ptr<TfrxReportPage> AsPage(std::unique_ptr<TfrxComponent> Component) {
  return std::unique_ptr<TfrxReportPage>(static_cast<TfrxReportPage*>(Component.release()));
}

}  // namespace

void TfrxPreviewPages::Clear() {
  FPages.clear();
  FSourcePages.clear();
  FCache.clear();
  FCurPage = -1;
}

void TfrxPreviewPages::Initialize() { FFilling = true; }

void TfrxPreviewPages::Finish() { FFilling = false; }

void TfrxPreviewPages::AddSourcePage(const TfrxReportPage& Page) {
  std::unique_ptr<TfrxReportPage> Copy = AsPage(Page.Clone());
  ClearMemoBindings(*Copy);
  FSourcePages.push_back(std::move(Copy));
}

void TfrxPreviewPages::AddPage(const TfrxReportPage& Page) {
  // The latest source copy of that page: earlier runs may have left older ones.
  int Source = -1;
  for (int I = static_cast<int>(FSourcePages.size()) - 1; I >= 0 && Source < 0; --I)
    if (FSourcePages[I]->Name() == Page.Name()) Source = I;
  if (Source < 0) {
    AddSourcePage(Page);
    Source = static_cast<int>(FSourcePages.size()) - 1;
  }
  FPages.push_back({Source, {}});
  FCurPage = static_cast<int>(FPages.size()) - 1;
}

void TfrxPreviewPages::AddObject(const TfrxComponent& Band) {
  if (FCurPage < 0) throw EfrxError(QStringLiteral("No prepared page to add %1 to").arg(Band.Name()));
  std::unique_ptr<TfrxComponent> Instance = Band.CloneShallow();
  for (const TfrxComponent* Object : Band.Objects()) {
    if (!Object->Visible()) continue;
    std::unique_ptr<TfrxComponent> Copy = Object->Clone();
    ClearMemoBindings(*Copy);
    Instance->AppendCopy(std::move(Copy));
  }
  FPages[FCurPage].Bands.push_back(std::move(Instance));
  // A page that grows is built afresh.
  for (auto It = FCache.begin(); It != FCache.end(); ++It)
    if (It->first == FCurPage) {
      FCache.erase(It);
      break;
    }
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::Build(int Index) const {
  const TPreparedPage& Prepared = FPages[Index];
  std::unique_ptr<TfrxReportPage> Page = AsPage(FSourcePages[Prepared.Source]->CloneShallow());
  for (const auto& Band : Prepared.Bands) Page->AppendCopy(Band->Clone());
  return Page;
}

const TfrxReportPage* TfrxPreviewPages::Cached(int Index) {
  for (auto It = FCache.begin(); It != FCache.end(); ++It)
    if (It->first == Index) {
      FCache.splice(FCache.begin(), FCache, It);
      return FCache.front().second.get();
    }
  FCache.emplace_front(Index, Build(Index));
  while (static_cast<int>(FCache.size()) > FPagesInCache) FCache.pop_back();
  return FCache.empty() ? nullptr : FCache.front().second.get();
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::GetPage(int Index) {
  if (Index < 0 || Index >= GetCount()) return nullptr;
  if (FFilling || FPagesInCache <= 0) return Build(Index);
  return AsPage(Cached(Index)->Clone());
}

QSize TfrxPreviewPages::GetPageSize(int Index) {
  if (Index < 0 || Index >= GetCount()) return QSize(0, 0);
  const TfrxReportPage& Source = *FSourcePages[FPages[Index].Source];
  return QSize(static_cast<int>(RoundHalfEven(Source.Width())), static_cast<int>(RoundHalfEven(Source.Height())));
}

void TfrxPreviewPages::SetPagesInCache(int Value) {
  FPagesInCache = Value;
  while (static_cast<int>(FCache.size()) > std::max(FPagesInCache, 0)) FCache.pop_back();
}
