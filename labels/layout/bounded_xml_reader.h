#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <vector>

namespace guias {

// A QXmlStreamReader that stops at what a layout document or its SVG images
// may not hold: elements nested deeper than maxDepth (a deep tree exhausts
// the stack of whatever walks it), more than maxNodes elements, attributes
// and text pieces together (each costs memory), more than maxAttributes
// attributes on one element, and external entities: their declarations
// (QXmlStreamReader never reads them and drops every reference to them, so a
// text would silently go blank) and any reference it reports. Internal
// entities are expanded by QXmlStreamReader under its own expansion limit;
// one that holds markup is refused, as its elements would escape the count
// below.
//
// QXmlStreamReader compares each attribute of an element with every other
// one, so the attributes of each element are counted in the bytes before it
// reads a single one: a linear scan of the markup, which holds for UTF-8 (and
// its ASCII and Latin-1 subsets) only; a document declared or marked in any
// other encoding is refused.
class BoundedXmlReader {
 public:
  struct Bounds {
    int maxDepth;
    qint64 maxNodes;
    int maxAttributes;
  };

  BoundedXmlReader(const QByteArray& xml, Bounds bounds);

  // The next token; once a bound is passed, the reader stops (atEnd) and
  // problem() says why.
  QXmlStreamReader::TokenType readNext();
  bool atEnd() const { return !m_problem.isEmpty() || m_reader.atEnd(); }
  const QXmlStreamReader& reader() const { return m_reader; }
  // Elements, attributes and texts read so far.
  qint64 nodes() const { return m_nodes; }

  // Empty while within bounds; else what was passed, as it follows
  // "<element> on line N: ".
  const QString& problem() const { return m_problem; }
  // The element the problem lies in (empty before the first), and its line.
  const QString& problemElement() const { return m_problemElement; }
  qint64 problemLine() const { return m_problemLine; }

 private:
  void stop(const QString& element, const QString& problem);
  void stop(const QString& element, qint64 line, const QString& problem);
  void countNodes(qint64 nodes, const QString& element);
  void checkDeclarations();

  QXmlStreamReader m_reader;
  Bounds m_bounds;
  std::vector<QString> m_open;
  qint64 m_nodes = 0;
  QString m_problem, m_problemElement;
  qint64 m_problemLine = 0;
};

}  // namespace guias
