// What a user reads in every window, from one fixture: the custom charges under the captions of
// fields.ini wherever they appear (windows, grids, papers, the overview and its export), whole
// and not cut short; amounts with two decimals, right-aligned; the grids' footers with the
// count once; an identity number that fits its edit.

#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/ModalDriver.h"
#include "common/ScriptedOpener.h"
#include "common/ScriptedPreview.h"
#include "common/WindowSteps.h"
#include "common/XlsxReader.h"
#include "controls/DBEdit.h"
#include "controls/DataGrid.h"
#include "export/GridExport.h"
#include "overview/OverviewListDialog.h"
#include "overview/OverviewWindow.h"
#include "papers/Papers.h"
#include "premises/BatchBedsDialog.h"
#include "premises/BedRegisterWindow.h"
#include "queries/CheckInBrowseWindow.h"
#include "queries/CheckOutBrowseWindow.h"
#include "residents/CheckOutCorrectionDialog.h"
#include "residents/CheckOutWindow.h"
#include "residents/ResidentRegisterWindow.h"
#include "support/SharedValues.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// The second caption is configured, the third is blank and the fourth missing.
const QStringList kCaptions = {QStringLiteral("水费"), QStringLiteral("网络费"), QStringLiteral("自定义费3"),
                               QStringLiteral("自定义费4")};

