#include "platform/qt/qt_file_print_service.h"

#include "platform/qt/bilevel_image.h"
#include "platform/qt/checked_file.h"
#include "platform/qt/qt_canvas.h"
#include "units/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPageSize>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace guias {

namespace {

// A device or a pipe, which renaming cannot replace: written in place.
class InPlaceFile final : public CheckedFile<QFile> {
 public:
  // Opens the file of that name (its bytes as given) for writing.
  bool openNative(const QByteArray& native) {
    const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      setErrorString(qt_error_string(errno));
      return false;
    }
    return open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
  }
};

// A file written beside its place and renamed into it when whole. Unlike
// QSaveFile it does not wait for the disk (a run of label pages would spend
// most of its time in one sync per file) and does not follow a symbolic link:
// rename replaces the link itself. Its name is the bytes given, whatever
// their encoding; removed on destruction unless kept.
class RenamedFile final : public CheckedFile<QFile> {
 public:
  ~RenamedFile() override {
    close();
    if (!m_temporary.isEmpty() && !m_kept) ::unlink(m_temporary.constData());
  }
  bool openBeside(const QByteArray& native) {
    QByteArray name = native + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      setErrorString(qt_error_string(errno));
      return false;
    }
    m_temporary = name;
    return open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
  }
  const QByteArray& temporaryName() const { return m_temporary; }
  void keep() { m_kept = true; }

 private:
  QByteArray m_temporary;
  bool m_kept = false;
};

