#pragma once

#include "app/main_window.h"
#include "tests/support/recording_message_box.h"
#include "tests/support/scoped_install.h"
#include "tests/support/sqlite_fixture.h"

#include <QString>
#include <memory>
#include <vector>

namespace guias {

// The application every window test runs in: the real one, with its event
// dispatch. Created on first use, kept until the program ends.
void ensureApplication();

// The main window over a temporary SQLite company database whose rows keep
// the given order in the grid; MoreSettings, when given, ends its settings file.
class WindowFixture {
 public:
  using Rows = std::vector<SqliteFixture::Row>;
  explicit WindowFixture(const Rows& rows, const QString& statement = SqliteFixture::itemsInRowOrder(),
                         const QString& moreSettings = {});
  MainWindow& form() { return *m_form; }
  RecordingMessageBox& boxes() { return m_boxes; }
  // Shows the window and waits until it is active, so focus and keys behave as on a desktop.
  void showActive();
  // The itemCode of the current row ("" when there is none).
  QString currentCode() const;
  int currentRow() const;

 private:
  RecordingMessageBox m_boxes;
  ScopedInstall m_boxesInstalled{m_boxes};
  SqliteFixture m_db;
  std::unique_ptr<MainWindow> m_form;
};

}  // namespace guias
