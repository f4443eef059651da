#pragma once

#include "controls/GridRowStyle.h"

#include <QDialog>
#include <QList>
#include <optional>

class BitButton;
class DBEdit;
class DBMemo;
class DataGrid;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class TaggedGroupBox;

// The bed register: lists, searches, adds, edits and deletes beds (baseinfo rows of flag 4) on
// the data module's shared bed query, starts the batch creation and exports the list. The
// controls of its browse layout carry the function code of beds as their tag, so that one
// toggleControls switches between browsing and editing.
class BedRegisterWindow : public QDialog {
    Q_OBJECT
public:
    explicit BedRegisterWindow(QWidget* parent = nullptr);
    ~BedRegisterWindow() override;

    void prepareForShow();
    void showAll();
    void search();
    void showVacantBeds();
    void add();
    void edit();
    void deleteBed();
    void save();
    void cancel();
    void chargeLeft(DBEdit* edit);
    void exportList();
    void addBedsInBatch();
    std::optional<GridRowStyle> rowStyle(int row) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildQuickFind();
    void buildGrid();
    void buildEntryPanel();
    void buildButtons();
    void buildMenu();
    void showBeds(const QString& sql);
    BitButton* makeButton(const QString& name, const QString& caption, int x, int width);

    TaggedGroupBox* quickFindBox;
    QLineEdit* quickFindBedEdit;
    BitButton* searchButton;
    BitButton* vacantBedsButton;
    BitButton* showAllButton;

    DataGrid* bedsGrid;

    TaggedGroupBox* entryBox;
    DBEdit* bedNumberEdit;
    DBEdit* depositEdit;
    DBEdit* rentEdit;
    QLabel* charge1Label;
    QLabel* charge2Label;
    QLabel* charge3Label;
    QLabel* charge4Label;
    DBEdit* charge1Edit;
    DBEdit* charge2Edit;
    DBEdit* charge3Edit;
    DBEdit* charge4Edit;
    DBMemo* descriptionMemo;
    // The six charge edits, in tab order.
    QList<DBEdit*> m_numberEdits;

    BitButton* exportButton;
    BitButton* batchAddButton;
    BitButton* addButton;
    BitButton* editButton;
    BitButton* deleteButton;
    BitButton* saveButton;
    BitButton* cancelButton;

    QMenu* contextMenu;
    QAction* newAction;
    QAction* editAction;
    QAction* deleteAction;
    QAction* exportAction;
};