// Writes the fixture: fields.ini with charges 1 and 2 named, 3 blank and 4 absent, a login file,
// one department, bed A102 (deposit 200, rent 350.5, charges 12.5 and 30) and a free bed A103,
// resident 5 in A102, and today's check-out, whose total of -337.5 is rent 150 minus deposit 500
// plus charge 12.5.
void prepare(TestFolder& folder)
{
    folder.writeGbk("fields.ini", QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=网络费\r\nfield3=\r\n"));
    folder.writeGbk("login_sd.ini", QStringLiteral("[login1]\r\nip=\r\njsr=1\r\n"));
    // The date is written as yyyy-MM-dd so that, with the time each insert appends, it forms a
    // full date-time text.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    folder.execSqlite("insert into baseinfo(id, flag, code, name) values (10, 3, '10', '行政部')");
    folder.execSqlite("insert into baseinfo(id, flag, code, expand10, expand12, expand13, field1, field2) values"
                      " (1, 4, 'A102', 1, 200, 350.5, 12.5, 30), (2, 4, 'A103', 0, 300, 280, 0, 0)");
    folder.execSqlite(QStringLiteral("insert into client_into(id, istrue, fwcode, xm, dw, bm_id, sfzh, yj, yjqk, zj,"
                                     " zdy1, zdy2, zdy3, rzrq) values (5, 1, 'A102', '张三', '一车间', 10,"
                                     " '44010319900101123X', 200, '交', 350.5, 12.5, 30, 0, '%1 08:30:00')")
                          .arg(today));
    folder.execSqlite(QStringLiteral("insert into tf1(xm, fwcode, dw, bm, rzrq, tfrq, zj, yj, hj, fields1, fields2)"
                                     " values ('张三', 'A102', '一车间', '行政部', '%1 00:00:00', '%1 09:00:00',"
                                     " 150, -500, -337.5, 12.5, 0)")
                          .arg(today));
}

// Takes ownership, shows the window and waits for it to be exposed. A failure only warns, so the
// comparisons that follow report the real problem. The same pointer is returned, so a call can
// wrap make_unique directly.
template <class Window> std::unique_ptr<Window> shown(std::unique_ptr<Window> window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("%s was not shown", qPrintable(window->objectName()));
    return window;
}

// The caption of a label, without its colon; noted as cut when the label is narrower than it.
QString labelCaption(const QLabel* label, QStringList& cut)
{
    // A size hint wider than the label means its text is clipped; the full text, colon included,
    // goes into `cut`.
    if (label->sizeHint().width() > label->width())
        cut << label->text();
    QString text = label->text();
    // The full-width colon is dropped so the caption compares with kCaptions.
    if (text.endsWith(QStringLiteral("：")))
        text.chop(1);
    return text;
}

// The caption of a grid column; noted as cut when the column cannot show it beside a sort mark.
QString columnCaption(const DataGrid* grid, const QString& name, QStringList& cut)
{
    const GridColumn* column = grid->column(name);
    const QHeaderView* header = grid->view()->horizontalHeader();
    // The column must hold the caption's advance plus 4 and 14 pixels: a caption 60 pixels wide
    // needs a column of at least 78.
    const int needed = header->fontMetrics().horizontalAdvance(column->caption()) + 4 + 14;
    // The column's position in columns() is taken as its view column, so grid columns must map one
    // to one onto view columns.
    if (grid->view()->columnWidth(int(grid->columns().indexOf(column))) < needed)
        cut << column->caption();
    return column->caption();
}

QStringList labelCaptions(const QWidget* window, QStringList& cut)
{
    QStringList captions;
    for (int i = 1; i <= 4; ++i)
        captions << labelCaption(childOf<QLabel>(window, QStringLiteral("charge%1Label").arg(i)), cut);
    return captions;
}

QStringList columnCaptions(const DataGrid* grid, const QString& prefix, QStringList& cut)
{
    QStringList captions;
    for (int i = 1; i <= 4; ++i)
        captions << columnCaption(grid, prefix.arg(i), cut);
    return captions;
}

// The items of a paper's amounts other than rent and deposit: the four charges.
QStringList chargeItems(const Papers::Paper& paper)
{
    // Any item not in this list counts as a charge; the items keep the order of the paper's
    // amounts.
    const QStringList fixed = {QStringLiteral("房租"), QStringLiteral("押金"), QStringLiteral("标准月租"),
                               QStringLiteral("退还押金")};
    QStringList items;
    for (const Papers::AmountLine& line : paper.amounts)
        if (!fixed.contains(line.item))
            items << line.item;
    return items;
}

bool rightAligned(const QVariant& alignment)
{
    // Only the horizontal bits are compared, so AlignRight combined with AlignVCenter still counts
    // as right.
    return (alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
}

} // namespace

// Each test builds a ConnectedModule from prepare() with the residents function current; the bed
// register cases switch to the beds function before building their window.
class WindowTextsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void init()
    {
        m_module = std::make_unique<ConnectedModule>(prepare);
        Shared().currentFunctionCode = FunctionCode::Residents;
    }
    void cleanup()
    {
        // BatchBedsDialog is a single instance that outlives each test, so it is hidden before the
        // module goes and does not stay shown into the next test.
        BatchBedsDialog::instance().hide();
        m_module.reset();
    }

    void chargeCaptions_data();
    void chargeCaptions();
    void moneyLooksAlike_data();
    void moneyLooksAlike();
    void footersCountOnce_data();
    void footersCountOnce();
    void identityNumberFitsItsEdit();

private:
    // The four captions as the place shows them; what is cut short goes into `cut`.
    QStringList captionsIn(const QString& place, QStringList& cut);
    // The text of an amount as the place shows it, and whether it stands at the right.
    std::pair<QString, bool> amountIn(const QString& place, const QString& name);

    std::unique_ptr<ConnectedModule> m_module;
};

void WindowTextsTest::chargeCaptions_data()
{
    QTest::addColumn<QString>("place");
    // Each row is named by the same place string that captionsIn() matches on.
    for (const char* place :
         {"resident register grid", "resident register labels", "bed register grid", "bed register labels",
          "batch beds labels", "check-out window labels", "check-out correction labels", "check-in browse grid",
          "check-out browse grid", "settlement slip", "registration card", "overview labels", "overview export"})
        QTest::newRow(place) << QString::fromLatin1(place);
}

void WindowTextsTest::chargeCaptions()
{
    QFETCH(QString, place);
    QStringList cut;
    // The four captions must equal kCaptions in order, the blank and missing ones included.
    QCOMPARE(captionsIn(place, cut), kCaptions);
    // The captions that were cut are joined with | into the failure message.
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut short: ") + cut.join(u'|')));
}

