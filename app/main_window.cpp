#include "app/main_window.h"

#include "app/application.h"
#include "app/beside_place.h"
#include "app/desktop_centre.h"
#include "app/input_blocker.h"
#include "app/item_grid.h"
#include "app/label_picture.h"
#include "app/line_edit.h"
#include "app/preview_window.h"
#include "app/print_command_errors.h"
#include "app/radio_button.h"
#include "labels/fill/engine.h"
#include "labels/layout/layout_document.h"
#include "labels/layout/layout_error.h"
#include "labels/print/print.h"
#include "labels/print/print_context.h"
#include "labels/print/print_messages.h"
#include "labels/print/printers.h"
#include "labels/template/label_template.h"
#include "labels/template/report_error.h"
#include "platform/message_box_service.h"
#include "platform/print_service.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <optional>
#include <utility>

namespace guias {

namespace {

// Gives a new control its name and place (client pixels at 96 dpi).
template <class Control>
Control* place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QLatin1String(name));
  control->setGeometry(left, top, width, height);
  return control;
}

// Runs a handler of the form through the event dispatch.
auto handler(MainWindow* form, void (MainWindow::*method)()) {
  return [form, method] { dispatch(form->boxes(), [form, method] { (form->*method)(); }); };
}

// The same, for a radio button: only its change from unchecked to checked counts.
auto checkedHandler(MainWindow* form, void (MainWindow::*method)()) {
  return [form, method](bool checked) {
    if (checked) dispatch(form->boxes(), [form, method] { (form->*method)(); });
  };
}

}  // namespace

MainWindow::MainWindow(PrintContext& printing, MessageBoxService& boxes, const QString& settingsPath,
                       QWidget* parent)
    : QWidget(parent), m_printing(&printing), m_boxes(boxes) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Impresión de Guias desde SAP"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  resize(717, 312);

  createControls();
  createComponents(settingsPath);
  setUpTabOrder();
  bindEvents();
  complete();
}

MainWindow::~MainWindow() {
  delete previewWindow;  // before the label picture it draws with
  // The grid outlives the components (children go last): unbind it first.
  itemGrid->setDataSource(nullptr);
}

void MainWindow::setPrintContext(PrintContext& printing) {
  m_printing = &printing;
  m_engine->setEventPump(&printing.pump());
}

void MainWindow::createControls() {
  searchLabel = place(new QLabel(QStringLiteral("Buscar:"), this), "Label1", 16, 240, 36, 13);
  copiesLabel = place(new QLabel(QStringLiteral("Cantidad:"), this), "Label2", 395, 29, 47, 13);
  printButton = place(new QPushButton(QStringLiteral("Imprimir"), this), "Button1", 526, 17, 147, 25);
  printButton->setAutoDefault(false);
  printButton->setDefault(false);
  searchEdit = place(new LineEdit(this), "Edit1", 58, 237, 647, 18);
  searchEdit->setFrame(false);
  codeModeButton = place(new RadioButton(QStringLiteral("Por código"), this), "RadioButton1", 75, 271, 71, 17);
  descriptionModeButton =
      place(new RadioButton(QStringLiteral("Por descripción"), this), "RadioButton2", 208, 271, 97, 17);
  itemGrid = place(new ItemGrid(this), "DBGrid2", 12, 48, 697, 161);
  barcodeModeButton =
      place(new RadioButton(QStringLiteral("Por código de barras"), this), "RadioButton3", 352, 271, 217, 17);
  barcodeModeButton->setChecked(true);
  copiesEdit = place(new LineEdit(QStringLiteral("1"), this), "Edit2", 448, 24, 65, 18);
  copiesEdit->setFrame(false);
  copiesEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  copiesEdit->setNumbersOnly(true);
}

