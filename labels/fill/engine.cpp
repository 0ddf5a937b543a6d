#include "labels/fill/engine.h"

#include "labels/template/band.h"
#include "labels/template/frx_error.h"
#include "labels/template/page.h"
#include "labels/template/report.h"
#include "labels/template/view.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"

#include <algorithm>

namespace {

const QString ErrorsHeading = QStringLiteral("The following error(s) have occured:");
const QString DivisionByZero = QStringLiteral("Floating point division by zero");
const QStringList AggregateNames = {QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"),
                                    QStringLiteral("AVG"), QStringLiteral("COUNT")};

bool IsAggregate(const QString& Name) {
  const qsizetype Bracket = Name.indexOf(u'(');
  if (Bracket < 0) return false;
  QString Head = Name.left(Bracket);
  Head.remove(u' ');
  return AggregateNames.contains(Head, Qt::CaseInsensitive);
}

QString MessageOf(const std::exception& E) { return QString::fromUtf8(E.what()); }

}  // namespace

TfrxEngine& InstallEngine(TfrxReport& Report) {
  auto Engine = std::make_unique<TfrxEngine>(Report);
  TfrxEngine& Result = *Engine;
  Report.SetEngine(std::move(Engine));
  return Result;
}

bool TfrxEngine::PrepareReport(bool ClearLastReport) {
  if (Running) return false;
  TfrxReport& R = Report();
  if (ClearLastReport) R.PreviewPages().Clear();
  R.Errors().Clear();
  Terminated = false;
  bool Result = false;

  R.BindDatasets();
  for (const TfrxDataSetItem& Item : R.Datasets())
    if (!Item.DataSet()) R.Errors().Add(QStringLiteral("Dataset \"%1\" does not exist").arg(Item.DataSetName));

  if (R.Errors().IsEmpty()) {
    const std::unique_ptr<TfrxReport> Snapshot = R.EngineOptions.DestroyForms ? R.Snapshot() : nullptr;
    try {
      FExpressions.clear();
      FCompileCount = 0;
      CurObject.clear();
      if (!Terminated) Result = Run();
    } catch (const std::exception& E) {
      R.Errors().Add(MessageOf(E));
      Result = false;
    }
    if (Snapshot) {
      const TfrxErrorList Errors = R.Errors();
      R.Restore(*Snapshot);
      R.Errors() = Errors;
    }
  }

  if (!R.Errors().IsEmpty()) {
    Result = false;
    ShowErrors();
  }
  return Result;
}

void TfrxEngine::ShowErrors() {
  const TfrxReport& R = Report();
  const QString Text = ErrorsHeading + QStringLiteral("\r\n") + R.Errors().Text();
  switch (R.EngineOptions.SilentMode) {
    case simMessageBoxes:
      MessageBox().Show(QStringLiteral("Error"), Text, TMsgIcon::miError);
      break;
    case simReThrow:
      throw EfrxError(Text);
    case simSilent:
      break;
  }
}

void TfrxEngine::Pump() {
  if (!Report().EngineOptions.EnableThreadSafe) ProcessMessages();
}

bool TfrxEngine::Run() {
  TfrxReport& R = Report();
  TfrxPreviewPages& Pages = R.PreviewPages();
  Pages.SetPagesInCache(R.PreviewOptions.PagesInCache);
  Pages.Initialize();
  StartDate = QDate::currentDate();
  StartTime = QTime::currentTime();
  Running = true;
  FinalPass = true;
  Pump();

  std::vector<TfrxDataSet*> Prepared;
  const auto Finish = [&] {
    for (TfrxDataSet* DataSet : Prepared) {
      DataSet->Finalize();
      DataSet->ReportRef = nullptr;
    }
    Pages.Finish();
    Running = false;
    Pump();
  };
  try {
    for (const TfrxDataSetItem& Item : R.Datasets()) {
      TfrxDataSet* DataSet = Item.DataSet();
      DataSet->ReportRef = &R;
      Prepared.push_back(DataSet);
      DataSet->Initialize();
    }
    const std::vector<TfrxReportPage*> ReportPages = R.ReportPages();
    for (TfrxReportPage* Page : ReportPages) Pages.AddSourcePage(*Page);
    for (TfrxReportPage* Page : ReportPages) {
      if (Terminated) break;
      if (Page->Visible()) RunPage(*Page);
    }
  } catch (...) {
    // The datasets are released and the store closed on the way out too; a
    // failure while doing so must not hide the error that ended the run.
    try {
      Finish();
    } catch (const std::exception&) {
    }
    throw;
  }
  Finish();
  return true;
}

