/*
 * Creates the single QGuiApplication the tests need and checks that font fallback yields the face
 * the expected layouts assume.
 */
#include "tests/support/gui_application.h"

#include "platform/canvas_font.h"

#include <gtest/gtest.h>
#include <QGuiApplication>

namespace guias {

void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  // Static because QGuiApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "guias-tests";
  static char* argv[] = {name, nullptr};
  // offscreen lets the tests run without a display; a platform already chosen is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(argc, argv);
}

void requireMetricCompatibleArial() {
  ensureGuiApplication();
  const QString family = CanvasFontMetrics::resolvedFamily(CanvasFont{});
  ASSERT_EQ(family.toStdString(), "Liberation Sans")
      << "\"Arial\" must resolve to Liberation Sans (package fonts-liberation); every width "
         "in these tests is measured with it, and a fallback face would break lines elsewhere";
}

}  // namespace guias