QStringList WindowTextsTest::captionsIn(const QString& place, QStringList& cut)
{
    // The two register windows are told apart by prefix; the suffix chooses their grid or their
    // labels.
    if (place.startsWith(QStringLiteral("resident register"))) {
        auto window = shown(std::make_unique<ResidentRegisterWindow>());
        if (place.endsWith(QStringLiteral("grid")))
            return columnCaptions(childOf<DataGrid>(window.get(), "residentsGrid"), QStringLiteral("charge%1Column"),
                                  cut);
        return labelCaptions(window.get(), cut);
    }
    if (place.startsWith(QStringLiteral("bed register"))) {
        // The beds function must be current before the bed register is built.
        Shared().currentFunctionCode = FunctionCode::Beds;
        auto window = shown(std::make_unique<BedRegisterWindow>());
        if (place.endsWith(QStringLiteral("grid")))
            return columnCaptions(childOf<DataGrid>(window.get(), "bedsGrid"), QStringLiteral("charge%1Column"), cut);
        return labelCaptions(window.get(), cut);
    }
    if (place == QStringLiteral("batch beds labels")) {
        BatchBedsDialog::instance().show();
        return labelCaptions(&BatchBedsDialog::instance(), cut);
    }
    if (place == QStringLiteral("check-out window labels")) {
        auto window = std::make_unique<CheckOutWindow>();
        // The hand-over is filled in order before the window is shown; its values carry resident
        // 5's id, name, bed and charges from prepare(), and the empty entries are left as
        // defaults.
        window->setHandOver({QStringLiteral("5"),
                             QStringLiteral("张三"),
                             QStringLiteral("A102"),
                             {},
                             {},
                             {},
                             QStringLiteral("2026-01-02"),
                             QStringLiteral("300"),
                             QStringLiteral("12.5"),
                             QStringLiteral("30"),
                             QStringLiteral("0"),
                             {},
                             {},
                             {},
                             {},
                             QStringLiteral("200")});
        // The window is shown only after the hand-over is set, so it appears with that data in
        // place.
        window = shown(std::move(window));
        return labelCaptions(window.get(), cut);
    }
    if (place == QStringLiteral("check-out correction labels")) {
        // The check-outs dataset is opened before the dialog is built.
        m_module->dm->checkOuts.open();
        auto window = shown(std::make_unique<CheckOutCorrectionDialog>());
        return labelCaptions(window.get(), cut);
    }
    if (place == QStringLiteral("check-in browse grid")) {
        auto window = shown(std::make_unique<CheckInBrowseWindow>());
        return columnCaptions(childOf<DataGrid>(window.get(), "checkInsGrid"), QStringLiteral("charge%1Column"), cut);
    }
    if (place == QStringLiteral("check-out browse grid")) {
        auto window = shown(std::make_unique<CheckOutBrowseWindow>());
        return columnCaptions(childOf<DataGrid>(window.get(), "checkOutsGrid"), QStringLiteral("charge%1Column"), cut);
    }
    if (place == QStringLiteral("settlement slip") || place == QStringLiteral("registration card")) {
        // ScriptedPreview catches the preview jobs; the captions come from the first paper of the
        // first job, and no job at all gives an empty list, which fails the comparison.
        ScriptedPreview preview;
        if (place == QStringLiteral("settlement slip")) {
            m_module->dm->checkOuts.open();
            Papers::previewSettlementSlip(nullptr, m_module->dm->checkOuts);
        } else {
            m_module->dm->residents.open();
            Papers::previewRegistrationCard(nullptr, m_module->dm->residents);
        }
        return preview.jobs().isEmpty() ? QStringList() : chargeItems(preview.jobs().constFirst().papers.constFirst());
    }
    // Every place not matched above is one of the two overview places.
    auto window = shown(std::make_unique<OverviewWindow>());
    if (place == QStringLiteral("overview labels")) {
        QStringList captions;
        for (int i = 1; i <= 4; ++i)
            captions << labelCaption(childOf<QLabel>(window.get(), QStringLiteral("charge%1CaptionLabel").arg(i)), cut);
        return captions;
    }
    // ScriptedOpener is kept alive across the export so it catches the request to open the written
    // book.
    ScriptedOpener opener;
    if (!clickButton(window.get(), "exportButton"))
        return {};
    const XlsxReader book(GridExport::exportPath());
    QStringList captions;
    // Row 0 is skipped; a row counts when its first cell is the charge category and its second is
    // not the standard monthly rent, and at most four are taken.
    for (int row = 1; row < book.rowCount(); ++row)
        if (book.cell(row, 0).value == QStringLiteral("费用") &&
            book.cell(row, 1).value != QStringLiteral("标准月租") && captions.size() < 4)
            captions << book.cell(row, 1).value;
    return captions;
}