bool TfrxEngine::HasRows(TfrxReportPage& Page) {
  for (TfrxComponent* Object : Page.Objects()) {
    auto* Band = dynamic_cast<TfrxMasterData*>(Object);
    TfrxDataSet* DataSet = Band ? Band->DataSet() : nullptr;
    if (!DataSet) continue;
    DataSet->First();
    if (!DataSet->Eof()) return true;
  }
  return false;
}

void TfrxEngine::RunPage(TfrxReportPage& Page) {
  if (!Report().EngineOptions.PrintIfEmpty && !HasRows(Page)) return;
  PageWidth = Page.LayoutWidth();
  PageHeight = Page.LayoutHeight();
  CurX = 0;
  CurY = 0;
  CurColumn = 1;
  FirstPage = true;
  LastPage = false;
  NewPage(Page);

  std::vector<TfrxMasterData*> Masters;
  for (TfrxComponent* Object : Page.Objects()) {
    if (auto* Band = dynamic_cast<TfrxMasterData*>(Object)) {
      if (Band->DataSet()) Masters.push_back(Band);
    } else if (!dynamic_cast<TfrxBand*>(Object)) {
      PlaceLooseObject(*Object);
    }
  }
  std::stable_sort(Masters.begin(), Masters.end(),
                   [](const TfrxMasterData* A, const TfrxMasterData* B) { return A->Top() < B->Top(); });

  Pump();
  for (TfrxMasterData* Band : Masters) {
    if (Terminated) break;
    RunBand(Page, *Band);
  }
  LastPage = true;
  LastPage = false;
}

void TfrxEngine::NewPage(TfrxReportPage& Page) {
  Report().PreviewPages().AddPage(Page);
  CurY = 0;
  Pump();
}

void TfrxEngine::PlaceLooseObject(TfrxComponent& Object) {
  auto* View = dynamic_cast<TfrxReportComponent*>(&Object);
  if (!View || !View->Visible()) return;
  CurObject = View->Name();
  View->BeforePrint();
  View->GetData();
  Report().PreviewPages().AddObject(*View);
  View->AfterPrint();
}

void TfrxEngine::RunBand(TfrxReportPage& Page, TfrxMasterData& Band) {
  std::vector<TfrxReportComponent*> Objects;
  for (TfrxComponent* Object : Band.Objects())
    if (auto* Component = dynamic_cast<TfrxReportComponent*>(Object)) Objects.push_back(Component);
  TfrxDataSet* DataSet = Band.DataSet();
  DataSet->First();
  int Row = 1;
  while (!DataSet->Eof()) {
    CurLine = Row;
    CurLineThrough = Row;
    PlaceBand(Page, Band, Objects);
    ++Row;
    DataSet->Next();
    Pump();
    if ((Band.RowCount > 0 && Row > Band.RowCount) || Terminated) break;
  }
}

void TfrxEngine::PlaceBand(TfrxReportPage& Page, TfrxMasterData& Band,
                           const std::vector<TfrxReportComponent*>& Objects) {
  CurObject = Band.Name();
  Band.BeforePrint();
  for (TfrxReportComponent* Object : Objects) {
    CurObject = Object->Name();
    Object->BeforePrint();
    if (Object->Visible()) Object->GetData();
  }

  // A band that fits exactly stays; one that does not goes to a new page,
  // unless the page is still empty (a band taller than the page would
  // otherwise leave a blank page before it).
  const double Free = PageHeight - CurY;
  if (Free < Band.Height() && CurY > 0) NewPage(Page);
  Band.SetLeft(CurX);
  Band.SetTop(CurY);
  Report().PreviewPages().AddObject(Band);
  CurY += Band.Height();

  for (TfrxReportComponent* Object : Objects) Object->AfterPrint();
  Band.AfterPrint();
}

