#include "residents/CheckOutCorrectionDialog.h"

#include "controls/BitButton.h"
#include "controls/DBDateEdit.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"

namespace {

constexpr int kWidth = 696;
constexpr int kHeight = 428;

Dataset& checkOuts()
{
    return dataModule().checkOuts;
}

} // namespace

CheckOutCorrectionDialog::CheckOutCorrectionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CheckOutCorrectionDialog"));
    setWindowTitle(QStringLiteral("修改退房信息"));
    setFixedSize(kWidth, kHeight);
    m_panel = buildCheckOutPanel(this, sharedDataModule ? &sharedDataModule->checkOutsSource : nullptr,
                                 QStringLiteral("房号："));
    connect(m_panel.saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    // Enter moves to the next control, as in every entry window; in the notes it starts a new line.
    installEnterMovesFocus(this);
    runOnFirstShow(this, [this] { prepareForShow(); });
}

CheckOutCorrectionDialog::~CheckOutCorrectionDialog()
{
    // A correction not confirmed is dropped, so that no later post of the shared query saves it.
    if (m_editing && sharedDataModule && sharedDataModule->checkOuts.state() == DatasetState::Edit) {
        try {
            sharedDataModule->checkOuts.cancel();
        } catch (const DatabaseError&) {
        }
    }
}

void CheckOutCorrectionDialog::prepareForShow()
{
    m_panel.showChargeCaptions();
    Dataset& rows = checkOuts();
    if (rows.active() && !rows.isEmpty()) {
        rows.edit();
        m_editing = true;
        const QDateTime stored = rows.fieldByName(QStringLiteral("tfrq")).asDateTime();
        if (stored.isValid())
            m_storedTime = stored.time();
    }
}

void CheckOutCorrectionDialog::save()
{
    // The date edit takes a day only: a day typed or picked there keeps the recorded time of day.
    if (m_editing && m_panel.checkOutDateEdit && m_panel.checkOutDateEdit->writeValue()) {
        Field checkOut = checkOuts().fieldByName(QStringLiteral("tfrq"));
        const QDateTime day = checkOut.asDateTime();
        if (day.isValid() && day.time() != m_storedTime)
            checkOut.setAsDateTime(ValueConversion::naive(day.date(), m_storedTime));
    }
    checkOuts().post();
    m_editing = false;
    accept();
}
