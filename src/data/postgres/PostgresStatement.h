#pragma once

#include "data/postgres/PostgresEngine.h"

// A prepared statement on the server: a kept one runs the server's prepared statement, another
// sends its text with the values (the server plans it again at each run). A kept one's result
// columns are known from the description taken when it was prepared; another is prepared,
// described and run in its first exchange (or described alone when its columns are asked for
// before it runs). A run's rows are read whole. It belongs to its engine and goes before it.
class PostgresStatement : public EngineStatement {
public:
    struct Plan {
        QByteArray name; // the server's prepared statement, empty when not kept
        QByteArray text; // the statement, sent at each run when not kept
        int parameters = 0;
        std::shared_ptr<const PostgresColumns> columns; // null until described
    };
    PostgresStatement(PostgresEngine& engine, Plan plan, QString shown);

    void bind(int index, const QVariant& value) override;
    void bindInteger(int index, qint64 value) override;
    bool step() override;
    void stepWithNext() override;
    void reset() override;
    qint64 changes() const override { return m_changes; }

    int columnCount() const override { return int(columns().size()); }
    QString columnName(int column) const override;
    QString columnOrigin(int column) const override;
    QString columnDeclaredType(int column) const override;

    ValueKind kind(int column) const override;
    qint64 integer(int column) const override;
    double real(int column) const override;
    QByteArrayView text(int column) const override;

private:
    bool hasValue(int column) const;
    // The result columns, asked of the server when the statement was not described yet.
    const PostgresColumns& columns() const;
    // This run as sent to the server, pointing at the bound values.
    PostgresCommand command() const;

    PostgresEngine& m_engine;
    mutable Plan m_plan;
    QString m_shown;
    QByteArray m_keyword;
    PostgresValues m_values;
    PostgresResult m_result;
    bool m_pending = true; // runs at the next step
    int m_row = -1;
    qint64 m_changes = 0;
};
