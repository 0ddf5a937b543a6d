#include "app/form1.h"

#include "app/application.h"
#include "app/db_grid.h"
#include "app/desktop_centre.h"
#include "app/edit.h"
#include "app/input_blocker.h"
#include "app/print_command_errors.h"
#include "app/radio_button.h"
#include "labels/fill/engine.h"
#include "labels/print/print.h"
#include "labels/template/label_template.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// Gives a new control its name and place (client pixels at 96 dpi).
template <class TControl>
TControl* Place(TControl* Control, const char* Name, int Left, int Top, int Width, int Height) {
  Control->setObjectName(QLatin1String(Name));
  Control->setGeometry(Left, Top, Width, Height);
  return Control;
}

// Runs a handler of the form through the event dispatch.
auto Handler(TForm1* Form, void (TForm1::*Method)()) {
  return [Form, Method] { Dispatch([Form, Method] { (Form->*Method)(); }); };
}

// The same, for a radio button: only its change from unchecked to checked counts.
auto CheckedHandler(TForm1* Form, void (TForm1::*Method)()) {
  return [Form, Method](bool Checked) {
    if (Checked) Dispatch([Form, Method] { (Form->*Method)(); });
  };
}

}  // namespace

TForm1::TForm1(const QString& SettingsPath, QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Impresión de Guias desde SAP"));
  QFont Font(QStringLiteral("Tahoma"));
  Font.setPixelSize(11);
  setFont(Font);
  QPalette Colours = palette();
  Colours.setColor(QPalette::Window, Colours.color(QPalette::Button));
  setPalette(Colours);
  setAutoFillBackground(true);
  resize(717, 312);

  CreateControls();
  CreateComponents(SettingsPath);
  SetTabOrder();
  BindEvents();
  Complete();
}

TForm1::~TForm1() {
  // The grid outlives the components (children go last): unbind it first.
  DBGrid2->SetDataSource(nullptr);
}

void TForm1::CreateControls() {
  Label1 = Place(new QLabel(QStringLiteral("Buscar:"), this), "Label1", 16, 240, 36, 13);
  Label2 = Place(new QLabel(QStringLiteral("Cantidad:"), this), "Label2", 395, 29, 47, 13);
  Button1 = Place(new QPushButton(QStringLiteral("Imprimir"), this), "Button1", 526, 17, 147, 25);
  Button1->setAutoDefault(false);
  Button1->setDefault(false);
  Edit1 = Place(new TEdit(this), "Edit1", 58, 237, 647, 18);
  Edit1->setFrame(false);
  RadioButton1 = Place(new TRadioButton(QStringLiteral("Por código"), this), "RadioButton1", 75, 271, 71, 17);
  RadioButton2 = Place(new TRadioButton(QStringLiteral("Por descripción"), this), "RadioButton2", 208, 271, 97, 17);
  DBGrid2 = Place(new TDBGrid(this), "DBGrid2", 12, 48, 697, 161);
  RadioButton3 = Place(new TRadioButton(QStringLiteral("Por código de barras"), this), "RadioButton3", 352, 271, 217, 17);
  RadioButton3->setChecked(true);
  Edit2 = Place(new TEdit(QStringLiteral("1"), this), "Edit2", 448, 24, 65, 18);
  Edit2->setFrame(false);
  Edit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Edit2->SetNumbersOnly(true);
}

void TForm1::CreateComponents(const QString& SettingsPath) {
  frxReport1 = CreateLabelReport();
  InstallEngine(*frxReport1);
  frxDBDataset1 = std::make_unique<TfrxDBDataset>();
  NameAsLabelDataSet(*frxDBDataset1);
  ConexionSAP = std::make_unique<TConnection>(LoadSettings(SettingsPath));
  QueryGuias = std::make_unique<TItemQuery>(*ConexionSAP, ConexionSAP->Settings().Statement);
  EnlaceSAP = std::make_unique<TDataSource>(QueryGuias.get());
  // References between components, once all of them exist.
  DBGrid2->SetDataSource(EnlaceSAP.get());
  frxDBDataset1->DataSource = EnlaceSAP.get();
  frxReport1->BindDatasets();
}

// The settings at Path. Settings that cannot be used leave the connection on
// the defaults, never opened: start-up shows why in place of connecting.
TConnectionSettings TForm1::LoadSettings(const QString& Path) {
  try {
    return TConnectionSettings::Load(Path);
  } catch (...) {
    FSettingsError = std::current_exception();
    return {};
  }
}

