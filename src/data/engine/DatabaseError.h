#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error of the data layer: a statement that cannot be translated or run, a value that
// does not convert, a file that is not a database. The message is what the user sees.
class DatabaseError : public std::exception {
public:
    enum class Kind {
        Refused,
        // The connection to the server was lost before its answer came: what was asked was not
        // done (the server undoes a transaction whose client went), unless the message says
        // otherwise of a commit.
        ConnectionLost,
        // A login the server refused: the password is wrong, or the role may not log in.
        WrongPassword,
        LoginDisabled,
    };

    explicit DatabaseError(QString message, QString statement = {}, Kind kind = Kind::Refused)
        : m_message(std::move(message)), m_statement(std::move(statement)), m_utf8(m_message.toUtf8()), m_kind(kind)
    {
    }

    const QString& message() const { return m_message; }
    // The statement text the error belongs to; empty when it is not about a statement.
    const QString& statement() const { return m_statement; }
    // The reason alone: the message without the statement that a failed statement's message
    // starts with (the statement, a line break, then the database's reason).
    QString reason() const
    {
        const QString lead = m_statement + QStringLiteral("\r\n");
        return !m_statement.isEmpty() && m_message.startsWith(lead) ? m_message.mid(lead.size()) : m_message;
    }
    const char* what() const noexcept override { return m_utf8.constData(); }
    bool connectionLost() const { return m_kind == Kind::ConnectionLost; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    QString m_statement;
    QByteArray m_utf8;
    Kind m_kind;
};
