#pragma once

#include "stays/BedMoves.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// 调宿: moves the focused current resident to another bed. The beds are listed free ones first,
// the occupied marked; picking one fills its standard rent and charges, which the clerk may
// change. 确定调宿 makes the move in one transaction (BedMoves::move) and closes the window; a
// refusal is said and the window stays, with what was typed.
class MoveDialog : public QDialog {
    Q_OBJECT
public:
    struct Resident {
        qint64 id = 0;
        QString name;
        QString bed;
        QString staffNumber;
        QString unit;
        QString department;
    };
    explicit MoveDialog(const Resident& resident, QWidget* parent = nullptr);

    // The move made, once accepted.
    const BedMove& move() const { return m_move; }
    void confirm();

private:
    struct BedChoice {
        QString code;
        bool occupied = false;
        QString rent;
        std::array<QString, 4> charges;
    };
    void readBeds();
    void bedPicked(int index);

    Resident m_resident;
    QList<BedChoice> m_beds;
    BedMove m_move;
    QComboBox* m_bedCombo = nullptr;
    QDateEdit* m_dateEdit = nullptr;
    QLineEdit* m_rentEdit = nullptr;
    std::array<QLineEdit*, 4> m_chargeEdits{};
};
