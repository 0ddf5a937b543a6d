#include "labels/template/component.h"

#include "labels/template/page.h"
#include "labels/template/report.h"

#include <algorithm>

TfrxComponent::TfrxComponent() = default;

TfrxComponent::TfrxComponent(const TfrxComponent& Source)
    : FName(Source.FName),
      FLeft(Source.FLeft),
      FTop(Source.FTop),
      FWidth(Source.FWidth),
      FHeight(Source.FHeight),
      FFont(Source.FFont),
      FParentFont(Source.FParentFont),
      FVisible(Source.FVisible) {}

TfrxComponent& TfrxComponent::operator=(const TfrxComponent& Source) {
  FName = Source.FName;
  FLeft = Source.FLeft;
  FTop = Source.FTop;
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  FFont = Source.FFont;
  FParentFont = Source.FParentFont;
  FVisible = Source.FVisible;
  return *this;
}

TfrxComponent::~TfrxComponent() {
  Clear();
  Detach();
}

void TfrxComponent::Detach() {
  if (!FParent) return;
  auto& Siblings = FParent->FObjects;
  Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
  FParent = nullptr;
}

void TfrxComponent::Clear() {
  // Children leave the list before they are deleted, so none finds itself in it.
  std::vector<TfrxComponent*> Children;
  Children.swap(FObjects);
  for (TfrxComponent* Child : Children) {
    Child->FParent = nullptr;
    delete Child;
  }
}

void TfrxComponent::SetParent(TfrxComponent* Parent) {
  if (Parent == FParent) return;
  Detach();
  if (Parent) {
    Parent->FObjects.push_back(this);
    FParent = Parent;
  }
  if (FParentFont) SetParentFont(true);
}

void TfrxComponent::SetBounds(double Left, double Top, double Width, double Height) {
  SetLeft(Left);
  SetTop(Top);
  SetWidth(Width);
  SetHeight(Height);
}

double TfrxComponent::AbsLeft() const {
  double Result = 0;
  for (const TfrxComponent* C = this; C; C = C->FParent) {
    Result += C->FLeft;
    if (dynamic_cast<const TfrxPage*>(C)) break;
  }
  return Result;
}

double TfrxComponent::AbsTop() const {
  double Result = 0;
  for (const TfrxComponent* C = this; C; C = C->FParent) {
    Result += C->FTop;
    if (dynamic_cast<const TfrxPage*>(C)) break;
  }
  return Result;
}

void TfrxComponent::SetFont(const TfrxFont& Font) {
  FFont = Font;
  FontChanged();
}

void TfrxComponent::FontChanged() {
  FParentFont = false;
  for (TfrxComponent* Child : FObjects)
    if (Child->FParentFont) Child->SetParentFont(true);
}

void TfrxComponent::SetParentFont(bool Value) {
  // Taking the parent's font goes through SetFont, so it reaches the children
  // too; the flag is set afterwards because SetFont clears it.
  if (Value && FParent) SetFont(FParent->FFont);
  FParentFont = Value;
}

std::unique_ptr<TfrxComponent> TfrxComponent::Clone() const {
  std::unique_ptr<TfrxComponent> Copy = CloneSelf();
  for (const TfrxComponent* Child : FObjects) Copy->AppendCopy(Child->Clone());
  return Copy;
}

void TfrxComponent::AppendCopy(std::unique_ptr<TfrxComponent> Child) {
  Child->Detach();
  Child->FParent = this;
  FObjects.push_back(Child.release());
}

void TfrxComponent::AssignTree(const TfrxComponent& Source) {
  AssignSelf(Source);
  bool SameShape = FObjects.size() == Source.FObjects.size();
  for (std::size_t I = 0; SameShape && I < FObjects.size(); ++I)
    SameShape = typeid(*FObjects[I]) == typeid(*Source.FObjects[I]);
  if (SameShape) {
    for (std::size_t I = 0; I < FObjects.size(); ++I) FObjects[I]->AssignTree(*Source.FObjects[I]);
    return;
  }
  Clear();
  for (const TfrxComponent* Child : Source.FObjects) AppendCopy(Child->Clone());
}

TfrxComponent* TfrxComponent::FindObject(const QString& Name) const {
  if (FName.compare(Name, Qt::CaseInsensitive) == 0) return const_cast<TfrxComponent*>(this);
  for (const TfrxComponent* Child : FObjects)
    if (TfrxComponent* Found = Child->FindObject(Name)) return Found;
  return nullptr;
}

TfrxReport* TfrxComponent::Report() const {
  const TfrxComponent* Root = this;
  while (Root->FParent) Root = Root->FParent;
  return dynamic_cast<TfrxReport*>(const_cast<TfrxComponent*>(Root));
}

TfrxPage* TfrxComponent::Page() const {
  for (const TfrxComponent* C = this; C; C = C->FParent)
    if (auto* P = dynamic_cast<const TfrxPage*>(C)) return const_cast<TfrxPage*>(P);
  return nullptr;
}

bool TfrxComponent::operator==(const TfrxComponent& Other) const {
  return FName == Other.FName && FLeft == Other.FLeft && FTop == Other.FTop && FWidth == Other.FWidth &&
         FHeight == Other.FHeight && FFont == Other.FFont && FParentFont == Other.FParentFont &&
         FVisible == Other.FVisible;
}

void TfrxComponent::GetFillData(TfrxFillData& Data) const {
  Data.Left = FLeft;
  Data.Top = FTop;
  Data.Width = FWidth;
  Data.Height = FHeight;
}

void TfrxComponent::SetFillData(const TfrxFillData& Data) {
  FLeft = Data.Left;
  FTop = Data.Top;
  FWidth = Data.Width;
  FHeight = Data.Height;
}

void TfrxReportComponent::BeforePrint() { FOriginalRect.Rect = QRectF(Left(), Top(), Width(), Height()); }

void TfrxReportComponent::AfterPrint() {
  const QRectF& R = FOriginalRect.Rect;
  SetBounds(R.left(), R.top(), R.width(), R.height());
}

QRectF TfrxReportComponent::GetRealBounds() const { return QRectF(AbsLeft(), AbsTop(), Width(), Height()); }
