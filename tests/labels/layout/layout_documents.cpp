/*
 * Builds small gLabels 3 documents for tests by wrapping given object elements, and an optional
 * label shape, in a fixed template. LayoutDocumentFile writes such text into a temporary folder
 * and gives its path.
 */
#include "tests/labels/layout/layout_documents.h"

#include <QFile>

namespace guias {

// With no label given, a 60 x 40 mm rectangle laid out once at 0, 0 on its sheet; the merge source
// named is a CSV, items.csv.
QString layoutDocumentText(const QString& objects, const QString& label) {
  const QString shape = label.isEmpty()
                            ? QStringLiteral(R"(<Label-rectangle id="0" width="60mm" height="40mm" round="0mm">)"
                                             R"(<Layout nx="1" ny="1" x0="0mm" y0="0mm" dx="60mm" dy="40mm"/>)"
                                             "</Label-rectangle>")
                            : label;
  return QStringLiteral(
             "<?xml version=\"1.0\"?>\n"
             "<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
             "<Template brand=\"guias\" part=\"test\" size=\"Other\" width=\"60mm\" height=\"40mm\">\n"
             "<Meta category=\"label\"/>\n%1\n</Template>\n"
             "<Objects id=\"0\" rotate=\"False\">\n%2\n</Objects>\n"
             "<Merge type=\"Text/Comma/Line1Keys\" src=\"items.csv\"/>\n"
             "</Glabels-document>\n")
      .arg(shape, objects);
}

// m_dir is declared before m_path, so the folder exists when filePath names the file. If opening
// fails nothing is written, and the folder goes when the object does.
LayoutDocumentFile::LayoutDocumentFile(const QByteArray& text, const QString& name) : m_path(m_dir.filePath(name)) {
  QFile file(m_path);
  if (file.open(QIODevice::WriteOnly)) file.write(text);
}

}  // namespace guias
