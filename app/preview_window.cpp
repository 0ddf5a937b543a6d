/*
 * Shows the current row's label scaled into a dark view, with printer, copies, layout and problem
 * lines beneath it. Every change calls scheduleFrame, which marks a frame due and starts a
 * zero-interval single-shot timer, so drawFrame runs only after pending events and a burst of
 * changes makes one draw. drawFrame does nothing while held or hidden, and skips a row equal to
 * the last one shown until setPrinter changes the dpi. A draw that throws shows the error text in
 * place of a page.
 */
#include "app/preview_window.h"

#include "app/label_picture.h"
#include "platform/error_text.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <exception>

namespace guias {

// The page, as large as the space allows without changing its shape.
class LabelView final : public QWidget {
 public:
  explicit LabelView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(120, 60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void setPage(const QImage& page) {
    m_page = page;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_page.isNull()) return;
    // Fits the page inside the view less 4 pixels on each side, keeping its shape; a 400×200 page
    // in a 208×208 view becomes 200×100, centred at (4, 54).
    const QSize size = m_page.size().scaled(this->size() - QSize(8, 8), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_page);
  }

 private:
  QImage m_page;
};

PreviewWindow::PreviewWindow(LabelPicture& picture, QWidget* parent)
    : QWidget(parent, Qt::Window), m_picture(picture), m_view(new LabelView(this)) {
  setWindowTitle(QStringLiteral("Vista previa"));
  // Showing it leaves the keyboard in the main window's search box.
  setAttribute(Qt::WA_ShowWithoutActivating);
  printerLabel = new QLabel(this);
  copiesLabel = new QLabel(this);
  layoutLabel = new QLabel(this);
  problemLabel = new QLabel(this);
  problemLabel->setWordWrap(true);
  QPalette red = problemLabel->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  problemLabel->setPalette(red);
  problemLabel->hide();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  column->addWidget(m_view, 1);
  for (QLabel* label : {printerLabel, copiesLabel, layoutLabel, problemLabel}) column->addWidget(label);
  // Fills the printer line before the first show; since noPrinterDpi equals the initial m_dpi,
  // setPrinter returns early and schedules no frame here.
  setPrinter(QString(), noPrinterDpi);
  setCopies(QStringLiteral("1"));
  resize(preferredSize);

  m_frameTimer.setSingleShot(true);
  m_frameTimer.setInterval(0);
  connect(&m_frameTimer, &QTimer::timeout, this, &PreviewWindow::drawFrame);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::setPrinter(const QString& name, int dpi) {
  printerLabel->setText(name.isEmpty() ? QStringLiteral("Impresora: ninguna (%1 ppp)").arg(dpi)
                                       : QStringLiteral("Impresora: %1 (%2 ppp)").arg(name, QString::number(dpi)));
  // Only a resolution change forgets the shown row, because the same row must then be drawn again
  // at the new dpi.
  if (dpi == m_dpi) return;
  m_dpi = dpi;
  m_shown = false;
  scheduleFrame();
}

void PreviewWindow::setCopies(const QString& copiesText) {
  copiesLabel->setText(QStringLiteral("Copias: %1").arg(copiesText));
}

void PreviewWindow::setLabelName(const QString& name) {
  layoutLabel->setText(QStringLiteral("Etiqueta: %1").arg(name));
}

QString PreviewWindow::problems() const { return problemLabel->text(); }

void PreviewWindow::scheduleFrame() {
  m_due = true;
  // A running timer already covers this change; m_due alone records that a frame is wanted when it
  // fires.
  if (!m_frameTimer.isActive()) m_frameTimer.start();
}

void PreviewWindow::hold(bool held) {
  m_held = held;
  // Releasing always schedules, since changes made during the hold were dropped by drawFrame; an
  // unchanged row is still skipped there.
  if (!held) scheduleFrame();
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Frames asked for while hidden were dropped, so showing catches up with the current row.
  scheduleFrame();
}

// Draws the label of the row current now; a row that moved on while frames
// waited is passed over, and the row already shown is not drawn again.
void PreviewWindow::drawFrame() {
  if (m_held || !isVisible() || !m_due) return;
  m_due = false;
  const QVariantList row = m_picture.rowValues();
  // m_due is already cleared, so an unchanged row leaves nothing pending.
  if (m_shown && row == m_shownRow) return;
  m_shownRow = row;
  m_shown = true;
  try {
    const LabelPicture::Frame frame = m_picture.draw(m_dpi);
    showFrame(frame.dots, frame.problems.join(u'\n'));
  } catch (...) {
    // The print will say it in its box; the preview says it in place of the label.
    showFrame(QImage(), errorBoxText(std::current_exception()));
  }
}

void PreviewWindow::showFrame(const QImage& page, const QString& problems) {
  m_page = page;
  m_view->setPage(page);
  problemLabel->setText(problems);
  problemLabel->setVisible(!problems.isEmpty());
}

}  // namespace guias
