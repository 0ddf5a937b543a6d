/*
 * Wraps QXmlStreamReader so that every token is checked against the Bounds before the caller acts
 * on it. The constructor first scans the raw bytes with scanMarkup, which counts attributes per
 * element, and gives the bytes to the reader only when that scan reports nothing. readNext keeps a
 * stack of open element names to check nesting depth, counts nodes, and refuses entity references
 * and external or markup-holding entity declarations. The first problem found is the one kept;
 * from then on, every call gives Invalid.
 */
#include "labels/layout/bounded_xml_reader.h"

#include "labels/layout/markup_scan.h"

namespace guias {

BoundedXmlReader::BoundedXmlReader(const QByteArray& xml, Bounds bounds) : m_bounds(bounds) {
  const MarkupProblem markup = scanMarkup(xml, bounds.maxAttributes);
  // When the scan reports a problem, the reader never receives the document, so it is stopped at
  // the line the scan gave.
  if (markup.found())
    stop(markup.element, markup.line, markup.problem);
  else
    m_reader.addData(xml);
}

QXmlStreamReader::TokenType BoundedXmlReader::readNext() {
  if (!m_problem.isEmpty()) return QXmlStreamReader::Invalid;
  const QXmlStreamReader::TokenType token = m_reader.readNext();
  // This name is taken before the push, so a start element's nodes are reported against the
  // element that holds it (empty at the root).
  const QString inside = m_open.empty() ? QString() : m_open.back();
  if (token == QXmlStreamReader::Characters) countNodes(1, inside);
  if (token == QXmlStreamReader::StartElement) {
    m_open.push_back(m_reader.name().toString());
    // One node for the element and one for each attribute: <a x="1" y="2"> counts 3.
    countNodes(1 + m_reader.attributes().size(), inside);
    // The check comes after the push: with maxDepth 64, a 65th open element stops the reader.
    if (static_cast<qint64>(m_open.size()) > m_bounds.maxDepth)
      stop(m_open.back(), QStringLiteral("elements nested more than %1 deep are not supported").arg(m_bounds.maxDepth));
  } else if (token == QXmlStreamReader::EndElement) {
    m_open.pop_back();
  } else if (token == QXmlStreamReader::EntityReference) {
    stop(inside, QStringLiteral("the entity reference &%1; is not supported; write the text itself")
                     .arg(m_reader.name().toString()));
  } else if (token == QXmlStreamReader::DTD) {
    checkDeclarations();
  }
  // A problem raised while handling this token turns the token itself into Invalid.
  return m_problem.isEmpty() ? token : QXmlStreamReader::Invalid;
}

void BoundedXmlReader::countNodes(qint64 nodes, const QString& element) {
  m_nodes += nodes;
  if (m_nodes > m_bounds.maxNodes)
    stop(element,
         QStringLiteral("the document holds more than %1 elements, attributes and texts").arg(m_bounds.maxNodes));
}

void BoundedXmlReader::checkDeclarations() {
  const QString doctype = QStringLiteral("!DOCTYPE");
  for (const QXmlStreamEntityDeclaration& entity : m_reader.entityDeclarations()) {
    // A declaration with any system or public id counts as external, whether or not the document
    // ever refers to it.
    if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
      stop(doctype,
           QStringLiteral("the external entity %1 (\"%2\") is not supported; write the text itself")
               .arg(entity.name().toString(),
                    (entity.systemId().isEmpty() ? entity.publicId() : entity.systemId()).left(200).toString()));
    else if (entity.value().contains(u'<'))
      stop(doctype, QStringLiteral("the entity %1 holds markup, which is not supported; write the elements themselves")
                        .arg(entity.name().toString()));
  }
}

void BoundedXmlReader::stop(const QString& element, const QString& problem) {
  stop(element, m_reader.lineNumber(), problem);
}

void BoundedXmlReader::stop(const QString& element, qint64 line, const QString& problem) {
  // Later calls keep the first problem; raiseError makes the reader report an error from here on.
  if (!m_problem.isEmpty()) return;
  m_problem = problem;
  m_problemElement = element;
  m_problemLine = line;
  m_reader.raiseError(problem);
}

}  // namespace guias
