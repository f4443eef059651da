#pragma once

#include <QDialog>

class BitButton;
class DataTree;

// The department tree: departments hang under their parents, siblings in the order of their
// names. New departments are added beside or below the selected one, departments are renamed,
// leaves deleted, and the tree read again keeping the selected department. Adding and renaming
// go through the one department dialog (DepartmentNameDialog).
class DepartmentTreeWindow : public QDialog {
    Q_OBJECT
public:
    explicit DepartmentTreeWindow(QWidget* parent = nullptr);

    void addSibling();
    void addChild();
    void refresh();
    void edit();
    void deleteDepartment();

private:
    bool hasSelection() const;
    int currentInteger(const char* field) const;
    void openDialog(int parentId, const QString& parentName, int level);

    DataTree* departmentsTree;
    BitButton* addSiblingButton;
    BitButton* addChildButton;
    BitButton* refreshButton;
    BitButton* editButton;
    BitButton* deleteButton;
};
