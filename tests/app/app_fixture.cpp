/*
 * Builds the application that window tests run in and the window fixture on top of it.
 * ensureApplication creates the Application on first use and never deletes it. RecordedErrorBox
 * points the application's error box at its own recorded boxes while it lives. WindowFixture
 * writes the SQLite settings, appends any extra settings, and then builds the window over them.
 */
#include "tests/app/app_fixture.h"

#include "app/application.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

namespace guias {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  // Static, because the application keeps argc and argv for its whole life, so they must outlive
  // this call.
  static int argc = 1;
  static char name[] = "guias_app_tests";
  static char* argv[] = {name, nullptr};
  new Application(argc, argv);
}

RecordedErrorBox::RecordedErrorBox() {
  ensureApplication();
  static_cast<Application*>(QCoreApplication::instance())->setErrorBox(&boxes);
}

RecordedErrorBox::~RecordedErrorBox() {
  // Clears the pointer so the application keeps none into boxes that are about to be destroyed.
  static_cast<Application*>(QCoreApplication::instance())->setErrorBox(nullptr);
}

WindowFixture::WindowFixture(const Rows& rows, const QString& statement, const QString& moreSettings)
    : m_db((ensureApplication(), rows)) {
  const QString settings = m_db.writeSettings(statement);
  QFile file(settings);
  // When moreSettings is empty or the file cannot be opened, the settings stay as written.
  if (!moreSettings.isEmpty() && file.open(QIODevice::Append)) file.write(moreSettings.toUtf8());
  file.close();
  m_form = std::make_unique<TestWindow>(m_boxes, settings);
}

void WindowFixture::showActive() {
  m_form->show();
  QApplication::setActiveWindow(m_form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
}

QString WindowFixture::currentCode() const {
  return m_form->itemQuery->fieldValues(QStringLiteral("itemcode")).toString();
}

int WindowFixture::currentRow() const { return m_form->itemQuery->recNo(); }

}  // namespace guias
