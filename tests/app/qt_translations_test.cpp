/*
 * Checks that Qt's standard dialog buttons switch to Spanish once Qt's Spanish translator is
 * installed, and stay in English for a locale Qt has no translation for. okButtonText joins the OK
 * and Cancel captions with a bar, so a single comparison checks both buttons.
 */
#include "app/qt_translations.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace guias {

namespace {

QString okButtonText() {
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  return box.button(QMessageBox::Ok)->text() + QLatin1Char('|') + box.button(QMessageBox::Cancel)->text();
}

}  // namespace

// Qt's standard buttons follow the desktop's language; without a translation
// for it they keep Qt's English.
TEST(QtTranslations, StandardButtonsSpeakTheLocalesLanguage) {
  ensureApplication();
  const QString english = okButtonText();
  ASSERT_EQ(english.toStdString(), "OK|Cancel");

  std::unique_ptr<QTranslator> spanish = loadQtTranslations(QLocale(QLocale::Spanish, QLocale::Spain));
  ASSERT_NE(spanish, nullptr) << "Qt's Spanish translations are not installed (qt6-translations-l10n)";
  QCoreApplication::installTranslator(spanish.get());
  EXPECT_EQ(okButtonText().toStdString(), "Aceptar|Cancelar");
  // The translator must come off here; otherwise the Swahili check below would still see Spanish
  // captions instead of the English ones.
  QCoreApplication::removeTranslator(spanish.get());

  EXPECT_EQ(loadQtTranslations(QLocale(QLocale::Swahili, QLocale::Kenya)), nullptr);
  EXPECT_EQ(okButtonText(), english);
}

}  // namespace guias