// Every amount shows two decimals: 350.5 becomes 350.50 and the returned deposit of -500 becomes
// -500.00; only the bed grid's rent keeps the currency sign.
void WindowTextsTest::moneyLooksAlike_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("name"); // a grid column or an edit
    QTest::addColumn<QString>("text");
    QTest::newRow("register grid, deposit") << "resident register"
                                            << "depositColumn"
                                            << "200.00";
    QTest::newRow("register grid, rent") << "resident register"
                                         << "rentColumn"
                                         << "350.50";
    QTest::newRow("register grid, charge") << "resident register"
                                           << "charge1Column"
                                           << "12.50";
    QTest::newRow("register edit, deposit") << "resident register"
                                            << "depositEdit"
                                            << "200.00";
    QTest::newRow("register edit, charge") << "resident register"
                                           << "charge1Edit"
                                           << "12.50";
    QTest::newRow("bed grid, deposit") << "bed register"
                                       << "depositColumn"
                                       << "200.00";
    QTest::newRow("bed grid, rent keeps its currency") << "bed register"
                                                       << "rentColumn"
                                                       << "¥350.50";
    QTest::newRow("bed grid, charge") << "bed register"
                                      << "charge2Column"
                                      << "30.00";
    QTest::newRow("bed edit, rent") << "bed register"
                                    << "rentEdit"
                                    << "350.50";
    QTest::newRow("bed edit, charge") << "bed register"
                                      << "charge1Edit"
                                      << "12.50";
    QTest::newRow("correction, rent") << "check-out correction"
                                      << "rentEdit"
                                      << "150.00";
    QTest::newRow("correction, deposit paid back") << "check-out correction"
                                                   << "depositEdit"
                                                   << "-500.00";
    QTest::newRow("correction, total") << "check-out correction"
                                       << "totalEdit"
                                       << "-337.50";
    QTest::newRow("check-in browse, rent") << "check-in browse"
                                           << "rentColumn"
                                           << "350.50";
    QTest::newRow("check-in browse, charge") << "check-in browse"
                                             << "charge2Column"
                                             << "30.00";
    QTest::newRow("check-out browse, total") << "check-out browse"
                                             << "totalColumn"
                                             << "-337.50";
    QTest::newRow("check-out browse, charge") << "check-out browse"
                                              << "charge2Column"
                                              << "0.00";
    // The overview list is a plain QTableView, so its column is given by number instead of by
    // name.
    QTest::newRow("overview list of vacant beds, deposit") << "overview vacant beds"
                                                           << "1"
                                                           << "300.00";
}

void WindowTextsTest::moneyLooksAlike()
{
    QFETCH(QString, place);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const auto [shownText, right] = amountIn(place, name);
    QCOMPARE(shownText, text);
    QVERIFY(right);
}

