#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QMainWindow Window;
  Window.setWindowTitle(QStringLiteral("Impresión de Guias desde SAP"));
  Window.resize(717, 312);
  Window.show();
  return App.exec();
}
