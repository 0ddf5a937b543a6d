#pragma once

#include "labels/template/font.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace guias {

class Page;
class Report;
struct BarcodeSymbol;

// The values a fill gives an object for one row: its bounds and, by class, a
// memo's lines and value, a barcode's text and symbol, a view's tagStr and URL.
// Where a memo's own text, not a value the fill put into it, says
// "[TOTALPAGES#]" or "[COPYNAME#]": a line of the filled text and the
// position in it. Only these are replaced when the memo is drawn.
struct TextMacro {
  qsizetype line = 0;
  qsizetype at = 0;
  bool operator==(const TextMacro&) const = default;
};

struct FillData {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  QStringList lines;
  std::vector<TextMacro> macros;
  QVariant value;
  QString text;
  std::shared_ptr<const BarcodeSymbol> symbol;
  QString tagStr;
  QString url;
};

// Copy support every concrete component class declares in its body:
// its class name, a copy of its own properties, and assignment from a
// component of the same class (used to put a template back after a fill).
#define GUIAS_COMPONENT_CLASS(T, NAME)                                                               \
 public:                                                                                             \
  QString className() const override { return QStringLiteral(NAME); }                                \
                                                                                                     \
 protected:                                                                                          \
  std::unique_ptr<Component> cloneSelf() const override { return std::unique_ptr<T>(new T(*this)); } \
  void assignSelf(const Component& source) override { *this = static_cast<const T&>(source); }       \
                                                                                                     \
 public:

// Every object of a report: a name, bounds relative to the parent, a font
// that may follow the parent's, and an ordered list of owned children.
//
// Plain properties are public members named after the property. Those whose
// setting does more than store a value (bounds, font, parent, visibility) are
// read with Name() and written with setName(). Copies carry the properties,
// never the parent; Clone() copies a whole subtree.
class Component {
 public:
  Component();
  virtual ~Component();

  virtual QString className() const = 0;

  const QString& name() const { return m_name; }
  void setName(const QString& name) { m_name = name; }

  // Moves the object to the end of Parent's Objects (nullptr detaches it;
  // the caller then owns it) and re-applies parentFont.
  virtual void setParent(Component* parent);
  Component* parent() const { return m_parent; }
  const std::vector<Component*>& objects() const { return m_objects; }

  double left() const { return m_left; }
  double top() const { return m_top; }
  double width() const { return m_width; }
  double height() const { return m_height; }
  virtual void setLeft(double value) { m_left = value; }
  virtual void setTop(double value) { m_top = value; }
  virtual void setWidth(double value) { m_width = value; }
  virtual void setHeight(double value) { m_height = value; }
  void setBounds(double left, double top, double width, double height);
  // Position from the top-left corner of the page's printable area: the sum
  // of Left (Top) over the object and its parents up to the page.
  double absLeft() const;
  double absTop() const;

  const Font& font() const { return m_font; }
  // Setting the font clears parentFont and passes the font on to children
  // that follow their parent.
  virtual void setFont(const Font& font);
  bool parentFont() const { return m_parentFont; }
  virtual void setParentFont(bool value);

  bool visible() const { return m_visible; }
  virtual void setVisible(bool value) { m_visible = value; }

  // Deletes every child.
  virtual void clear();

  // A copy of this object and everything under it, without a parent.
  std::unique_ptr<Component> clone() const;
  // A copy of this object alone: no parent, no children.
  std::unique_ptr<Component> cloneShallow() const { return cloneSelf(); }
  // Appends a copy made for this object's tree as its last child, its font
  // kept as it is (a copy already holds the values it should have).
  void appendCopy(std::unique_ptr<Component> child);
  // Takes over the property values of Source and, child by child, of its
  // subtree. Source must have the same shape (a snapshot of this object);
  // where it does not, this object's children are replaced by copies.
  void assignTree(const Component& source);
  // The first object named Name in this subtree, this object included
  // (names compared ignoring case); nullptr when there is none.
  Component* findObject(const QString& name) const;

  // The report at the root of the tree, or the page above this object.
  Report* report() const;
  Page* page() const;

  // The values a fill changes (see FillData): read and put back.
  virtual void getFillData(FillData& data) const;
  virtual void setFillData(const FillData& data);
  // Whether Other is of this class and equal in every property (children
  // and parent aside). Classes that cannot tell answer false.
  virtual bool sameAs(const Component&) const { return false; }

  // Equal properties: name, bounds, font, parentFont, Visible.
  bool operator==(const Component& other) const;

 protected:
  // Copies properties only: the copy has no parent and no children.
  Component(const Component& source);
  Component& operator=(const Component& source);

  virtual std::unique_ptr<Component> cloneSelf() const = 0;
  virtual void assignSelf(const Component& source) = 0;
  // Reacts to a change of this object's own font (see setFont).
  virtual void fontChanged();

  // Assigns the font without any reaction; for classes that adjust it.
  void storeFont(const Font& font) { m_font = font; }

 private:
  void detach();

  QString m_name;
  double m_left = 0;
  double m_top = 0;
  double m_width = 0;
  double m_height = 0;
  Font m_font;
  bool m_parentFont = true;
  bool m_visible = true;
  Component* m_parent = nullptr;
  std::vector<Component*> m_objects;  // owned
};

// An object that takes part in a fill: it saves its bounds before it is
// filled and gets them back after its band instance was placed.
class ReportComponent : public Component {
 public:
  virtual void beforePrint();
  virtual void getData() {}
  virtual void afterPrint();
  virtual QString getComponentText() const { return {}; }
  // The object's bounds in report units, from the page's printable area.
  virtual QRectF getRealBounds() const;

  bool operator==(const ReportComponent&) const = default;

 protected:
  ReportComponent() = default;
  ReportComponent(const ReportComponent&) = default;
  ReportComponent& operator=(const ReportComponent&) = default;

 private:
  // Bounds saved by beforePrint: scratch of a fill, never part of a comparison.
  struct SavedBounds {
    QRectF rect;
    bool operator==(const SavedBounds&) const { return true; }
  };
  SavedBounds m_originalRect;
};

}  // namespace guias