std::pair<QString, bool> WindowTextsTest::amountIn(const QString& place, const QString& name)
{
    std::unique_ptr<QWidget> window;
    if (place == QStringLiteral("resident register")) {
        window = shown(std::make_unique<ResidentRegisterWindow>());
    } else if (place == QStringLiteral("bed register")) {
        Shared().currentFunctionCode = FunctionCode::Beds;
        window = shown(std::make_unique<BedRegisterWindow>());
        // The edits show the dataset's current record, so the beds dataset is put on its first
        // row.
        m_module->dm->beds.first();
    } else if (place == QStringLiteral("check-out correction")) {
        m_module->dm->checkOuts.open();
        window = shown(std::make_unique<CheckOutCorrectionDialog>());
    } else if (place == QStringLiteral("check-in browse")) {
        window = shown(std::make_unique<CheckInBrowseWindow>());
    } else if (place == QStringLiteral("check-out browse")) {
        window = shown(std::make_unique<CheckOutBrowseWindow>());
    } else {
        window = shown(std::make_unique<OverviewWindow>());
        std::pair<QString, bool> seen;
        // The handler is registered before the click that opens the modal list; it reads row 0 and
        // closes the list so the click can return.
        onModal<OverviewListDialog>([&](OverviewListDialog* list) {
            const QModelIndex cell = childOf<QTableView>(list, "rowsGrid")->model()->index(0, name.toInt());
            seen = {cell.data().toString(), rightAligned(cell.data(Qt::TextAlignmentRole))};
            list->close();
        });
        // If the button cannot be pressed, an empty pair comes back and the comparison fails.
        if (!clickButton(window.get(), "vacantBedsButton"))
            return {};
        return seen;
    }
    // An edit of that name is looked up first; otherwise the name is taken as a column of the
    // window's first DataGrid.
    if (auto* edit = window->findChild<DBEdit*>(name))
        return {edit->text(), (edit->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignRight};
    const DataGrid* grid = window->findChild<DataGrid*>();
    const GridColumn* column = grid->column(name);
    // Only row 0 of the grid is read.
    const QModelIndex cell = grid->model()->index(0, int(grid->columns().indexOf(column)));
    return {cell.data().toString(), rightAligned(cell.data(Qt::TextAlignmentRole))};
}

void WindowTextsTest::footersCountOnce_data()
{
    QTest::addColumn<QString>("place");
    for (const char* place : {"resident register", "bed register", "check-in browse", "check-out browse"})
        QTest::newRow(place) << QString::fromLatin1(place);
}

void WindowTextsTest::footersCountOnce()
{
    QFETCH(QString, place);
    std::unique_ptr<QWidget> window;
    if (place == QStringLiteral("resident register"))
        window = shown(std::make_unique<ResidentRegisterWindow>());
    else if (place == QStringLiteral("bed register"))
        window = shown(std::make_unique<BedRegisterWindow>());
    else if (place == QStringLiteral("check-in browse"))
        window = shown(std::make_unique<CheckInBrowseWindow>());
    else
        window = shown(std::make_unique<CheckOutBrowseWindow>());
    const DataGrid* grid = window->findChild<DataGrid*>();
    // Only visible columns are read: the first footer must be the caption and the second the row
    // count, and joining every footer must give exactly those two texts, so no other column
    // repeats the count or adds text.
    const QList<GridColumn*> columns = grid->visibleColumns();
    QStringList footers;
    for (const GridColumn* column : columns)
        footers << grid->footerText(column->objectName());
    const QString rows = QString::number(grid->totalRows());
    QCOMPARE(footers.mid(0, 2), (QStringList{QStringLiteral("记录数："), rows}));
    QCOMPARE(footers.join(QString()), QStringLiteral("记录数：") + rows);
    // replace() changes the fetched copy, which is used only for the screenshot's name after the
    // comparisons.
    saveScreenshot(window.get(), QStringLiteral("texts-") + place.replace(u' ', u'-'));
}

void WindowTextsTest::identityNumberFitsItsEdit()
{
    auto window = shown(std::make_unique<ResidentRegisterWindow>());
    auto* edit = childOf<DBEdit>(window.get(), "identityNumberEdit");
    QCOMPARE(edit->text(), QStringLiteral("44010319900101123X"));
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    // The frame width is taken from the style so the contents rectangle is computed as for a
    // framed line edit.
    frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
    const QMargins margins = edit->textMargins();
    // With contents 200 pixels wide and no text margins, the room is 196.
    const int room = contents.width() - margins.left() - margins.right() - 2 * 2; // QLineEdit's own margin
    // The failure message carries the room that was available.
    QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= room, qPrintable(QString::number(room)));
    saveScreenshot(window.get(), QStringLiteral("resident-register-texts"));
}

QTEST_MAIN(WindowTextsTest)
#include "tst_windowtexts.moc"
