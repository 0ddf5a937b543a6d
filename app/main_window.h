#pragma once

#include "erp/connection.h"
#include "erp/connection_settings.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_data_set.h"
#include "labels/template/report.h"

#include <QWidget>
#include <exception>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;

namespace guias {

class Engine;
class ItemGrid;
class LabelPicture;
class LineEdit;
class MessageBoxService;
class PreviewWindow;
class PrintContext;
struct PrintOutcome;

// The main window: the item grid, the search box with its three modes, the
// copies box and the print button, and the data components behind them.
// Controls and components are public, by their names in the window's
// definition, as the handlers and the tests address them.
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Builds the window and opens the item list with the settings at settingsPath.
  // A settings file or label layout (Label/Template) that cannot be used, a
  // failure to connect or to run the query is shown in Boxes (the error box)
  // and the window goes on with an empty grid. Printing goes through Printing.
  // Neither is owned; both outlive the window.
  MainWindow(PrintContext& printing, MessageBoxService& boxes,
             const QString& settingsPath = ConnectionSettings::defaultPath(), QWidget* parent = nullptr);
  ~MainWindow() override;

  // Prints through Printing from now on (not owned).
  void setPrintContext(PrintContext& printing);
  PrintContext& printContext() const { return *m_printing; }
  MessageBoxService& boxes() const { return m_boxes; }

  // Search modes, and the column each one searches.
  enum class SearchMode { Code, Description, Barcode };
  SearchMode searchMode() const;
  static QString searchColumn(SearchMode mode);

  // Controls, in definition order.
  QLabel* searchLabel;
  QLabel* copiesLabel;
  QPushButton* printButton;
  LineEdit* searchEdit;
  QRadioButton* codeModeButton;
  QRadioButton* descriptionModeButton;
  ItemGrid* itemGrid;
  QRadioButton* barcodeModeButton;
  LineEdit* copiesEdit;
  // Components, in definition order.
  std::unique_ptr<Report> labelReport;
  std::unique_ptr<DbDataSet> labelDataset;
  std::unique_ptr<Connection> connection;
  std::unique_ptr<ItemQuery> itemQuery;
  std::unique_ptr<DataSource> itemSource;
  // The label preview ("Vista previa"), a window of its own; F2 shows and hides it.
  PreviewWindow* previewWindow = nullptr;

  // Event handlers.
  void onShown();
  void onSearchTextChanged();
  void onCodeModeClicked();
  void onDescriptionModeClicked();
  void onBarcodeModeClicked();
  void onPrintClicked();
  void onPreviewKey();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createComponents(const QString& settingsPath);
  void setUpTabOrder();
  void bindEvents();
  void complete();
  void changeMode();
  void showNoMatch(bool noMatch);
  void createPreview();
  void showPreview();
  QString previewPrinterName() const;
  void prepareSearches();
  QStringList searchColumns() const;
  ConnectionSettings loadSettings(const QString& path);
  std::unique_ptr<Report> createLabel(const QString& layoutPath);
  // Prints the label once restricted to the item; answers the barcode problems to tell of.
  QStringList printLabel(const QString& copiesText);
  void showPrintErrors(const QStringList& texts);

  PrintContext* m_printing;
  MessageBoxService& m_boxes;
  Engine* m_engine = nullptr;  // the label's fill
  bool m_centred = false;
  bool m_noMatch = false;
  bool m_previewAtStart = false;
  QString m_labelName;
  std::unique_ptr<LabelPicture> m_labelPicture;
  std::exception_ptr m_settingsError;
  std::exception_ptr m_labelError;
};

}  // namespace guias
