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
    void BitBtn3Click();
    void BitBtn22Click();
    void BitBtn1Click();
    void BitBtn18Click();
    void BitBtn2Click();
    void BitBtn13Click();
    void BitBtn26Click();
    void BitBtn19Click();
    void BitBtn4Click();
    void RzDBEdit18Exit();
    void RzDBEdit14Exit();
    void RzDBEdit2Exit(DBEdit* edit);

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
    BitButton* addButton(const QString& name, const QString& caption, int x);

    TaggedGroupBox* GroupBox1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit1;
    BitButton* BitBtn22;
    BitButton* BitBtn3;

    DataGrid* cxGrid2;

    QTabWidget* RzPageControl1;
    DBEdit* RzDBEdit18;                 // bed number
    DBEdit* RzDBEdit1;                  // unit
    DBEdit* RzDBEdit3;                  // name
    DBEdit* RzDBEdit4;                  // staff number
    DBEdit* RzDBEdit14;                 // identity number
    DBEdit* RzDBEdit5;                  // household registration place
    DBComboBox* RzDBComboBox1;          // sex
    DBDateEdit* RzDBDateTimeEdit1;      // date of birth
    DBEdit* RzDBEdit6;                  // account number
    DBComboBox* RzDBComboBox2;          // education
    DBEdit* RzDBEdit7;                  // telephone
    DBEdit* RzDBEdit8;                  // position
    DBLookupCombo* RzDBLookupComboBox1; // department
    DBEdit* RzDBEdit9;                  // deposit
    DBComboBox* RzDBComboBox3;          // deposit status
    DBEdit* RzDBEdit2;                  // standard monthly rent
    QList<QLabel*> m_chargeLabels;      // lab_field1..4
    QList<DBEdit*> m_chargeEdits;       // zdy1..zdy4
    DBComboBox* RzDBComboBox4;          // classification
    DBDateEdit* RzDBDateTimeEdit2;      // check-in date
    DBDateEdit* RzDBDateTimeEdit3;      // rent-free until
    DBMemo* RzDBMemo1;
    DBMemo* RzDBMemo2;
    QList<QWidget*> m_entryOrder; // the edits of the first tab in tab order

    BitButton* BitBtn19;
    BitButton* BitBtn4;
    BitButton* BitBtn1;
    BitButton* BitBtn18;
    BitButton* BitBtn26;
    BitButton* BitBtn2;
    BitButton* BitBtn13;

    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N3;
    QAction* N4;
    QAction* N6;
};
