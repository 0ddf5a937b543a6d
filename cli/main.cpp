// guias-print: the labels of the window, without the window.
#include "cli/batch_print.h"
#include "cli/print_request.h"
#include "cli/terminal_output.h"
#include "erp/server_certificate_check.h"
#include "platform/error_text.h"
#include "platform/print_service.h"
#include "platform/qt/core_dumps.h"
#include "platform/qt/termination_cleanup.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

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

// Whether Arg is one of the options the Gui application takes out of the
// command line for itself (-platform, -style=..., the X11 ones), with one dash
// or two; a wider net than Qt's own list costs a run its quick start, never
// its meaning.
bool isQtOption(const char* arg) {
  if (arg[0] != '-') return false;
  QByteArrayView name(arg + (arg[1] == '-' ? 2 : 1));
  if (const qsizetype equals = name.indexOf('='); equals >= 0) name = name.first(equals);
  static const QByteArray qtOptions =
      " platform platformpluginpath platformtheme plugin qwindowgeometry qwindowtitle qwindowicon reverse session"
      " testability style stylesheet qmljsdebugger nograb dograb dialogs display name title geometry icon visual"
      " ncols cmap sync ";
  return !name.isEmpty() && qtOptions.contains(' ' + name.toByteArray() + ' ');
}

bool namesQtOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (isQtOption(argv[i])) return true;
  return false;
}

// The command line as the application would give it, without one.
QStringList argumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  FILE* const terminal = prefixStandardError("guias-print: ");
  installTerminationCleanup();
  setDriverFileListener(removeOnTermination);  // the ODBC driver's folder and files
  if (qEnvironmentVariableIsSet("GUIAS_PASSWORD")) forbidCoreDumps();
  if (qEnvironmentVariableIsEmpty("GUIAS_DEBUG")) qInstallMessageHandler(dropQtMessages);
  // Drawing labels needs fonts, not a screen: a DISPLAY that is gone (a stale
  // ssh -X, a cron job) must not stop a run.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  nameProgramWithoutFolder(argv);
  // The application (its platform plugin, fonts, event loop) is made once the
  // run needs it: --version, --help and a bad argument do without. A command
  // line naming one of Qt's own options makes it first, as Qt takes those out.
  std::unique_ptr<QGuiApplication> app;
  if (namesQtOption(argc, argv)) app = std::make_unique<QGuiApplication>(argc, argv);
  QTextStream out(stdout);
  QTextStream err(terminal);

  QCommandLineParser parser;
  PrintRequest request;
  try {
    request = parsePrintRequest(parser, app ? app->arguments() : argumentsOf(argc, argv));
  } catch (const UsageError& e) {
    std::optional<QCoreApplication> programName;  // the usage line names the program through it
    if (!app) programName.emplace(argc, argv);
    err << "guias-print: " << escapedControls(QString::fromUtf8(e.what())) << Qt::endl
        << parser.helpText().section(u'\n', 0, 0) << Qt::endl;
    return static_cast<int>(ExitCode::BadArgument);
  }
  if (parser.isSet(QStringLiteral("help"))) {
    std::optional<QCoreApplication> programName;
    if (!app) programName.emplace(argc, argv);
    out << parser.helpText();
    return static_cast<int>(ExitCode::Done);
  }
  if (parser.isSet(QStringLiteral("version"))) {
    out << "guias-print " << GUIAS_VERSION << Qt::endl;
    return static_cast<int>(ExitCode::Done);
  }
  if (!app) app = std::make_unique<QGuiApplication>(argc, argv);
  if (const QString output = request.pdfFile.isEmpty() ? request.pngPrefix : request.pdfFile; !output.isEmpty())
    request.outputName = argumentBytes(output, argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(GUIAS_VERSION));
  try {
    return static_cast<int>(BatchPrint(request, out, err).run());
  } catch (const PrintServiceError&) {
    // The print service failing outside a job (listing its printers).
    err << "guias-print: " << escapedControls(errorBoxText(std::current_exception())) << Qt::endl;
    return static_cast<int>(ExitCode::PrintFailed);
  }
}
