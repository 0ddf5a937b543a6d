#include "tests/app/app_fixture.h"

#include "app/application.h"

#include <QTest>
#include <gtest/gtest.h>

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int Argc = 1;
  static char Name[] = "guias_app_tests";
  static char* Argv[] = {Name, nullptr};
  new TApplication(Argc, Argv);
}

QStringList TRecordingMessageBox::Texts() const {
  QStringList Texts;
  for (const TShown& S : FShown) Texts << S.Text;
  return Texts;
}

const QString TWindowFixture::QueryInRowOrder =
    QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY rowid");

TWindowFixture::TWindowFixture(const TRows& Rows, const QString& Statement) : FDb((EnsureApplication(), Rows)) {
  FForm = std::make_unique<TForm1>(FDb.WriteSettings(Statement));
}

void TWindowFixture::ShowActive() {
  FForm->show();
  QApplication::setActiveWindow(FForm.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
}

QString TWindowFixture::CurrentCode() const {
  return FForm->QueryGuias->FieldValues(QStringLiteral("itemcode")).toString();
}

int TWindowFixture::CurrentRow() const { return FForm->QueryGuias->RecNo(); }
