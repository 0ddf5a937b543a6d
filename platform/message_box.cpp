/*
 * Keeps the process-wide box, which starts as one writing "Caption: Text" to standard error in
 * UTF-8 and ignores the icon.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace {

class TStdErrMessageBox final : public TMessageBox {
public:
  void Show(const QString& Caption, const QString& Text, TMsgIcon) override {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(Caption), qUtf8Printable(Text));
  }
};

TStdErrMessageBox StdErrBox;
TMessageBox* Current = &StdErrBox;

}  // namespace

TMessageBox& MessageBox() { return *Current; }

TMessageBox* SetMessageBox(TMessageBox* Box) {
  // The default box comes back as nullptr, so reinstalling the returned value restores it.
  TMessageBox* Previous = Current == &StdErrBox ? nullptr : Current;
  Current = Box ? Box : &StdErrBox;
  return Previous;
}
