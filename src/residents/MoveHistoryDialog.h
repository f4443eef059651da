#pragma once

#include <QDialog>

// 调宿记录: a resident's moves between beds, oldest first: the day, both beds, the rent and the
// first charge before and after, who recorded it and when. Read-only.
class MoveHistoryDialog : public QDialog {
    Q_OBJECT
public:
    MoveHistoryDialog(qint64 residentId, const QString& name, QWidget* parent = nullptr);
};
