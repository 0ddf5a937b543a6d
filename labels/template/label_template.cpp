/*
 * Builds the label report in code: a report with an empty script and one dataset name, an empty
 * data page, then a 100 × 50 mm page holding one master-data band with a barcode, two data-bound
 * memos and a caption. Each helper creates its object with class defaults, sets its values and
 * returns it still owned by a unique_ptr. attach then gives it a parent and releases it. Parents
 * are attached before their children: report, then page, then band, then the band's objects.
 */
#include "labels/template/label_template.h"

#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"

namespace guias {

namespace {

// Objects are made with their class defaults, given the label's values, then
// attached (in this order, as the definition has it).
template <class T>
T* attach(std::unique_ptr<T> object, Component* parent) {
  // Parenting before release means the object is still freed if setParent throws; after release
  // nothing here deletes it.
  object->setParent(parent);
  return object.release();
}

// Every field is set even where it matches Font's defaults, so the label's fonts stay fixed if
// those defaults change; height -11 gives size() 8 points (11 × 72 / 96 = 8.25), -13 gives 10.
Font arialFont(int height, FontStyles style = {}) {
  Font font;
  font.name = QStringLiteral("Arial");
  font.height = height;
  font.color = clBlack;
  font.charset = defaultCharset;
  font.style = style;
  return font;
}

std::unique_ptr<ReportPage> makePage() {
  auto page = std::make_unique<ReportPage>();
  page->setName(QString::fromLatin1(LabelNames::page));
  // Each paper setter marks the size custom itself; the setPaperSize(256) that follows returns
  // early, so the 100 × 50 mm stays (Width 377.953 rounds to 378).
  page->setPaperWidth(100);
  page->setPaperHeight(50);
  page->setPaperSize(customPaperSize);
  return page;
}

std::unique_ptr<MasterData> makeBand() {
  auto band = std::make_unique<MasterData>();
  band->setName(QString::fromLatin1(LabelNames::band));
  // The width is the page's full 100 mm layout width; the top is 5 mm and the height 42 mm, ending
  // at 177.64, inside the 188.9765 layout height.
  band->setBounds(0, 18.89765, 377.953, 158.74026);
  band->setDataSetName(QString::fromLatin1(LabelNames::dataSet));
  band->rowCount = 0;
  return band;
}

std::unique_ptr<BarcodeView> makeBarCode() {
  auto barCode = std::make_unique<BarcodeView>();
  barCode->setName(QString::fromLatin1(LabelNames::barCode));
  barCode->setBounds(18.89765, 37.7953, 129, 86.92915827);
  barCode->barType = BarcodeType::Code39;
  barCode->expression = QStringLiteral("<frxDBDataset1.\"CODEBARS\">");
  barCode->text = QStringLiteral("12345678");
  barCode->rotation = 0;
  barCode->wideBarRatio = 2.0;
  barCode->zoom = 1.0;
  barCode->setFont(arialFont(-11));
  return barCode;
}

// dataField is what getData reads the column by; the memo line gives the same binding in
// expression form, e.g. field ItemCode gives [frxDBDataset1."ItemCode"].
std::unique_ptr<MemoView> makeBoundMemo(const char* name, QRectF bounds, const QString& field, const Font& font) {
  auto memo = std::make_unique<MemoView>();
  memo->setName(QString::fromLatin1(name));
  memo->setBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  memo->setDataSetName(QString::fromLatin1(LabelNames::dataSet));
  memo->dataField = field;
  memo->memo = QStringList{QStringLiteral("[frxDBDataset1.\"%1\"]").arg(field)};
  memo->setParentFont(false);
  memo->setFont(font);
  return memo;
}

// Unbound and with no opening bracket in its text, so at fill time expandOwnText only looks for
// macros in it; it keeps the class default font.
std::unique_ptr<MemoView> makeCaption() {
  auto memo = std::make_unique<MemoView>();
  memo->setName(QString::fromLatin1(LabelNames::caption));
  memo->setBounds(11.33859, 136.06308, 64.25201, 18.89765);
  memo->memo = QStringList{QStringLiteral("CODIGO:")};
  return memo;
}

}  // namespace

std::unique_ptr<Report> createLabelReport() {
  auto report = std::make_unique<Report>();
  report->setName(QString::fromLatin1(LabelNames::report));
  report->scriptLanguage = QStringLiteral("PascalScript");
  // An empty begin/end block: the label runs no script code.
  report->scriptText = QStringList{QStringLiteral("begin"), QString(), QStringLiteral("end.")};
  report->addDataset(QString::fromLatin1(LabelNames::dataSet));
  report->dotMatrixReport = false;
  report->printOptions.printer = QStringLiteral("Default");

  auto data = std::make_unique<DataPage>();
  data->setName(QString::fromLatin1(LabelNames::dataPage));
  data->setWidth(1000);
  data->setHeight(1000);
  // The data page is attached before the printed page.
  attach(std::move(data), report.get());

  ReportPage* page = attach(makePage(), report.get());
  MasterData* band = attach(makeBand(), page);
  attach(makeBarCode(), band);
  attach(makeBoundMemo(LabelNames::description, {18.89765, 7.55906, 340.1577, 34.01577}, QStringLiteral("ItemName"),
                       arialFont(-11)),
         band);
  // Same row as the caption, starting 2 mm after its right edge (11.33859 + 64.25201 + 7.55906 =
  // 83.14966).
  attach(makeBoundMemo(LabelNames::itemCode, {83.14966, 136.06308, 207.87415, 18.89765}, QStringLiteral("ItemCode"),
                       arialFont(-13, FontStyle::Bold)),
         band);
  attach(makeCaption(), band);
  return report;
}

}  // namespace guias