void MainWindow::createComponents(const QString& settingsPath) {
  const ConnectionSettings settings = loadSettings(settingsPath);
  labelReport = createLabel(settings.labelTemplate);
  m_engine = &installEngine(*labelReport, m_printing->render().variables);
  m_engine->setEventPump(&m_printing->pump());
  labelDataset = std::make_unique<DbDataSet>();
  nameAsLabelDataSet(*labelDataset);
  connection = std::make_unique<Connection>(settings);
  itemQuery = std::make_unique<ItemQuery>(*connection, connection->settings().statement);
  // Their copies are then ordered while the rows arrive: a key typed as the window shows waits for nothing.
  itemQuery->setLookupColumns(searchColumns());
  itemSource = std::make_unique<DataSource>(itemQuery.get());
  // References between components, once all of them exist.
  itemGrid->setDataSource(itemSource.get());
  labelDataset->dataSource = itemSource.get();
  labelReport->bindDatasets();
  m_previewAtStart = settings.showPreview;
  createPreview();
}

// The preview draws a copy of the label, from the item list's current row.
void MainWindow::createPreview() {
  m_labelPicture = std::make_unique<LabelPicture>(*labelReport, *labelDataset, *itemQuery);
  previewWindow = new PreviewWindow(*m_labelPicture, this);
  previewWindow->setLabelName(m_labelName);
}

// The layout of Label/Template, or the built-in label when the setting is
// empty. A layout that cannot be used leaves the built-in label in its place;
// start-up says why, and that it does.
std::unique_ptr<Report> MainWindow::createLabel(const QString& layoutPath) {
  m_labelName = QStringLiteral("incorporada");
  if (layoutPath.isEmpty()) return createLabelReport();
  try {
    std::unique_ptr<Report> label = readLayoutDocument(layoutPath);
    m_labelName = QFileInfo(layoutPath).fileName();
    return label;
  } catch (const LayoutError& error) {
    m_labelError = std::make_exception_ptr(
        LayoutError(error.message() + QStringLiteral(".\nThe built-in label is printed instead.")));
    return createLabelReport();
  }
}

// The settings at Path. Settings that cannot be used leave the connection on
// the defaults, never opened: start-up shows why in place of connecting.
ConnectionSettings MainWindow::loadSettings(const QString& path) {
  try {
    return ConnectionSettings::load(path);
  } catch (...) {
    m_settingsError = std::current_exception();
    return {};
  }
}

void MainWindow::setUpTabOrder() {
  const QWidget* order[] = {printButton, searchEdit,        codeModeButton, descriptionModeButton,
                            itemGrid,    barcodeModeButton, copiesEdit};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
}

// The complete list of the window's event bindings. They are attached after
// every setting, so the initial "1" of copiesEdit and the initial check of
// barcodeModeButton run nothing.
void MainWindow::bindEvents() {
  connect(searchEdit, &QLineEdit::textChanged, this, handler(this, &MainWindow::onSearchTextChanged));
  connect(copiesEdit, &QLineEdit::textChanged, this, handler(this, &MainWindow::onSearchTextChanged));
  connect(codeModeButton, &QAbstractButton::toggled, this, checkedHandler(this, &MainWindow::onCodeModeClicked));
  connect(descriptionModeButton, &QAbstractButton::toggled, this,
          checkedHandler(this, &MainWindow::onDescriptionModeClicked));
  connect(barcodeModeButton, &QAbstractButton::toggled, this, checkedHandler(this, &MainWindow::onBarcodeModeClicked));
  connect(printButton, &QAbstractButton::clicked, this, handler(this, &MainWindow::onPrintClicked));
  auto* previewKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
  connect(previewKey, &QShortcut::activated, this, handler(this, &MainWindow::onPreviewKey));
  // The preview follows the current row and the copies box.
  connect(itemQuery.get(), &ItemQuery::currentChanged, previewWindow, &PreviewWindow::scheduleFrame);
  connect(itemQuery.get(), &ItemQuery::rowsChanged, previewWindow, &PreviewWindow::scheduleFrame);
  connect(copiesEdit, &QLineEdit::textChanged, previewWindow, &PreviewWindow::setCopies);
  // onShown: see showEvent.
}

