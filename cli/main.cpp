// guias-print: the labels of the window, without the window.
#include "cli/batch_print.h"
#include "cli/print_request.h"
#include "cli/terminal_output.h"
#include "platform/error_text.h"
#include "platform/print_service.h"
#include "platform/qt/core_dumps.h"
#include "platform/qt/termination_cleanup.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace guias;

namespace {

// Qt's own warnings (no runtime folder, a painter that could not begin) are
// for whoever debugs the program; the user's terminal gets only ours, unless
// GUIAS_DEBUG is set (and then they too come behind the program's name).
void dropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "guias-print: %s\n", qPrintable(message));
  std::abort();
}

// The usage line names the program as typed, without the folder it was found in.
void nameProgramWithoutFolder(char** argv) {
  if (char* slash = std::strrchr(argv[0], '/')) argv[0] = slash + 1;
}

}  // namespace

int main(int argc, char** argv) {
  FILE* const terminal = prefixStandardError("guias-print: ");
  installTerminationCleanup();
  if (qEnvironmentVariableIsSet("GUIAS_PASSWORD")) forbidCoreDumps();
  if (qEnvironmentVariableIsEmpty("GUIAS_DEBUG")) qInstallMessageHandler(dropQtMessages);
  // Drawing labels needs fonts, not a screen: a DISPLAY that is gone (a stale
  // ssh -X, a cron job) must not stop a run.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  nameProgramWithoutFolder(argv);
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(GUIAS_VERSION));
  QTextStream out(stdout);
  QTextStream err(terminal);

  QCommandLineParser parser;
  PrintRequest request;
  try {
    request = parsePrintRequest(parser, app.arguments());
  } catch (const UsageError& e) {
    err << "guias-print: " << escapedControls(QString::fromUtf8(e.what())) << Qt::endl
        << parser.helpText().section(u'\n', 0, 0) << Qt::endl;
    return static_cast<int>(ExitCode::BadArgument);
  }
  if (parser.isSet(QStringLiteral("help"))) {
    out << parser.helpText();
    return static_cast<int>(ExitCode::Done);
  }
  if (parser.isSet(QStringLiteral("version"))) {
    out << "guias-print " << QCoreApplication::applicationVersion() << Qt::endl;
    return static_cast<int>(ExitCode::Done);
  }
  try {
    return static_cast<int>(BatchPrint(request, out, err).run());
  } catch (const PrintServiceError&) {
    // The print service failing outside a job (listing its printers).
    err << "guias-print: " << escapedControls(errorBoxText(std::current_exception())) << Qt::endl;
    return static_cast<int>(ExitCode::PrintFailed);
  }
}
