#pragma once

#include <QString>
#include <QTemporaryDir>

namespace guias {

// Small gLabels 3 documents written for a test: a 60 x 40 mm label (one per
// page) holding Objects, the object elements as the designer writes them.
QString layoutDocumentText(const QString& objects, const QString& label = {});

// Writes Text as Name in a temporary folder and answers its path.
class LayoutDocumentFile {
 public:
  explicit LayoutDocumentFile(const QByteArray& text, const QString& name = QStringLiteral("label.glabels"));
  const QString& path() const { return m_path; }

 private:
  QTemporaryDir m_dir;
  QString m_path;
};

}  // namespace guias