// Completes the components in their creation order. A label layout that
// cannot be used, connecting and opening may fail; each failure is shown and
// start-up goes on. Settings that cannot be used fail both connecting and
// opening, as a server that cannot be reached does.
void MainWindow::complete() {
  dispatch(m_boxes, [this] {
    if (m_labelError) std::rethrow_exception(m_labelError);
  });
  dispatch(m_boxes, [this] {
    if (m_settingsError) std::rethrow_exception(m_settingsError);
    connection->open();
  });
  dispatch(m_boxes, [this] {
    if (m_settingsError) std::rethrow_exception(m_settingsError);
    itemQuery->open();
  });
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // a restore from the task bar is no new showing
  if (!m_centred) {
    m_centred = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(desktopCentre(screen->virtualGeometry(), frameGeometry().size()));
  }
  dispatch(m_boxes, [this] { onShown(); });
}

void MainWindow::onShown() {
  searchEdit->setFocus();
  prepareSearches();
  if (std::exchange(m_previewAtStart, false)) showPreview();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  previewWindow->close();
  QWidget::closeEvent(event);
}

void MainWindow::onPreviewKey() {
  if (previewWindow->isVisible())
    previewWindow->close();
  else
    showPreview();
}

// Shows the preview beside the window, on the side with room, for the
// printer a print would go to now.
void MainWindow::showPreview() {
  const std::optional<ChosenPrinter> printer = chosenPrinter(*m_printing, previewPrinterName());
  showPrintErrors(m_printing->takeRefusals());
  if (printer)
    previewWindow->setPrinter(printer->name, printer->dpi.x());
  else
    previewWindow->setPrinter(QString(), PreviewWindow::noPrinterDpi);
  previewWindow->setCopies(copiesEdit->text());
  if (const QScreen* screen = this->screen()) {
    // Its frame is taken to be as wide as the main window's.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    const QRect place =
        placeBeside(screen->availableGeometry(), frameGeometry(), PreviewWindow::preferredSize.grownBy(frame));
    previewWindow->setGeometry(place.marginsRemoved(frame));
  }
  previewWindow->show();
  // The keyboard stays here, where the user types, whatever the window system did on showing it.
  activateWindow();
}

// The printer a print would ask for: Printer/Name, else the label's own.
QString MainWindow::previewPrinterName() const {
  const QString& setting = connection->settings().printerName;
  return setting.isEmpty() ? labelReport->printOptions.printer : setting;
}

// Has the item list order its rows for the three search modes while the user
// looks at the window, the checked mode's first, so that no keystroke waits
// for a sort. The restriction of a print keeps them.
void MainWindow::prepareSearches() { itemQuery->prepareLookups(searchColumns()); }

QStringList MainWindow::searchColumns() const {
  QStringList columns = {searchColumn(searchMode())};
  for (const SearchMode mode : {SearchMode::Code, SearchMode::Description, SearchMode::Barcode})
    if (mode != searchMode()) columns << searchColumn(mode);
  return columns;
}

MainWindow::SearchMode MainWindow::searchMode() const {
  if (descriptionModeButton->isChecked()) return SearchMode::Description;
  if (barcodeModeButton->isChecked()) return SearchMode::Barcode;
  return SearchMode::Code;
}

QString MainWindow::searchColumn(SearchMode mode) {
  switch (mode) {
    case SearchMode::Description:
      return QStringLiteral("itemname");
    case SearchMode::Barcode:
      return QStringLiteral("codebars");
    case SearchMode::Code:
      break;
  }
  return QStringLiteral("itemcode");
}