PrintServiceError cannotWrite(const QString& path, const QString& reason) {
  return PrintServiceError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

// Whether anyone may write in the folder of Native, each user's files kept
// only by the sticky bit (/tmp): a name there may be another user's link.
bool inSharedFolder(const QByteArray& native) {
  const qsizetype slash = native.lastIndexOf('/');
  const QByteArray path = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
  struct stat folder = {};
  return ::stat(path.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// Whether Native is written in place: a device or pipe, or a link to one (such
// as /dev/stdout) outside a shared folder. Anything else, a symbolic link
// included, is replaced by renaming, so a link never leads the file into
// another folder.
bool writtenInPlace(const QByteArray& native) {
  struct stat entry = {};
  if (::lstat(native.constData(), &entry) != 0) return false;
  if (!S_ISLNK(entry.st_mode)) return !S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode);
  struct stat target = {};
  return ::stat(native.constData(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode) &&
         !inSharedFolder(native);
}

// Opens the file Native (named Path in messages) for writing: the file itself
// for a device or pipe, else a temporary file beside it.
std::unique_ptr<QFileDevice> openOutput(const QByteArray& native, const QString& path) {
  struct stat entry = {};
  if (::lstat(native.constData(), &entry) == 0 && S_ISDIR(entry.st_mode))
    throw cannotWrite(path, qt_error_string(EISDIR));
  if (writtenInPlace(native)) {
    auto file = std::make_unique<InPlaceFile>();
    if (!file->openNative(native)) throw cannotWrite(path, file->errorString());
    return file;
  }
  auto file = std::make_unique<RenamedFile>();
  if (!file->openBeside(native)) throw cannotWrite(path, file->errorString());
  return file;
}

// Renames a whole temporary file into Native, readable as a new file would
// be; why not, when it cannot.
QString renameIntoPlace(RenamedFile& file, const QByteArray& native) {
  if (!file.flushChecked() || file.failed()) return file.failure();
  file.close();
  if (::chmod(file.temporaryName().constData(), 0644) != 0) return qt_error_string(errno);
  if (std::rename(file.temporaryName().constData(), native.constData()) != 0) return qt_error_string(errno);
  file.keep();
  return {};
}

// Puts what was written to File in its place; throws when any of it failed,
// and then a temporary file is removed with File.
void commitOutput(QFileDevice& file, const QByteArray& native, const QString& path) {
  QString failure;
  if (auto* renamed = dynamic_cast<RenamedFile*>(&file)) {
    failure = renameIntoPlace(*renamed, native);
  } else {
    auto& inPlace = static_cast<InPlaceFile&>(file);
    inPlace.flushChecked();
    inPlace.close();
    failure = inPlace.failure();
  }
  if (!failure.isEmpty()) throw cannotWrite(path, failure);
}

}  // namespace

// The one printer of a file print service.
class QtFileDevice final : public PrintDevice {
 public:
  explicit QtFileDevice(QtFilePrintService& service) : m_service(service) { applySettings(*driverSettings()); }

  std::optional<DeviceMode> driverSettings() override {
    DeviceMode mode;
    mode.fields = DeviceField::Orientation | DeviceField::PaperSize | DeviceField::PaperLength |
                  DeviceField::PaperWidth | DeviceField::Copies | DeviceField::DefaultSource | DeviceField::Duplex;
    mode.paperSize = PaperCode::User;
    mode.paperWidth = 1000;
    mode.paperLength = 500;
    return mode;
  }
  std::vector<PrinterChoice> papers() override {
    return {{static_cast<int>(PaperCode::User), QStringLiteral("Custom")}};
  }
  std::vector<PrinterChoice> bins() override {
    return {{static_cast<int>(BinCode::Auto), QStringLiteral("Automatic")}};
  }

  bool applySettings(const DeviceMode& mode) override {
    QSizeF mm;
    if (mode.paperSize == PaperCode::User) {
      mm = QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0);
    } else if (QPageSize::id(static_cast<int>(mode.paperSize)) != QPageSize::Custom) {
      mm = QPageSize(QPageSize::id(static_cast<int>(mode.paperSize))).size(QPageSize::Millimeter);
    }
    if (mm.width() <= 0 || mm.height() <= 0) return false;
    m_paperMm = mode.orientation == DeviceOrientation::Landscape ? mm.transposed() : mm;
    return true;
  }

  DeviceCaps deviceCaps() override {
    DeviceCaps caps;
    caps.pixelsPerInchX = caps.pixelsPerInchY = m_service.m_dpi;
    caps.physicalWidth = caps.printableWidth = mmToPixels(m_paperMm.width(), m_service.m_dpi);
    caps.physicalHeight = caps.printableHeight = mmToPixels(m_paperMm.height(), m_service.m_dpi);
    return caps;
  }

  void startDoc(const QString& docName, const QString&) override {
    m_docName = docName;
    m_inDoc = true;
  }
  void startPage() override {
    if (m_inDoc) m_service.beginPage(m_docName, m_paperMm);
  }
  void endPage() override {
    if (m_inDoc) m_service.endPage();
  }
  void endDoc() override { m_inDoc = false; }
  void abortDoc() override { m_inDoc = false; }
  Canvas* pageCanvas() override { return m_inDoc ? m_service.canvas() : nullptr; }

 private:
  QtFilePrintService& m_service;
  QSizeF m_paperMm;
  QString m_docName;
  bool m_inDoc = false;
};

QtFilePrintService::QtFilePrintService(Kind kind, QString path, int dpi, QByteArray nativePath)
    : m_kind(kind),
      m_path(std::move(path)),
      m_nativePath(nativePath.isEmpty() ? QFile::encodeName(m_path) : std::move(nativePath)),
      m_dpi(dpi) {}

QtFilePrintService::~QtFilePrintService() {
  try {
    finish();
  } catch (const PrintServiceError&) {
  }
}

QString QtFilePrintService::printerName() const {
  return m_kind == Kind::Pdf ? QStringLiteral("PDF") : QStringLiteral("PNG");
}

QStringList QtFilePrintService::printerNames() { return {printerName()}; }

QString QtFilePrintService::defaultPrinterName() { return printerName(); }

std::unique_ptr<PrintDevice> QtFilePrintService::openPrinter(const QString& name) {
  if (name.compare(printerName(), Qt::CaseInsensitive) != 0) return nullptr;
  return std::make_unique<QtFileDevice>(*this);
}

void QtFilePrintService::beginPage(const QString& docName, const QSizeF& paperMm) {
  m_canvas.reset();
  const QPageSize size(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  if (writesPageFiles()) {
    const QSize pixels = pagePixels(paperMm);
    if (m_image.size() != pixels) {
      m_image = QImage();
      m_image = QImage(pixels, QImage::Format_RGB32);
      if (m_image.isNull())
        throw cannotWrite(nextPngName(), QStringLiteral("there is not enough memory for a page of %1 (%2 x %3 pixels)")
                                             .arg(pageText(paperMm))
                                             .arg(pixels.width())
                                             .arg(pixels.height()));
    }
    m_image.fill(Qt::white);
    m_image.setDotsPerMeterX(qRound(m_dpi / 0.0254));
    m_image.setDotsPerMeterY(qRound(m_dpi / 0.0254));
    m_painter.begin(&m_image);
  } else if (!m_pdf) {
    m_pdfFile = openOutput(m_nativePath, m_path);
    m_pdf = std::make_unique<QPdfWriter>(m_pdfFile.get());
    m_pdf->setTitle(docName);
    m_pdf->setCreator(QStringLiteral("guias"));
    m_pdf->setResolution(m_dpi);
    m_pdf->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    if (!m_painter.begin(m_pdf.get())) {
      const QString reason = m_pdfFile->errorString();
      m_pdf.reset();
      m_pdfFile.reset();
      throw cannotWrite(m_path, reason);
    }
  } else {
    m_pdf->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    m_pdf->newPage();
  }
  m_canvas = std::make_unique<QtCanvas>(m_painter, /*Printer=*/true);
}

// The page's pixels at the service's resolution; throws, naming the page's
// size and the resolution, when they pass maxPngPagePixels.
QSize QtFilePrintService::pagePixels(const QSizeF& paperMm) const {
  const qint64 width = std::llround(paperMm.width() / mmPerInch * m_dpi);
  const qint64 height = std::llround(paperMm.height() / mmPerInch * m_dpi);
  if (width < 1 || height < 1 || width * height > maxPngPagePixels)
    throw cannotWrite(nextPngName(), QStringLiteral("a page of %1 is %2 x %3 pixels; a PNG page may have at most %4 "
                                                    "million pixels (a lower --dpi makes fewer)")
                                         .arg(pageText(paperMm))
                                         .arg(width)
                                         .arg(height)
                                         .arg(maxPngPagePixels / 1000000));
  return {int(width), int(height)};
}

QString QtFilePrintService::pageText(const QSizeF& paperMm) const {
  return QStringLiteral("%1 x %2 mm at %3 dpi").arg(paperMm.width()).arg(paperMm.height()).arg(m_dpi);
}

QString QtFilePrintService::nextPngName() const {
  return QStringLiteral("%1-%2.png").arg(m_path).arg(m_pagesWritten + 1);
}

Canvas* QtFilePrintService::canvas() const { return m_canvas.get(); }

void QtFilePrintService::endPage() {
  m_canvas.reset();
  if (!writesPageFiles()) {
    ++m_pagesWritten;
    return;
  }
  m_painter.end();
  savePng(pageToSave(), nextPngName());
  ++m_pagesWritten;
}

// A label for a thermal head is black and white: one bit a pixel is what it
// prints and an eighth of the data to compress. A page with colour is saved
// as drawn; --grey keeps the antialiased edges in 8-bit grey.
QImage QtFilePrintService::pageToSave() const {
  if (m_kind == Kind::Png)
    if (std::optional<QImage> dots = bilevelImage(m_image)) return *std::move(dots);
  return m_image.allGray() ? m_image.convertToFormat(QImage::Format_Grayscale8) : m_image;
}

void QtFilePrintService::savePng(const QImage& page, const QString& file) {
  const QByteArray native = m_nativePath + QStringLiteral("-%1.png").arg(m_pagesWritten + 1).toLatin1();
  // Encoded in memory, so that a full disk is our write's failure with its
  // reason, not the encoder's (which prints it on the terminal).
  QByteArray png;
  if (page.format() == QImage::Format_Mono) {
    png = m_monoPng.encode(page);
    if (png.isEmpty()) throw cannotWrite(file, QStringLiteral("the PNG could not be compressed"));
  } else {
    QBuffer buffer(&png);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(page)) throw cannotWrite(file, writer.errorString());
  }
  const std::unique_ptr<QFileDevice> out = openOutput(native, file);
  out->write(png);  // a failed write is noticed by commitOutput
  commitOutput(*out, native, file);
}

void QtFilePrintService::finish() {
  m_canvas.reset();
  if (m_kind != Kind::Pdf || !m_pdf) return;
  const bool ended = m_painter.end();
  m_pdf.reset();
  const std::unique_ptr<QFileDevice> file = std::move(m_pdfFile);
  if (!ended) throw cannotWrite(m_path, QStringLiteral("the PDF could not be completed"));
  commitOutput(*file, m_nativePath, m_path);
}

}  // namespace guias
