#pragma once

#include <QImage>
#include <QSize>
#include <QTimer>
#include <QVariantList>
#include <QWidget>

class QLabel;

namespace guias {

class LabelPicture;
class LabelView;

// "Vista previa": the current item's label as the printer will receive it,
// scaled to fit, with the printer, the copies and the label layout named
// under it. A frame is drawn once the window's pending events are handled,
// never inside a keystroke: changes that come together make one frame, and
// one for a row already shown is not drawn again.
class PreviewWindow final : public QWidget {
  Q_OBJECT
 public:
  // The resolution the picture is drawn at when no printer is named.
  static constexpr int noPrinterDpi = 203;
  // Its size each time it opens, where the screen has room.
  static constexpr QSize preferredSize{420, 300};

  explicit PreviewWindow(LabelPicture& picture, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // The printer the labels go to and its resolution; an empty name: none.
  void setPrinter(const QString& name, int dpi);
  void setCopies(const QString& copiesText);
  void setLabelName(const QString& name);
  int dpi() const { return m_dpi; }

  // The current row may have moved: a frame follows.
  void scheduleFrame();
  // While held (a print is under way) no frame is drawn; letting go draws the one due.
  void hold(bool held);
  class Hold {
   public:
    explicit Hold(PreviewWindow& window) : m_window(window) { m_window.hold(true); }
    ~Hold() { m_window.hold(false); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    PreviewWindow& m_window;
  };

  // What is shown: the 1-bit page of the last frame (null when none) and why
  // its symbol is not drawn (empty when it is).
  const QImage& page() const { return m_page; }
  QString problems() const;

  QLabel* printerLabel;
  QLabel* copiesLabel;
  QLabel* layoutLabel;
  QLabel* problemLabel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void drawFrame();
  void showFrame(const QImage& page, const QString& problems);

  LabelPicture& m_picture;
  LabelView* m_view;
  QTimer m_frameTimer;
  QImage m_page;
  QVariantList m_shownRow;
  bool m_shown = false;  // m_page shows m_shownRow at m_dpi
  bool m_due = false;
  bool m_held = false;
  int m_dpi = noPrinterDpi;
};

}  // namespace guias
