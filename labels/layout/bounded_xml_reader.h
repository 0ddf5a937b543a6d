#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <vector>

namespace guias {

// A QXmlStreamReader that stops at what a layout document or its SVG images
// may not hold: elements nested deeper than maxDepth (a deep tree exhausts
// the stack of whatever walks it), more than maxNodes elements and text
// pieces (each costs memory), and external entities: their declarations
// (QXmlStreamReader never reads them and drops every reference to them, so a
// text would silently go blank) and any reference it reports. Internal
// entities are expanded by QXmlStreamReader under its own expansion limit.
class BoundedXmlReader {
 public:
  struct Bounds {
    int maxDepth;
    qint64 maxNodes;
  };

  BoundedXmlReader(const QByteArray& xml, Bounds bounds);

  // The next token; once a bound is passed, the reader stops (atEnd) and
  // problem() says why.
  QXmlStreamReader::TokenType readNext();
  bool atEnd() const { return m_reader.atEnd(); }
  const QXmlStreamReader& reader() const { return m_reader; }

  // Empty while within bounds; else what was passed, as it follows
  // "<element> on line N: ".
  const QString& problem() const { return m_problem; }
  // The element the problem lies in (empty before the first), and its line.
  const QString& problemElement() const { return m_problemElement; }
  qint64 problemLine() const { return m_problemLine; }

 private:
  void stop(const QString& element, const QString& problem);

  QXmlStreamReader m_reader;
  Bounds m_bounds;
  std::vector<QString> m_open;
  qint64 m_nodes = 0;
  QString m_problem, m_problemElement;
  qint64 m_problemLine = 0;
};

}  // namespace guias
