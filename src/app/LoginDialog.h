#pragma once

#include "app/LoginResult.h"

#include <QDialog>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog: connects to the database, checks the operator and logs "用户上线". It can
// be left only through its two buttons (Enter, Esc).
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);
    ~LoginDialog() override;

    // The file that keeps the last operator code between runs.
    static QString operatorCodeFile();

    void logIn();
    void cancel();
    // Decides whether the dialog may close: at once after 取消, else once the operator is
    // checked and the login logged. True to let it close.
    bool finishLogin();

    void reject() override; // Esc presses "取消"

    // The operator found at the login; none when cancelled or when the database has no operators.
    const std::optional<LoginResult>& loginResult() const { return m_result; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rememberOperatorCode() const;
    // The login of an operator who logs in to the server as their own role.
    bool finishRoleLogin();
    // Who logged in: the shared values, the working operator, the log and the folder's lock.
    void loggedIn(const QString& code, const QString& name, bool administrator);
    std::optional<LoginResult> m_result;

    QGroupBox* credentialsBox;
    QLabel* operatorCodeLabel;
    QLineEdit* operatorCodeEdit;
    QLabel* passwordLabel;
    QLineEdit* passwordEdit;
    QLabel* passwordHintLabel;
    QPushButton* loginButton;
    QPushButton* cancelButton;
};
