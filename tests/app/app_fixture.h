#pragma once

#include "app/main_window.h"
#include "platform/print_service.h"
#include "tests/support/recording_message_box.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/test_print_context.h"

#include <QString>
#include <memory>
#include <vector>

namespace guias {

// The application every window test runs in: the real one, with its event
// dispatch. Created on first use, kept until the program ends.
void ensureApplication();

// Boxes recorded in place of the application's error box (where errors that
// escape an event handler go) while the object lives.
class RecordedErrorBox {
 public:
  RecordedErrorBox();
  ~RecordedErrorBox();
  RecordedErrorBox(const RecordedErrorBox&) = delete;
  RecordedErrorBox& operator=(const RecordedErrorBox&) = delete;

  RecordingMessageBox boxes;
};

// What a window built in a test prints through until a test gives it another
// context: a print service without printers.
class NoPrinting {
 public:
  NoPrintService service;
  TestPrintContext printing{service};
};

// A main window over the settings at Path, its boxes recorded in Boxes and
// printing through no printers.
class TestWindow : private NoPrinting, public MainWindow {
 public:
  TestWindow(RecordingMessageBox& boxes, const QString& path) : MainWindow(printing.context, boxes, path) {}
};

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
  RecordedErrorBox m_errors;
  RecordingMessageBox& m_boxes = m_errors.boxes;
  SqliteFixture m_db;
  std::unique_ptr<TestWindow> m_form;
};

}  // namespace guias