QVariant TfrxEngine::Calc(const QString& Expression) {
  if (std::optional<QVariant> Direct = ResolveName(Expression)) return *Direct;

  QString Error;
  QVariant Value;
  TfrxExpression* Compiled = nullptr;
  if (const auto Found = FExpressions.find(Expression); Found != FExpressions.end()) {
    Compiled = Found->second.get();
  } else {
    try {
      auto Made = TfrxExpression::Compile(Expression, *this);
      ++FCompileCount;
      Compiled = Made.get();
      FExpressions.emplace(Expression, std::move(Made));
    } catch (const EfrxCompileError& E) {
      Error = QStringLiteral("Error in expression '%1': %2").arg(Expression, MessageOf(E));
    }
  }
  if (Compiled) {
    try {
      Value = Compiled->Evaluate(*this);
    } catch (const std::exception& E) {
      Error = MessageOf(E);
    }
  }
  if (Error.isEmpty() || (Error == DivisionByZero && Report().EngineOptions.IgnoreDevByZero)) return Value;
  if (!CurObject.isEmpty()) Error = CurObject + QStringLiteral(": ") + Error;
  Report().Errors().Add(Error);
  throw EfrxError(Error);
}

QVariant TfrxEngine::Get(const QString& Name) {
  if (IsAggregate(Name)) return Calc(Name);
  if (std::optional<QVariant> Value = ResolveName(Name)) return *Value;
  Report().Errors().Add(QStringLiteral("Unknown variable or datafield: ") + Name);
  return QVariant();
}

std::optional<QVariant> TfrxEngine::Identifier(const QString& Name) {
  if (std::optional<QVariant> Value = SystemValue(Name)) return Value;
  if (std::optional<QVariant> Value = Report().Variables.Find(Name)) return Value;
  return frxGlobalVariables().Find(Name);
}

std::optional<QVariant> TfrxEngine::ResolveName(const QString& Name) {
  TfrxReport& R = Report();
  const qsizetype Split = Name.indexOf(QStringLiteral(".\""));
  if (Split >= 0) {
    TfrxDataSet* DataSet = R.GetDataset(QStringView(Name).left(Split));
    QString Field = Name.mid(Split + 2);
    Field.chop(1);  // the closing quotation mark
    if (DataSet && !Field.isEmpty()) {
      QVariant Value = DataSet->GetValue(Field);
      if (Value.isNull() && R.EngineOptions.ConvertNulls) {
        switch (DataSet->GetFieldType(Field)) {
          case fftString:
            return QVariant(QStringLiteral(""));
          case fftBoolean:
            return QVariant(false);
          case fftNumeric:
            return QVariant(0);
        }
      }
      return Value;
    }
  }
  return Identifier(Name);
}

std::optional<QVariant> TfrxEngine::SystemValue(const QString& Name) const {
  const auto Is = [&Name](const char* System) { return Name.compare(QLatin1String(System), Qt::CaseInsensitive) == 0; };
  const TfrxPreviewPages& Pages = Report().PreviewPages();
  if (Is("Date")) return QVariant(StartDate);
  if (Is("Time")) return QVariant(StartTime);
  if (Is("Page") || Is("Page#")) return QVariant(Pages.CurPage() + 1);
  if (Is("TotalPages")) return QVariant(Pages.GetCount());
  if (Is("TotalPages#")) return QVariant(0);
  if (Is("Line")) return QVariant(CurLine);
  if (Is("Line#")) return QVariant(CurLineThrough);
  if (Is("CopyName#")) return frxGlobalVariables().Find(Name).value_or(QVariant(QString()));
  return std::nullopt;
}
