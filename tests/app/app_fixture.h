#pragma once

#include "app/main_window.h"
#include "platform/message_box_service.h"
#include "tests/support/sqlite_fixture.h"

#include <QString>
#include <memory>
#include <vector>

namespace guias {

// The application every window test runs in: the real one, with its event
// dispatch. Created on first use, kept until the program ends.
void ensureApplication();

// A message box that records what it is asked to show, installed while it lives.
class RecordingMessageBox final : public MessageBoxService {
 public:
  struct Shown {
    QString caption, text;
    MessageIcon icon;
  };
  RecordingMessageBox() { m_previous = setMessageBox(this); }
  ~RecordingMessageBox() override { setMessageBox(m_previous); }
  void show(const QString& caption, const QString& text, MessageIcon icon) override {
    m_shown.push_back({caption, text, icon});
  }
  const std::vector<Shown>& shown() const { return m_shown; }
  QStringList texts() const;
  void clear() { m_shown.clear(); }

 private:
  MessageBoxService* m_previous;
  std::vector<Shown> m_shown;
};

// The main window over a temporary SQLite company database whose rows keep
// the given order in the grid.
class WindowFixture {
 public:
  using Rows = std::vector<SqliteFixture::Row>;
  explicit WindowFixture(const Rows& rows, const QString& statement = queryInRowOrder);
  MainWindow& form() { return *m_form; }
  RecordingMessageBox& boxes() { return m_boxes; }
  // Shows the window and waits until it is active, so focus and keys behave as on a desktop.
  void showActive();
  // The itemCode of the current row ("" when there is none).
  QString currentCode() const;
  int currentRow() const;

  static const QString queryInRowOrder;

 private:
  RecordingMessageBox m_boxes;
  SqliteFixture m_db;
  std::unique_ptr<MainWindow> m_form;
};

}  // namespace guias
