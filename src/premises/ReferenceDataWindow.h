#pragma once

#include "support/SharedValues.h"

#include <QDialog>
#include <QString>

class BitButton;
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
class DataGrid;
class Dataset;
class QAction;
class QMenu;
class QStackedWidget;
class TaggedGroupBox;

// The reference data editor: one window for two registers of baseinfo rows, the events
// (function code 18, flag 10, events) and the contacts (function code 100, flag 33, contacts).
// The current function code when the window opens picks the register it serves until it closes;
// only that register's page is shown. Each page has a list and an entry box over the same query
// object, with the usual browse and edit layouts.
class ReferenceDataWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReferenceDataWindow(QWidget* parent = nullptr);
    ~ReferenceDataWindow() override;

    void prepareForShow();
    void cancelPendingEdit();
    void add();
    void edit();
    void deleteEntry();
    void save();
    void cancel();
    void refresh();
    void exportList();

private:
    // What tells the two registers apart.
    struct Kind {
        FunctionCode code;
        FlagKind flag;
        QString title;
        Dataset* query;
        QWidget* page;
        DataGrid* grid;
        TaggedGroupBox* box;
        DBEdit* firstControl;
        QString requiredLabel;
        QString deleteLabel;
    };

    void buildEventsPage();
    void buildContactsPage();
    void buildButtons();
    void buildMenu();
    void chooseKind();
    bool isContacts() const { return m_kind == &m_contacts; }
    Dataset& query() const;
    void menuFollowsButtons();

    Kind m_events{};
    Kind m_contacts{};
    const Kind* m_kind = nullptr;
    bool m_destroyed = false;
    RestoreFunctionCodeOnExit m_restoreCode;

    QStackedWidget* registerPages;

    DataGrid* eventsGrid;
    TaggedGroupBox* eventEntryBox;
    DBEdit* eventTitleEdit;
    DBDateEdit* eventDateEdit;
    DBMemo* eventContentMemo;
    DBMemo* eventHandlingMemo;
    DBCheckBox* eventDoneCheck;

    DataGrid* contactsGrid;
    TaggedGroupBox* contactEntryBox;
    DBEdit* contactNameEdit;
    DBEdit* contactPersonEdit;
    DBEdit* contactPhoneEdit;
    DBEdit* contactAddressEdit;
    DBDateEdit* contactDateEdit;
    DBMemo* contactDescriptionMemo;

    BitButton* refreshButton;
    BitButton* exportButton;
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
