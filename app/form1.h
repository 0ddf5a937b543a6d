#pragma once

#include "erp/connection.h"
#include "erp/connection_settings.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_dataset.h"
#include "labels/template/report.h"

#include <QWidget>
#include <exception>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class TDBGrid;
class TEdit;

// The main window: the item grid, the search box with its three modes, the
// copies box and the print button, and the data components behind them.
// Controls and components are public, by their names in the window's
// definition, as the handlers and the tests address them.
class TForm1 : public QWidget {
  Q_OBJECT
public:
  // Builds the window and opens the item list with the settings at SettingsPath.
  // A settings file that cannot be used, a failure to connect or to run the
  // query is shown in the error box and the window goes on with an empty grid.
  explicit TForm1(const QString& SettingsPath = TConnectionSettings::DefaultPath(), QWidget* Parent = nullptr);
  ~TForm1() override;

  // Search modes, and the column each one searches.
  enum TSearchMode { smCode, smDescription, smBarcode };
  TSearchMode SearchMode() const;
  static QString SearchColumn(TSearchMode Mode);

  // Controls, in definition order.
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* Button1;
  TEdit* Edit1;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  TDBGrid* DBGrid2;
  QRadioButton* RadioButton3;
  TEdit* Edit2;
  // Components, in definition order.
  std::unique_ptr<TfrxReport> frxReport1;
  std::unique_ptr<TfrxDBDataset> frxDBDataset1;
  std::unique_ptr<TConnection> ConexionSAP;
  std::unique_ptr<TItemQuery> QueryGuias;
  std::unique_ptr<TDataSource> EnlaceSAP;

  // Event handlers.
  void FormShow();
  void Edit1Change();
  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton3Click();
  void Button1Click();

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void CreateControls();
  void CreateComponents(const QString& SettingsPath);
  void SetTabOrder();
  void BindEvents();
  void Complete();
  void ChangeMode();
  TConnectionSettings LoadSettings(const QString& Path);

  bool FCentred = false;
  std::exception_ptr FSettingsError;
};
