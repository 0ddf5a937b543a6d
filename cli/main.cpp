// guias-print: the labels of the window, without the window.
#include "cli/batch_print.h"
#include "cli/print_request.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

using namespace guias;

int main(int argc, char** argv) {
  // Drawing labels needs fonts, not a screen.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  PrintRequest request;
  try {
    request = parsePrintRequest(parser, app.arguments());
  } catch (const UsageError& e) {
    err << "guias-print: " << QString::fromUtf8(e.what()) << Qt::endl
        << parser.helpText().section(u'\n', 0, 0) << Qt::endl;
    return static_cast<int>(ExitCode::BadArgument);
  }
  if (parser.isSet(QStringLiteral("help"))) {
    out << parser.helpText();
    return static_cast<int>(ExitCode::Done);
  }
  return static_cast<int>(BatchPrint(request, out, err).run());
}
