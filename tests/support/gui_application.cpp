#include "tests/support/gui_application.h"

#include "platform/canvas_font.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int Argc = 1;
  static char Name[] = "guias-tests";
  static char* Argv[] = {Name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(Argc, Argv);
}

void RequireMetricCompatibleArial() {
  EnsureGuiApplication();
  const QString Family = TCanvasFontMetrics::ResolvedFamily(TCanvasFont{});
  ASSERT_EQ(Family.toStdString(), "Liberation Sans")
      << "\"Arial\" must resolve to Liberation Sans (package fonts-liberation); every width "
         "in these tests is measured with it, and a fallback face would break lines elsewhere";
}
