#pragma once

#include "app/form1.h"
#include "platform/message_box.h"
#include "tests/support/sqlite_fixture.h"

#include <QString>
#include <memory>
#include <vector>

// The application every window test runs in: the real one, with its event
// dispatch. Created on first use, kept until the program ends.
void EnsureApplication();

// A message box that records what it is asked to show, installed while it lives.
class TRecordingMessageBox final : public TMessageBox {
public:
  struct TShown {
    QString Caption, Text;
    TMsgIcon Icon;
  };
  TRecordingMessageBox() { FPrevious = SetMessageBox(this); }
  ~TRecordingMessageBox() override { SetMessageBox(FPrevious); }
  void Show(const QString& Caption, const QString& Text, TMsgIcon Icon) override {
    FShown.push_back({Caption, Text, Icon});
  }
  const std::vector<TShown>& Shown() const { return FShown; }
  QStringList Texts() const;
  void Clear() { FShown.clear(); }

private:
  TMessageBox* FPrevious;
  std::vector<TShown> FShown;
};

// The main window over a temporary SQLite company database whose rows keep
// the given order in the grid.
class TWindowFixture {
public:
  using TRows = std::vector<TSqliteFixture::TRow>;
  explicit TWindowFixture(const TRows& Rows, const QString& Statement = QueryInRowOrder);
  TForm1& Form() { return *FForm; }
  TRecordingMessageBox& Boxes() { return FBoxes; }
  // Shows the window and waits until it is active, so focus and keys behave as on a desktop.
  void ShowActive();
  // The ItemCode of the current row ("" when there is none).
  QString CurrentCode() const;
  int CurrentRow() const;

  static const QString QueryInRowOrder;

private:
  TRecordingMessageBox FBoxes;
  TSqliteFixture FDb;
  std::unique_ptr<TForm1> FForm;
};