void TForm1::SetTabOrder() {
  const QWidget* Order[] = {Button1, Edit1, RadioButton1, RadioButton2, DBGrid2, RadioButton3, Edit2};
  for (std::size_t I = 0; I + 1 < std::size(Order); ++I)
    setTabOrder(const_cast<QWidget*>(Order[I]), const_cast<QWidget*>(Order[I + 1]));
}

// The complete list of the window's event bindings. They are attached after
// every setting, so the initial "1" of Edit2 and the initial check of
// RadioButton3 run nothing.
void TForm1::BindEvents() {
  connect(Edit1, &QLineEdit::textChanged, this, Handler(this, &TForm1::Edit1Change));
  connect(Edit2, &QLineEdit::textChanged, this, Handler(this, &TForm1::Edit1Change));
  connect(RadioButton1, &QAbstractButton::toggled, this, CheckedHandler(this, &TForm1::RadioButton1Click));
  connect(RadioButton2, &QAbstractButton::toggled, this, CheckedHandler(this, &TForm1::RadioButton2Click));
  connect(RadioButton3, &QAbstractButton::toggled, this, CheckedHandler(this, &TForm1::RadioButton3Click));
  connect(Button1, &QAbstractButton::clicked, this, Handler(this, &TForm1::Button1Click));
  // FormShow: see showEvent.
}

// Completes the components in their creation order. Connecting and opening
// may fail; each failure is shown and start-up goes on. Settings that cannot
// be used fail both, as a server that cannot be reached does.
void TForm1::Complete() {
  Dispatch([this] {
    if (FSettingsError) std::rethrow_exception(FSettingsError);
    ConexionSAP->Open();
  });
  Dispatch([this] {
    if (FSettingsError) std::rethrow_exception(FSettingsError);
    QueryGuias->Open();
  });
}

void TForm1::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (Event->spontaneous()) return;  // a restore from the task bar is no new showing
  if (!FCentred) {
    FCentred = true;
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
      move(DesktopCentre(Screen->virtualGeometry(), frameGeometry().size()));
  }
  Dispatch([this] { FormShow(); });
}

void TForm1::FormShow() { Edit1->setFocus(); }

TForm1::TSearchMode TForm1::SearchMode() const {
  if (RadioButton2->isChecked()) return smDescription;
  if (RadioButton3->isChecked()) return smBarcode;
  return smCode;
}

QString TForm1::SearchColumn(TSearchMode Mode) {
  switch (Mode) {
    case smDescription: return QStringLiteral("itemname");
    case smBarcode: return QStringLiteral("codebars");
    case smCode: break;
  }
  return QStringLiteral("itemcode");
}

// The search step: both boxes run it, on every change of their text.
void TForm1::Edit1Change() {
  const TSearchMode Mode = SearchMode();
  Edit1->SetNumbersOnly(Mode != smDescription);
  const QString Text = Edit1->text();
  if (Text.isEmpty()) return;
  QueryGuias->Locate(SearchColumn(Mode), Text, loPartialKey);
}

void TForm1::ChangeMode() {
  Edit1->setFocus();
  Edit1->setText(QString());  // runs the search step when the box held text
}

void TForm1::RadioButton1Click() { ChangeMode(); }
void TForm1::RadioButton2Click() { ChangeMode(); }
void TForm1::RadioButton3Click() { ChangeMode(); }

// Prints the labels of the current row's item: every row of its code, in the
// typed number of copies, then shows the whole list again.
void TForm1::Button1Click() {
  const QString CopiesText = Edit2->text();
  if (CopiesText.isEmpty()) return;
  const QVariant ItemCode = QueryGuias->FieldValues(QStringLiteral("itemcode"));
  if (ItemCode.isNull()) throw EVariantTypeCastError(QStringLiteral("Null"), QStringLiteral("OleStr"));

  std::exception_ptr Failure;
  {
    const TInputBlocker Blocker(*this);
    QueryGuias->RestrictToItemCode(ItemCode.toString());
    try {
      frxReport1->PrintOptions.Copies = StrToInt(CopiesText);
      frxReport1->PrintOptions.ShowDialog = false;
      frxReport1->PrepareReport(true);
      Print(*frxReport1);
    } catch (...) {
      Failure = std::current_exception();
    }
    QueryGuias->ClearRestriction();
  }
  if (Failure) std::rethrow_exception(Failure);
  Edit2->setText(QStringLiteral("1"));
}