// The search step: both boxes run it, on every change of their text.
void MainWindow::onSearchTextChanged() {
  const SearchMode mode = searchMode();
  searchEdit->setNumbersOnly(mode != SearchMode::Description);
  const QString text = searchEdit->text();
  // Blanks alone begin no value the user could mean: the row stays, as for an empty box.
  if (text.trimmed().isEmpty()) {
    showNoMatch(false);
    return;
  }
  showNoMatch(!itemQuery->locate(searchColumn(mode), text, LocateOption::PartialKey));
}

// While the typed text matches nothing the box says so; the current row, and
// so what a print prints, stays where it was.
void MainWindow::showNoMatch(bool noMatch) {
  if (m_noMatch == noMatch) return;
  m_noMatch = noMatch;
  QPalette colours = searchEdit->palette();
  colours.setColor(QPalette::Text, noMatch ? QColor(Qt::red) : palette().color(QPalette::Text));
  searchEdit->setPalette(colours);
  searchEdit->setToolTip(noMatch ? QStringLiteral("Sin coincidencias") : QString());
}

void MainWindow::changeMode() {
  searchEdit->setFocus();
  searchEdit->setText(QString());  // runs the search step when the box held text
}

void MainWindow::onCodeModeClicked() { changeMode(); }
void MainWindow::onDescriptionModeClicked() { changeMode(); }
void MainWindow::onBarcodeModeClicked() { changeMode(); }

// Prints the labels of the current row's item: every row of its code, in the
// typed number of copies, then shows the whole list again.
void MainWindow::onPrintClicked() {
  const QString copiesText = copiesEdit->text();
  if (copiesText.isEmpty()) return;
  const QVariant itemCode = itemQuery->fieldValues(QStringLiteral("itemcode"));
  if (itemCode.isNull()) throw VariantTypeCastError(QStringLiteral("Null"), QStringLiteral("OleStr"));

  std::exception_ptr failure;
  QStringList barcodeProblems;
  {
    const InputBlocker blocker(*this);
    const PreviewWindow::Hold previewHeld(*previewWindow);  // no picture is filled while the print's fill runs
    itemQuery->restrictToItemCode(itemCode.toString());
    try {
      barcodeProblems = printLabel(copiesText);
    } catch (...) {
      failure = std::current_exception();
    }
    // What a printer refused before the failure comes first.
    showPrintErrors(m_printing->takeRefusals());
    itemQuery->clearRestriction();
  }
  if (failure) std::rethrow_exception(failure);
  copiesEdit->setText(QStringLiteral("1"));
  // The labels went out with the error text in place of a symbol that would
  // have scanned as another value: say so once the job is done.
  if (!barcodeProblems.isEmpty()) throw ReportError(barcodeProblems.join(u'\n'));
}

QStringList MainWindow::printLabel(const QString& copiesText) {
  const ConnectionSettings& settings = connection->settings();
  // An empty Printer/Name leaves the template's printer ("Default": a queue of that name, else the default one).
  const QString printer = checkedPrinterName(*m_printing, settings.printerName, settings.unknownPrinterText());
  showPrintErrors(m_printing->takeRefusals());
  if (!printer.isEmpty()) labelReport->printOptions.printer = printer;
  labelReport->printOptions.copies = strToInt(copiesText);
  labelReport->printOptions.showDialog = false;
  if (!labelReport->prepareReport(true) && !labelReport->errors().isEmpty())
    m_boxes.show(fillErrorCaption, fillErrorText(*labelReport), MessageIcon::Error);
  const PrintOutcome outcome = print(*m_printing, *labelReport);
  showPrintErrors(outcome.refusals);
  if (!outcome.deliveryError.isEmpty()) throw PrintServiceError(outcome.deliveryError);
  // A job the printer does not print is said as the print service says it.
  showPrintErrors(outcome.stalledJobs);
  return outcome.problemTexts();
}

// A printer's refusals, each in a box of its own.
void MainWindow::showPrintErrors(const QStringList& texts) {
  for (const QString& text : texts) m_boxes.show(errorCaption, text, MessageIcon::Error);
}

}  // namespace guias
