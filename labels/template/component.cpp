/*
 * Maintains the object tree: each component owns its children in m_objects and points back through
 * m_parent. detach, clear, setParent and appendCopy keep both sides of that link in step. Fonts
 * flow downward: setFont calls fontChanged, which hands the font to every child that follows its
 * parent. clone and assignTree copy whole subtrees. ReportComponent saves its bounds in
 * beforePrint and puts them back in afterPrint.
 */
#include "labels/template/component.h"

#include "labels/template/page.h"
#include "labels/template/report.h"

#include <algorithm>

namespace guias {

Component::Component() = default;

// The copy starts with no parent and no children; clone adds copies of the children afterwards.
Component::Component(const Component& source)
    : m_name(source.m_name),
      m_left(source.m_left),
      m_top(source.m_top),
      m_width(source.m_width),
      m_height(source.m_height),
      m_font(source.m_font),
      m_parentFont(source.m_parentFont),
      m_visible(source.m_visible) {}

Component& Component::operator=(const Component& source) {
  m_name = source.m_name;
  m_left = source.m_left;
  m_top = source.m_top;
  m_width = source.m_width;
  m_height = source.m_height;
  m_font = source.m_font;
  m_parentFont = source.m_parentFont;
  m_visible = source.m_visible;
  return *this;
}

Component::~Component() {
  // Children go first, then this object leaves its parent's list, so the parent never keeps a
  // pointer to a deleted object.
  clear();
  detach();
}

void Component::detach() {
  if (!m_parent) return;
  auto& siblings = m_parent->m_objects;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_parent = nullptr;
}

void Component::clear() {
  // Children leave the list before they are deleted, so none finds itself in it.
  std::vector<Component*> children;
  // The swap empties m_objects before any delete. Clearing each child's m_parent makes the child's
  // own detach do nothing, so the loop never walks a list that is being edited.
  children.swap(m_objects);
  for (Component* child : children) {
    child->m_parent = nullptr;
    delete child;
  }
}

void Component::setParent(Component* parent) {
  // Setting the same parent again neither moves the object to the end nor re-applies the font.
  if (parent == m_parent) return;
  detach();
  if (parent) {
    parent->m_objects.push_back(this);
    m_parent = parent;
  }
  // The object takes the new parent's font. With no parent, only the flag is kept.
  if (m_parentFont) setParentFont(true);
}

void Component::setBounds(double left, double top, double width, double height) {
  setLeft(left);
  setTop(top);
  setWidth(width);
  setHeight(height);
}

double Component::absLeft() const {
  double result = 0;
  for (const Component* c = this; c; c = c->m_parent) {
    result += c->m_left;
    // The page's own Left is added, but nothing above the page is. Example: a memo at 5 in a band
    // at 2 on a page at 10 gives 17.
    if (dynamic_cast<const Page*>(c)) break;
  }
  return result;
}

double Component::absTop() const {
  double result = 0;
  for (const Component* c = this; c; c = c->m_parent) {
    result += c->m_top;
    if (dynamic_cast<const Page*>(c)) break;
  }
  return result;
}

void Component::setFont(const Font& font) {
  m_font = font;
  fontChanged();
}

void Component::fontChanged() {
  // Any font set on this object directly, including one received from the parent, clears the flag;
  // setParentFont sets it again afterwards.
  m_parentFont = false;
  for (Component* child : m_objects)
    if (child->m_parentFont) child->setParentFont(true);
}

void Component::setParentFont(bool value) {
  // Taking the parent's font goes through setFont, so it reaches the children
  // too; the flag is set afterwards because setFont clears it.
  if (value && m_parent) setFont(m_parent->m_font);
  m_parentFont = value;
}

std::unique_ptr<Component> Component::clone() const {
  std::unique_ptr<Component> copy = cloneSelf();
  // Children are copied recursively and keep their order.
  for (const Component* child : m_objects) copy->appendCopy(child->clone());
  return copy;
}

void Component::appendCopy(std::unique_ptr<Component> child) {
  // The copy may still hang under another parent; detaching first keeps that parent's list
  // correct.
  child->detach();
  child->m_parent = this;
  m_objects.push_back(child.release());
}

void Component::assignTree(const Component& source) {
  assignSelf(source);
  // Same shape means the same number of children with the same dynamic types, pair by pair. The
  // existing child objects are then assigned in place rather than replaced.
  bool sameShape = m_objects.size() == source.m_objects.size();
  for (std::size_t i = 0; sameShape && i < m_objects.size(); ++i)
    sameShape = typeid(*m_objects[i]) == typeid(*source.m_objects[i]);
  if (sameShape) {
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->assignTree(*source.m_objects[i]);
    return;
  }
  // On any mismatch, every child is deleted and replaced by a fresh copy of the source's children.
  clear();
  for (const Component* child : source.m_objects) appendCopy(child->clone());
}

Component* Component::findObject(const QString& name) const {
  // The search is depth-first, this object before its children, and returns the first match.
  if (m_name.compare(name, Qt::CaseInsensitive) == 0) return const_cast<Component*>(this);
  for (const Component* child : m_objects)
    if (Component* found = child->findObject(name)) return found;
  return nullptr;
}

Report* Component::report() const {
  const Component* root = this;
  while (root->m_parent) root = root->m_parent;
  // Returns nullptr when the root of the tree is not a Report.
  return dynamic_cast<Report*>(const_cast<Component*>(root));
}

Page* Component::page() const {
  for (const Component* c = this; c; c = c->m_parent)
    if (auto* p = dynamic_cast<const Page*>(c)) return const_cast<Page*>(p);
  return nullptr;
}

bool Component::operator==(const Component& other) const {
  return m_name == other.m_name && m_left == other.m_left && m_top == other.m_top && m_width == other.m_width &&
         m_height == other.m_height && m_font == other.m_font && m_parentFont == other.m_parentFont &&
         m_visible == other.m_visible;
}

void Component::getFillData(FillData& data) const {
  data.left = m_left;
  data.top = m_top;
  data.width = m_width;
  data.height = m_height;
}

void Component::setFillData(const FillData& data) {
  m_left = data.left;
  m_top = data.top;
  m_width = data.width;
  m_height = data.height;
}

void ReportComponent::beforePrint() { m_originalRect.rect = QRectF(left(), top(), width(), height()); }

// The bounds are restored through the virtual setters, so subclasses see the change.
void ReportComponent::afterPrint() {
  const QRectF& r = m_originalRect.rect;
  setBounds(r.left(), r.top(), r.width(), r.height());
}

QRectF ReportComponent::getRealBounds() const { return QRectF(absLeft(), absTop(), width(), height()); }

}  // namespace guias
