#include "tests/support/recording_progress_window.h"

class TRecordingProgressWindows::TWindow final : public TProgressWindow {
public:
  explicit TWindow(TRecordingProgressWindows& Owner) : FOwner(Owner) {
    FOwner.FCalls << QStringLiteral("create");
    ++FOwner.FCreated;
    ++FOwner.FAlive;
    FOwner.FNewest = this;
  }
  ~TWindow() override {
    FOwner.FCalls << QStringLiteral("destroy");
    --FOwner.FAlive;
    if (FOwner.FNewest == this) FOwner.FNewest = nullptr;
  }

  void Start(const QString& Message) override {
    FOwner.FCalls << QStringLiteral("start ") + Message;
    FTerminated = false;
  }
  void SetMessage(const QString& Message) override { FOwner.FCalls << QStringLiteral("message ") + Message; }
  bool Terminated() const override { return FTerminated; }
  void Hide() override { FOwner.FCalls << QStringLiteral("hide"); }

  void PressCancel() {
    FOwner.FCalls << QStringLiteral("cancel");
    FTerminated = true;
    Hide();
  }

private:
  TRecordingProgressWindows& FOwner;
  bool FTerminated = false;
};

std::unique_ptr<TProgressWindow> TRecordingProgressWindows::Create() { return std::make_unique<TWindow>(*this); }

QStringList TRecordingProgressWindows::Messages() const {
  QStringList Result;
  for (const QString& Call : FCalls)
    if (Call.startsWith(QStringLiteral("message "))) Result << Call.mid(8);
  return Result;
}

bool TRecordingProgressWindows::PressCancel() {
  if (!FNewest) return false;
  FNewest->PressCancel();
  return true;
}
