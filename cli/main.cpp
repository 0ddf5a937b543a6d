// guias-print: the labels of the window, without the window.
#include "cli/batch_print.h"
#include "cli/print_request.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
  // Drawing labels needs fonts, not a screen.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  QTextStream Out(stdout);
  QTextStream Err(stderr);

  QCommandLineParser Parser;
  TPrintRequest Request;
  try {
    Request = ParsePrintRequest(Parser, App.arguments());
  } catch (const EUsageError& E) {
    Err << "guias-print: " << QString::fromUtf8(E.what()) << Qt::endl
        << Parser.helpText().section(u'\n', 0, 0) << Qt::endl;
    return ecBadArgument;
  }
  if (Parser.isSet(QStringLiteral("help"))) {
    Out << Parser.helpText();
    return ecDone;
  }
  return TBatchPrint(Request, Out, Err).Run();
}
