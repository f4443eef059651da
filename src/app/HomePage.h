#pragma once

#include <QWidget>

// The home page: one picture stretched over the whole child window.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
