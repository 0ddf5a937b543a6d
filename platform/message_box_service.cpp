/*
 * Keeps a process-wide MessageBoxService that falls back to one printing "caption: text" to
 * standard error in UTF-8, icon ignored, so messageBox() always has a target.
 */
#include "platform/message_box_service.h"

#include <cstdio>

namespace guias {

namespace {

class StdErrMessageBox final : public MessageBoxService {
 public:
  void show(const QString& caption, const QString& text, MessageIcon) override {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
  }
};

StdErrMessageBox stdErrBox;
MessageBoxService* current = &stdErrBox;

}  // namespace

MessageBoxService& messageBox() { return *current; }

MessageBoxService* setMessageBox(MessageBoxService* box) {
  // The built-in box is returned as nullptr, so handing the result back to setMessageBox puts it
  // back in place.
  MessageBoxService* previous = current == &stdErrBox ? nullptr : current;
  current = box ? box : &stdErrBox;
  return previous;
}

}  // namespace guias
