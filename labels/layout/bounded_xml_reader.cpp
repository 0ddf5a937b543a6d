#include "labels/layout/bounded_xml_reader.h"

namespace guias {

BoundedXmlReader::BoundedXmlReader(const QByteArray& xml, Bounds bounds) : m_reader(xml), m_bounds(bounds) {}

QXmlStreamReader::TokenType BoundedXmlReader::readNext() {
  if (!m_problem.isEmpty()) return QXmlStreamReader::Invalid;
  const QXmlStreamReader::TokenType token = m_reader.readNext();
  const QString inside = m_open.empty() ? QString() : m_open.back();
  if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Characters) {
    if (++m_nodes > m_bounds.maxNodes)
      stop(inside, QStringLiteral("the document holds more than %1 elements and texts").arg(m_bounds.maxNodes));
  }
  if (token == QXmlStreamReader::StartElement) {
    m_open.push_back(m_reader.name().toString());
    if (static_cast<qint64>(m_open.size()) > m_bounds.maxDepth)
      stop(m_open.back(), QStringLiteral("elements nested more than %1 deep are not supported").arg(m_bounds.maxDepth));
  } else if (token == QXmlStreamReader::EndElement) {
    m_open.pop_back();
  } else if (token == QXmlStreamReader::EntityReference) {
    stop(inside, QStringLiteral("the entity reference &%1; is not supported; write the text itself")
                     .arg(m_reader.name().toString()));
  }
  if (token == QXmlStreamReader::DTD)
    for (const QXmlStreamEntityDeclaration& entity : m_reader.entityDeclarations())
      if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
        stop(QStringLiteral("!DOCTYPE"),
             QStringLiteral("the external entity %1 (\"%2\") is not supported; write the text itself")
                 .arg(entity.name().toString(),
                      (entity.systemId().isEmpty() ? entity.publicId() : entity.systemId()).left(200).toString()));
  return m_problem.isEmpty() ? token : QXmlStreamReader::Invalid;
}

void BoundedXmlReader::stop(const QString& element, const QString& problem) {
  if (!m_problem.isEmpty()) return;
  m_problem = problem;
  m_problemElement = element;
  m_problemLine = m_reader.lineNumber();
  m_reader.raiseError(problem);
}

}  // namespace guias
