// Any label layout document reads into a label or is refused with a message:
// never a crash, a hang or memory beyond its bounds. Inputs that begin with
// GdkPixdata's magic, or that are an SVG image, go to the picture decoder
// directly as well, as an embedded Pixdata or an SVG file beside a document
// would (a third of a 60 x 40 mm label visible).
#include "labels/layout/layout_document.h"
#include "labels/layout/layout_error.h"
#include "labels/layout/layout_image.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace guias;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = dir.filePath(QStringLiteral("label.glabels"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(bytes);
  }
  try {
    readLayoutDocument(path);
  } catch (const LayoutError&) {
  }
  const LayoutImage::Frame frame{QSizeF(227, 151), QRectF(76, 0, 76, 151)};
  if (bytes.startsWith("GdkP")) {
    const LayoutImage image = LayoutImage::fromPixdata(bytes, frame);
    if (image.picture().isNull() == image.problem().isEmpty()) std::abort();
  } else if (bytes.contains("<svg")) {
    const LayoutImage image(bytes, frame);
    if (image.picture().isNull() == image.problem().isEmpty()) std::abort();
  }
  return 0;
}
