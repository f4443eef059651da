/*
 * Builds the read-only 调宿记录 window entirely in the constructor: it reads the resident's moves
 * through BedMoves::ofResident, sums them up in a label and lists one move per row in a
 * seven-column table. A DatabaseError while reading is caught and its message shown in the label
 * instead, so the window still opens, with a table of no rows. Both rent columns pass through
 * amountText, and nothing in the table can be edited.
 */
#include "residents/MoveHistoryDialog.h"

#include "data/DataModule.h"
#include "data/engine/DatabaseError.h"
#include "stays/BedMoves.h"
#include "support/MessageService.h"
#include "support/Settlement.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shows a stored amount in the form Settlement::centsText gives; text that Settlement::cents
// cannot read is shown exactly as stored rather than blanked.
QString amountText(const QString& stored)
{
    const std::optional<qint64> cents = Settlement::cents(stored);
    return cents ? Settlement::centsText(*cents) : stored;
}

} // namespace

MoveHistoryDialog::MoveHistoryDialog(qint64 residentId, const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MoveHistoryDialog"));
    setWindowTitle(QStringLiteral("调宿记录 - %1").arg(name));
    resize(760, 320);
    auto* layout = new QVBoxLayout(this);
    QList<BedMove> moves;
    QString problem;
    // Only a DatabaseError is caught here: moves then stays empty, so the table below gets zero
    // rows and the label carries the problem in place of a count.
    try {
        moves = BedMoves::ofResident(dataModule().connection, residentId);
    } catch (const DatabaseError& error) {
        problem = QStringLiteral("无法读取调宿记录：%1").arg(error.message());
    }
    // The problem, if any, wins; otherwise an empty list gives the "no moves" sentence and, for
    // example, three moves give the name followed by 共调宿 3 次.
    auto* summary = new QLabel(problem.isEmpty()
                                   ? (moves.isEmpty() ? QStringLiteral("%1没有调宿记录。").arg(name)
                                                      : QStringLiteral("%1共调宿 %2 次。").arg(name).arg(moves.size()))
                                   : problem,
                               this);
    summary->setObjectName(QStringLiteral("summaryLabel"));
    layout->addWidget(summary);
    const QStringList captions{QStringLiteral("调宿日期"),   QStringLiteral("原铺位"),     QStringLiteral("新铺位"),
                               QStringLiteral("原标准月租"), QStringLiteral("新标准月租"), QStringLiteral("操作员"),
                               QStringLiteral("登记时间")};
    // One row per move and one column per caption, so the row loop below fills every cell.
    auto* table = new QTableWidget(int(moves.size()), int(captions.size()), this);
    table->setObjectName(QStringLiteral("movesTable"));
    table->setHorizontalHeaderLabels(captions);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    for (int row = 0; row < moves.size(); ++row) {
        const BedMove& move = moves[row];
        const QStringList cells{move.date.toString(QStringLiteral("yyyy-MM-dd")),
                                move.before.bed,
                                move.after.bed,
                                amountText(move.before.rent),
                                amountText(move.after.rent),
                                move.operatorCode,
                                move.recorded.toString(QStringLiteral("yyyy-MM-dd hh:mm"))};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Indexes 3 and 4 are the old and new 标准月租 in the captions, right-aligned as amounts.
            if (column == 3 || column == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, column, item);
        }
    }
    // Columns are first sized to their contents, then the last one (登记时间) takes whatever width is
    // left.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The single 关闭 button closes through reject, so exec on this window returns Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
