// Linked into every test executable: the environment the tests expect, so they
// behave the same under ctest, from a shell or from a debugger.
#include <QByteArray>
#include <QtGlobal>

namespace guias {

namespace {

const bool environmentSet = [] {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("GUIAS_SOURCE_DIR")) qputenv("GUIAS_SOURCE_DIR", GUIAS_SOURCE_DIR);
  if (qEnvironmentVariableIsEmpty("GUIAS_BINARY_DIR")) qputenv("GUIAS_BINARY_DIR", GUIAS_BINARY_DIR);
  qputenv("GUIAS_TDS_SERVER_SCRIPT", GUIAS_TDS_SERVER_SCRIPT);
  qputenv("GUIAS_STARTUP_FAULT", GUIAS_STARTUP_FAULT);
  qputenv("GUIAS_TEST_EXTENSION", GUIAS_TEST_EXTENSION);
  return true;
}();

}  // namespace

}  // namespace guias
