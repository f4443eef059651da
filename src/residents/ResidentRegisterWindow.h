#pragma once

#include <QDialog>
#include <QList>

class BitButton;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class DataGrid;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class TaggedGroupBox;

// The resident register: lists and finds the current residents (client_into rows whose istrue
// is true) on the data module's shared check-in query, checks a resident into a bed, edits and
// deletes check-ins, and exports the list. The buttons, the grid and the quick-find strip carry
// the residents' function code as their tag, so that one toggleControls switches between
// browsing and editing.
class ResidentRegisterWindow : public QDialog {
    Q_OBJECT
public:
    explicit ResidentRegisterWindow(QWidget* parent = nullptr);
    ~ResidentRegisterWindow() override;

    void prepareForShow();
    void showAll();
    void search();
    void checkIn();
    void edit();
    void save();
    void cancel();
    void deleteResident();
    void exportList();
    void startCheckOut();
    void showHistory();
    // 调宿: moves the focused resident to another bed, then lists the residents again with the
    // focus kept on them.
    void moveResident();
    void bedNumberLeft();
    void identityNumberLeft();
    void amountLeft(DBEdit* edit);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildQuickFind();
    void buildGrid();
    void buildPages();
    void buildButtons();
    void buildMenu();
    void showResidents(const QString& sql);
    bool hasResidents() const;
    BitButton* makeButton(const QString& name, const QString& caption, int x);

    TaggedGroupBox* quickFindBox;
    QLineEdit* quickFindBedEdit;
    QLineEdit* quickFindNameEdit;
    QLineEdit* quickFindStaffNumberEdit;
    QLineEdit* quickFindUnitEdit;
    BitButton* searchButton;
    BitButton* showAllButton;

    DataGrid* residentsGrid;

    QTabWidget* entryTabs;
    DBEdit* bedNumberEdit;
    DBEdit* unitEdit;
    DBEdit* nameEdit;
    DBEdit* staffNumberEdit;
    DBEdit* identityNumberEdit;
    DBEdit* householdPlaceEdit;
    DBComboBox* sexCombo;
    DBDateEdit* birthDateEdit;
    DBEdit* accountNumberEdit;
    DBComboBox* educationCombo;
    DBEdit* phoneEdit;
    DBEdit* positionEdit;
    DBLookupCombo* departmentCombo;
    DBEdit* depositEdit;
    DBComboBox* depositStatusCombo;
    DBEdit* rentEdit;
    QList<QLabel*> m_chargeLabels; // charge1Label..charge4Label
    QList<DBEdit*> m_chargeEdits;  // charge1Edit..charge4Edit, over zdy1..zdy4
    DBComboBox* classificationCombo;
    DBDateEdit* checkInDateEdit;
    DBDateEdit* rentFreeUntilDateEdit;
    DBComboBox* paymentMethodCombo; // 付款方式: 工资代扣 or 现金, nothing else
    DBMemo* stayNotesMemo;
    DBMemo* personalNotesMemo;
    QList<QWidget*> m_entryOrder; // the edits of the first tab in tab order

    BitButton* exportButton;
    BitButton* checkOutButton;
    BitButton* checkInButton;
    BitButton* editButton;
    BitButton* deleteButton;
    BitButton* saveButton;
    BitButton* cancelButton;
    BitButton* historyButton; // 修改记录
    BitButton* moveButton;    // 调宿

    QMenu* contextMenu;
    QAction* checkInAction;
    QAction* editAction;
    QAction* deleteAction;
    QAction* exportAction;
    QAction* historyAction;
    QAction* moveAction;
};
