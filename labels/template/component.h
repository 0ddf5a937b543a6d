#pragma once

#include "labels/template/font.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TfrxPage;
class TfrxReport;

// The values a fill gives an object for one row: its bounds and, by class, a
// memo's lines and value, a barcode's text, a view's TagStr and URL.
struct TfrxFillData {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  QStringList Lines;
  QVariant Value;
  QString Text;
  QString TagStr;
  QString URL;
};

// Copy support every concrete component class declares in its body:
// its class name, a copy of its own properties, and assignment from a
// component of the same class (used to put a template back after a fill).
#define FRX_COMPONENT_CLASS(T, NAME)                                                                         \
public:                                                                                              \
  QString ClassName() const override { return QStringLiteral(NAME); }                              \
                                                                                                     \
protected:                                                                                           \
  std::unique_ptr<TfrxComponent> CloneSelf() const override { return std::unique_ptr<T>(new T(*this)); } \
  void AssignSelf(const TfrxComponent& Source) override { *this = static_cast<const T&>(Source); }  \
                                                                                                     \
public:

// Every object of a report: a name, bounds relative to the parent, a font
// that may follow the parent's, and an ordered list of owned children.
//
// Plain properties are public members named after the property. Those whose
// setting does more than store a value (bounds, font, parent, visibility) are
// read with Name() and written with SetName(). Copies carry the properties,
// never the parent; Clone() copies a whole subtree.
class TfrxComponent {
public:
  TfrxComponent();
  virtual ~TfrxComponent();

  virtual QString ClassName() const = 0;

  const QString& Name() const { return FName; }
  void SetName(const QString& Name) { FName = Name; }

  // Moves the object to the end of Parent's Objects (nullptr detaches it;
  // the caller then owns it) and re-applies ParentFont.
  virtual void SetParent(TfrxComponent* Parent);
  TfrxComponent* Parent() const { return FParent; }
  const std::vector<TfrxComponent*>& Objects() const { return FObjects; }

  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  virtual void SetLeft(double Value) { FLeft = Value; }
  virtual void SetTop(double Value) { FTop = Value; }
  virtual void SetWidth(double Value) { FWidth = Value; }
  virtual void SetHeight(double Value) { FHeight = Value; }
  void SetBounds(double Left, double Top, double Width, double Height);
  // Position from the top-left corner of the page's printable area: the sum
  // of Left (Top) over the object and its parents up to the page.
  double AbsLeft() const;
  double AbsTop() const;

  const TfrxFont& Font() const { return FFont; }
  // Setting the font clears ParentFont and passes the font on to children
  // that follow their parent.
  virtual void SetFont(const TfrxFont& Font);
  bool ParentFont() const { return FParentFont; }
  virtual void SetParentFont(bool Value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value) { FVisible = Value; }

  // Called once per run before the report starts; nothing to do by default.
  virtual void BeforeStartReport() {}
  // Deletes every child.
  virtual void Clear();

  // A copy of this object and everything under it, without a parent.
  std::unique_ptr<TfrxComponent> Clone() const;
  // A copy of this object alone: no parent, no children.
  std::unique_ptr<TfrxComponent> CloneShallow() const { return CloneSelf(); }
  // Appends a copy made for this object's tree as its last child, its font
  // kept as it is (a copy already holds the values it should have).
  void AppendCopy(std::unique_ptr<TfrxComponent> Child);
  // Takes over the property values of Source and, child by child, of its
  // subtree. Source must have the same shape (a snapshot of this object);
  // where it does not, this object's children are replaced by copies.
  void AssignTree(const TfrxComponent& Source);
  // The first object named Name in this subtree, this object included
  // (names compared ignoring case); nullptr when there is none.
  TfrxComponent* FindObject(const QString& Name) const;

  // The report at the root of the tree, or the page above this object.
  TfrxReport* Report() const;
  TfrxPage* Page() const;

  // The values a fill changes (see TfrxFillData): read and put back.
  virtual void GetFillData(TfrxFillData& Data) const;
  virtual void SetFillData(const TfrxFillData& Data);
  // Whether Other is of this class and equal in every property (children
  // and parent aside). Classes that cannot tell answer false.
  virtual bool SameAs(const TfrxComponent&) const { return false; }

  // Equal properties: name, bounds, font, ParentFont, Visible.
  bool operator==(const TfrxComponent& Other) const;

protected:
  // Copies properties only: the copy has no parent and no children.
  TfrxComponent(const TfrxComponent& Source);
  TfrxComponent& operator=(const TfrxComponent& Source);

  virtual std::unique_ptr<TfrxComponent> CloneSelf() const = 0;
  virtual void AssignSelf(const TfrxComponent& Source) = 0;
  // Reacts to a change of this object's own font (see SetFont).
  virtual void FontChanged();

  // Assigns the font without any reaction; for classes that adjust it.
  void StoreFont(const TfrxFont& Font) { FFont = Font; }

private:
  void Detach();

  QString FName;
  double FLeft = 0;
  double FTop = 0;
  double FWidth = 0;
  double FHeight = 0;
  TfrxFont FFont;
  bool FParentFont = true;
  bool FVisible = true;
  TfrxComponent* FParent = nullptr;
  std::vector<TfrxComponent*> FObjects;  // owned
};

// An object that takes part in a fill: it saves its bounds before it is
// filled and gets them back after its band instance was placed.
class TfrxReportComponent : public TfrxComponent {
public:
  virtual void BeforePrint();
  virtual void GetData() {}
  virtual void AfterPrint();
  virtual QString GetComponentText() const { return {}; }
  // The object's bounds in report units, from the page's printable area.
  virtual QRectF GetRealBounds() const;

  bool operator==(const TfrxReportComponent&) const = default;

protected:
  TfrxReportComponent() = default;
  TfrxReportComponent(const TfrxReportComponent&) = default;
  TfrxReportComponent& operator=(const TfrxReportComponent&) = default;

private:
  // Bounds saved by BeforePrint: scratch of a fill, never part of a comparison.
  struct TSavedBounds {
    QRectF Rect;
    bool operator==(const TSavedBounds&) const { return true; }
  };
  TSavedBounds FOriginalRect;
};
