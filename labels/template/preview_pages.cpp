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
  // Memos keep their binding in the source copy so that a filled memo
  // compares equal to it; every page built from it has the binding cleared.
  FSourcePages.push_back(AsPage(Page.Clone()));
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

TfrxComponent* TfrxPreviewPages::Counterpart(const TfrxComponent& Band, TfrxReportPage& SourcePage) {
  const TfrxComponent* Parent = Band.Parent();
  if (!Parent || Parent->Name() != SourcePage.Name()) return nullptr;
  const auto& Siblings = Parent->Objects();
  const auto At = std::find(Siblings.begin(), Siblings.end(), &Band);
  const std::size_t Index = static_cast<std::size_t>(At - Siblings.begin());
  if (Index >= SourcePage.Objects().size()) return nullptr;
  TfrxComponent* Source = SourcePage.Objects()[Index];
  return Source->Name() == Band.Name() ? Source : nullptr;
}

TfrxPreviewPages::TPreparedObject TfrxPreviewPages::Prepare(const TfrxComponent& Object, TfrxComponent* Source,
                                                            int Parent, bool Shallow) {
  TPreparedObject Result;
  Result.Parent = Parent;
  Object.GetFillData(Result.Data);
  // The source copy takes this row's values; everything else must already be
  // equal. (Its own values do not matter: every build overwrites them.)
  bool Compact = Source && Source->Name() == Object.Name() && (Shallow || Object.Objects().empty());
  if (Compact) {
    Source->SetFillData(Result.Data);
    Compact = Object.SameAs(*Source);
  }
  if (Compact) {
    Result.Source = Source;
  } else {
    Result.Full = Shallow ? Object.CloneShallow() : Object.Clone();
    ClearMemoBindings(*Result.Full);
  }
  return Result;
}

void TfrxPreviewPages::AddObject(const TfrxComponent& Band) {
  if (FCurPage < 0) throw EfrxError(QStringLiteral("No prepared page to add %1 to").arg(Band.Name()));
  TPreparedPage& Page = FPages[FCurPage];
  TfrxComponent* SourceBand = Counterpart(Band, *FSourcePages[Page.Source]);
  const auto& Objects = Band.Objects();
  const auto& SourceObjects = SourceBand ? SourceBand->Objects() : std::vector<TfrxComponent*>();
  Page.Objects.reserve(Page.Objects.size() + 1 + Objects.size());
  const int BandIndex = static_cast<int>(Page.Objects.size());
  Page.Objects.push_back(Prepare(Band, SourceBand, -1, /*Shallow=*/true));
  for (std::size_t I = 0; I < Objects.size(); ++I) {
    if (!Objects[I]->Visible()) continue;
    TfrxComponent* Source = I < SourceObjects.size() ? SourceObjects[I] : nullptr;
    Page.Objects.push_back(Prepare(*Objects[I], Source, BandIndex, /*Shallow=*/false));
  }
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
  std::vector<TfrxComponent*> Made(Prepared.Objects.size());
  for (std::size_t I = 0; I < Prepared.Objects.size(); ++I) {
    const TPreparedObject& Object = Prepared.Objects[I];
    std::unique_ptr<TfrxComponent> Copy;
    if (Object.Full) {
      Copy = Object.Full->Clone();
    } else {
      Copy = Object.Source->CloneShallow();
      Copy->SetFillData(Object.Data);
      if (auto* Memo = dynamic_cast<TfrxCustomMemoView*>(Copy.get())) Memo->ClearDataBinding();
    }
    Made[I] = Copy.get();
    (Object.Parent < 0 ? static_cast<TfrxComponent*>(Page.get()) : Made[Object.Parent])->AppendCopy(std::move(Copy));
  }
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
