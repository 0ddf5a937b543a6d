#pragma once

#include <QByteArray>
#include <QString>

namespace guias {

// What a scan of an XML document's raw bytes found before any XML reader
// sees them: empty when nothing; else the problem, the element it lies in
// (empty outside any) and its line.
struct MarkupProblem {
  QString problem;
  QString element;
  qint64 line = 0;

  bool found() const { return !problem.isEmpty(); }
};

// Checks in one pass over Xml, in time linear in its size, that it is in an
// encoding the scan can read (UTF-8 or one of its subsets: no byte-order mark
// of another encoding, no NUL byte, no other declared encoding) and that no
// start tag holds more than MaxAttributes attributes. Comments, processing
// instructions, CDATA sections and the document type declaration are
// stepped over as an XML reader would; quoted values may hold '>'.
MarkupProblem scanMarkup(const QByteArray& xml, int maxAttributes);

}  // namespace guias
