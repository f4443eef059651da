#include "data/sql/JetSql.h"

#include "data/engine/SqlQuote.h"
#include "data/schema/Schema.h"
#include "data/sql/JetTokenizer.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <sqlite3.h>

#include <optional>

namespace {

// What an expression yields, as far as the translation can tell. SQLite does not need it; the
// server types every expression, so texts, numbers, dates and truth values are converted
// where SQLite would convert them while running.
enum class ValueType { Unknown, Integer, Real, Text, Date, Truth, Null };

// A translated expression. Every composite is written in parentheses, so a piece can be
// placed anywhere without regard to SQLite's precedence.
struct Expr {
    QString sql;
    bool bareColumn = false;   // a column reference and nothing else
    bool aggregate = false;    // contains max, min, count, sum or avg
    bool columnNumber = false; // a whole number, which SQLite reads as a column's position in ORDER BY
    int height = 1;            // bound on the height of the expression tree SQLite builds
    int nesting = 0;           // bound on the room SQLite's parser needs for the open brackets
    ValueType type = ValueType::Unknown;
    bool literal = false; // a text, number or date written in the statement
};

// SQLite refuses an expression tree higher than 1000 and overflows its parser stack (100
// entries) on deep brackets; the translator refuses well before either. Each construct's
// nesting cost is what it takes of the parser stack, with a margin.
constexpr int kMaxHeight = 500;
constexpr int kMaxNesting = 80;
constexpr int kMaxRecursion = 64; // nested expressions while parsing, to keep the stack small
constexpr int kMaxListItems = 1000;
namespace cost {
constexpr int sign = 3;      // (NOT x), (- x)
constexpr int operation = 4; // (a op b ...), CAST(x AS REAL)
constexpr int call = 6;      // f(a, b), CASE WHEN ... END, BETWEEN
constexpr int list = 7;      // x IN (a, b, ...)
} // namespace cost

// Words that end or structure an expression; unbracketed they are never column names.
bool isReserved(const JetToken& t)
{
    static const QStringList words = {
        QStringLiteral("select"), QStringLiteral("distinct"), QStringLiteral("from"),   QStringLiteral("where"),
        QStringLiteral("group"),  QStringLiteral("having"),   QStringLiteral("order"),  QStringLiteral("by"),
        QStringLiteral("asc"),    QStringLiteral("desc"),     QStringLiteral("as"),     QStringLiteral("insert"),
        QStringLiteral("into"),   QStringLiteral("values"),   QStringLiteral("update"), QStringLiteral("set"),
        QStringLiteral("delete"), QStringLiteral("and"),      QStringLiteral("or"),     QStringLiteral("not"),
        QStringLiteral("like"),   QStringLiteral("is"),       QStringLiteral("in"),     QStringLiteral("between"),
        QStringLiteral("null"),   QStringLiteral("true"),     QStringLiteral("false"),
    };
    if (t.type != JetToken::Type::Name || t.bracketed)
        return false;
    for (const QString& w : words)
        if (t.isKeyword(w))
            return true;
    return false;
}

// A name SQLite reads as it stands, or the name in brackets (which SQLite never mistakes for
// a string, unlike double quotes).
QString sqliteName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QByteArray utf8 = name.toUtf8();
    if (plain.match(name).hasMatch() && !sqlite3_keyword_check(utf8.constData(), int(utf8.size())))
        return name;
    return u'[' + name + u']';
}

// A name as the server reads it: Jet names ignore case and the server folds plain names to
// lower case, so a name is written in lower case, in double quotes when it is not plain or is
// one of the server's reserved words.
QString serverName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    static const QStringList reserved = {
        QStringLiteral("all"),
        QStringLiteral("analyse"),
        QStringLiteral("analyze"),
        QStringLiteral("and"),
        QStringLiteral("any"),
        QStringLiteral("array"),
        QStringLiteral("as"),
        QStringLiteral("asc"),
        QStringLiteral("asymmetric"),
        QStringLiteral("both"),
        QStringLiteral("case"),
        QStringLiteral("cast"),
        QStringLiteral("check"),
        QStringLiteral("collate"),
        QStringLiteral("column"),
        QStringLiteral("constraint"),
        QStringLiteral("create"),
        QStringLiteral("current_date"),
        QStringLiteral("current_role"),
        QStringLiteral("current_time"),
        QStringLiteral("current_timestamp"),
        QStringLiteral("current_user"),
        QStringLiteral("default"),
        QStringLiteral("deferrable"),
        QStringLiteral("desc"),
        QStringLiteral("distinct"),
        QStringLiteral("do"),
        QStringLiteral("else"),
        QStringLiteral("end"),
        QStringLiteral("except"),
        QStringLiteral("false"),
        QStringLiteral("fetch"),
        QStringLiteral("for"),
        QStringLiteral("foreign"),
        QStringLiteral("from"),
        QStringLiteral("grant"),
        QStringLiteral("group"),
        QStringLiteral("having"),
        QStringLiteral("in"),
        QStringLiteral("initially"),
        QStringLiteral("intersect"),
        QStringLiteral("into"),
        QStringLiteral("lateral"),
        QStringLiteral("leading"),
        QStringLiteral("limit"),
        QStringLiteral("localtime"),
        QStringLiteral("localtimestamp"),
        QStringLiteral("not"),
        QStringLiteral("null"),
        QStringLiteral("offset"),
        QStringLiteral("on"),
        QStringLiteral("only"),
        QStringLiteral("or"),
        QStringLiteral("order"),
        QStringLiteral("placing"),
        QStringLiteral("primary"),
        QStringLiteral("references"),
        QStringLiteral("returning"),
        QStringLiteral("select"),
        QStringLiteral("session_user"),
        QStringLiteral("some"),
        QStringLiteral("symmetric"),
        QStringLiteral("table"),
        QStringLiteral("then"),
        QStringLiteral("to"),
        QStringLiteral("trailing"),
        QStringLiteral("true"),
        QStringLiteral("union"),
        QStringLiteral("unique"),
        QStringLiteral("user"),
        QStringLiteral("using"),
        QStringLiteral("variadic"),
        QStringLiteral("when"),
        QStringLiteral("where"),
        QStringLiteral("window"),
        QStringLiteral("with"),
        QStringLiteral("authorization"),
        QStringLiteral("binary"),
        QStringLiteral("collation"),
        QStringLiteral("concurrently"),
        QStringLiteral("cross"),
        QStringLiteral("freeze"),
        QStringLiteral("full"),
        QStringLiteral("ilike"),
        QStringLiteral("inner"),
        QStringLiteral("is"),
        QStringLiteral("isnull"),
        QStringLiteral("join"),
        QStringLiteral("left"),
        QStringLiteral("like"),
        QStringLiteral("natural"),
        QStringLiteral("notnull"),
        QStringLiteral("outer"),
        QStringLiteral("overlaps"),
        QStringLiteral("right"),
        QStringLiteral("similar"),
        QStringLiteral("tablesample"),
        QStringLiteral("verbose"),
    };
    QString lower = name;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    if (plain.match(lower).hasMatch() && !reserved.contains(lower))
        return lower;
    return u'"' + QString(lower).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A column alias keeps its letter case, as SQLite gives it back.
QString serverAlias(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// What a column holds, from its declared type as either engine names it.
ValueType typeOfDeclared(const QString& declared)
{
    const QString t = declared.trimmed().toLower();
    if (t.startsWith(u"int") || t.startsWith(u"bigint") || t.startsWith(u"smallint") || t.startsWith(u"bool"))
        return ValueType::Integer; // yes/no columns hold numbers on both engines
    if (t.startsWith(u"double") || t.startsWith(u"real") || t.startsWith(u"float") || t.startsWith(u"numeric"))
        return ValueType::Real;
    if (t.startsWith(u"datetime") || t.startsWith(u"timestamp") || t.startsWith(u"date"))
        return ValueType::Date;
    if (t.contains(u"text") || t.contains(u"char"))
        return ValueType::Text;
    return ValueType::Unknown;
}

// #2026-03-05#, #2026/3/5#, #3/5/2026# (month first, as Jet reads it), each with an optional
// time "h:mm[:ss] [AM|PM]".
QString dateLiteral(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(?:(\d{4})[-/](\d{1,2})[-/](\d{1,2})|(\d{1,2})/(\d{1,2})/(\d{4}))(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const bool yearFirst = !m.captured(1).isEmpty();
    const QDate date = yearFirst ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                                 : QDate(m.captured(6).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
    int hour = m.captured(7).toInt();
    const QString half = m.captured(10).toLower();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        hour = hour % 12 + (half == u"pm" ? 12 : 0);
    }
    const QTime time(hour, m.captured(8).toInt(), m.captured(9).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The first date whose key (yyyyMM, or yyyyMMdd withDay) is at least `key`: the keys no date
// has (month 00 or 13, day 00 or 31 of a shorter month) lead on to the next date that exists.
QDate firstDateFrom(int key, bool withDay)
{
    const int year = withDay ? key / 10000 : key / 100;
    const int month = withDay ? key / 100 % 100 : key % 100;
    const int day = withDay ? key % 100 : 1;
    if (month == 0)
        return QDate(year, 1, 1);
    if (month > 12)
        return QDate(year + 1, 1, 1);
    const QDate first(year, month, 1);
    if (day == 0)
        return first;
    if (day > first.daysInMonth())
        return first.addMonths(1);
    return QDate(year, month, day);
}

int dateKey(const QDate& date, bool withDay)
{
    return withDay ? date.year() * 10000 + date.month() * 100 + date.day() : date.year() * 100 + date.month();
}

class Parser {
public:
    Parser(const QString& statement, SqlDialect dialect, const TableColumns& columnsOf, JetDateTests dateTests)
        : m_statement(statement), m_tokens(tokenizeJet(statement)), m_dateRanges(dateTests == JetDateTests::AsRanges),
          m_server(dialect == SqlDialect::Postgres), m_columnsOf(columnsOf)
    {
    }

    JetStatement statement()
    {
        JetStatement result;
        if (accept(u"select"))
            select(result);
        else if (accept(u"insert"))
            insert(result);
        else if (accept(u"update"))
            update(result);
        else if (accept(u"delete"))
            remove(result);
        else
            fail(QStringLiteral("语句应以 SELECT、INSERT、UPDATE 或 DELETE 开始"));
        acceptOperator(u";");
        if (peek().type != JetToken::Type::End)
            fail(QStringLiteral("语句结束后还有多余的内容"));
        result.sql = result.sqlite;
        if (m_server)
            result.sqlite.clear();
        return result;
    }

private:
    // ---- token helpers

    const JetToken& peek(int ahead = 0) const { return m_tokens[qMin(m_pos + ahead, int(m_tokens.size()) - 1)]; }
    const JetToken& take() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }

    bool accept(QStringView keyword)
    {
        if (!peek().isKeyword(keyword))
            return false;
        ++m_pos;
        return true;
    }
    bool acceptOperator(QStringView op)
    {
        if (!peek().isOperator(op))
            return false;
        ++m_pos;
        return true;
    }
    void expect(QStringView keyword)
    {
        if (!accept(keyword))
            fail(QStringLiteral("应为 %1").arg(keyword.toString().toUpper()));
    }
    void expectOperator(QStringView op)
    {
        if (!acceptOperator(op))
            fail(QStringLiteral("应为“%1”").arg(op.toString()));
    }

    [[noreturn]] void fail(const QString& what) const { failAt(peek(), what); }
    [[noreturn]] void failAt(const JetToken& t, const QString& what) const
    {
        const QString where = t.type == JetToken::Type::End ? QStringLiteral("，位于语句末尾")
                                                            : QStringLiteral("，位于第 %1 个字符").arg(t.position + 1);
        throwJetError(what + where, m_statement);
    }

    QString nameOf(const QString& name) const { return m_server ? serverName(name) : sqliteName(name); }

    // The statement's table (its date and yes/no columns), and on the server also its columns
    // and what they hold.
    void useTable(const QString& table)
    {
        m_table = table;
        loadColumns(table);
    }
    void loadColumns(const QString& table)
    {
        if (!m_server)
            return;
        m_columns = m_columnsOf ? m_columnsOf(table) : Schema::columnsOf(table);
        if (m_columns.isEmpty())
            throwJetError(QStringLiteral("表 %1 不存在").arg(table), m_statement);
    }

    ValueType columnType(const QString& column) const
    {
        for (const TableColumn& c : m_columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return typeOfDeclared(c.declaredType);
        return ValueType::Unknown;
    }

    QString name(const QString& what)
    {
        if (peek().type != JetToken::Type::Name || isReserved(peek()))
            fail(QStringLiteral("应为%1").arg(what));
        return take().text;
    }

    // ---- statements

    // A list separated by commas, of at most kMaxListItems items.
    template <typename Item> void list(Item item)
    {
        int count = 0;
        do {
            if (++count > kMaxListItems)
                fail(QStringLiteral("列表超过 %1 项").arg(kMaxListItems));
            item();
        } while (acceptOperator(u","));
    }

    // An expression where SQL allows no aggregate (a condition, a value to write).
    Expr nonAggregate(const QString& where)
    {
        const JetToken& start = peek();
        Expr e = expression();
        if (e.aggregate)
            failAt(start, QStringLiteral("%1中不能使用聚合函数").arg(where));
        return e;
    }

    // A term of ORDER BY or GROUP BY. SQLite reads a whole number there as the position of a
    // column of the select list, Jet as a constant; neither is what was meant.
    Expr sortTerm(const QString& clause)
    {
        const JetToken& start = peek();
        Expr e = expression();
        if (e.columnNumber)
            failAt(start, QStringLiteral("%1 中不能只写常数（会被当作列的序号），请写出列名").arg(clause));
        return e;
    }

    // The name after the FROM that ends the select list (the list itself is read later, so
    // that its errors are reported as they are), or an error when there is none.
    QString tableAfterList()
    {
        int depth = 0;
        for (int at = m_pos; at < m_tokens.size() - 1; ++at) {
            const JetToken& t = m_tokens[at];
            depth += t.isOperator(u"(") ? 1 : t.isOperator(u")") ? -1 : 0;
            if (depth == 0 && t.isKeyword(u"from") && m_tokens[at + 1].type == JetToken::Type::Name)
                return m_tokens[at + 1].text;
        }
        fail(QStringLiteral("应为 FROM"));
    }

    // "*" on the server: the table's columns in their order, without the hidden row key.
    QString allColumns() const
    {
        QStringList names;
        for (const TableColumn& c : m_columns)
            if (c.name.compare(Schema::serverRowKey(), Qt::CaseInsensitive) != 0)
                names << serverName(c.name);
        return names.join(QStringLiteral(", "));
    }

    ValueType columnTypeAt(qsizetype index) const
    {
        qsizetype at = 0;
        for (const TableColumn& c : m_columns) {
            if (c.name.compare(Schema::serverRowKey(), Qt::CaseInsensitive) == 0)
                continue;
            if (at++ == index)
                return typeOfDeclared(c.declaredType);
        }
        return ValueType::Unknown;
    }

    void select(JetStatement& r)
    {
        r.kind = JetStatement::Kind::Select;
        const bool distinct = accept(u"distinct");
        bool aggregate = false;
        QStringList items;
        // The server's translation needs the table's columns for the select list: they are
        // looked up first, from the name after the FROM that ends the list.
        if (m_server)
            loadColumns(tableAfterList());
        if (acceptOperator(u"*")) {
            items << (m_server ? allColumns() : QStringLiteral("*"));
        } else {
            list([&] {
                const Expr e = expression();
                aggregate |= e.aggregate;
                QString item = m_server ? asValue(e) : e.sql;
                if (accept(u"as")) {
                    const QString alias = name(QStringLiteral("列的别名"));
                    item += QStringLiteral(" AS ") + (m_server ? serverAlias(alias) : sqliteName(alias));
                }
                items << item;
            });
        }
        expect(u"from");
        r.table = name(QStringLiteral("表名"));
        m_table = r.table;
        if (peek().isOperator(u","))
            fail(QStringLiteral("只能查询一个表"));
        r.selectList = items.join(QStringLiteral(", "));
        QString sql = QStringLiteral("SELECT ") + (distinct ? QStringLiteral("DISTINCT ") : QString()) + r.selectList +
                      QStringLiteral(" FROM ") + nameOf(r.table);
        if (accept(u"where")) {
            r.where = condition();
            sql += QStringLiteral(" WHERE ") + r.where;
        }
        bool grouped = false;
        if (accept(u"group")) {
            expect(u"by");
            grouped = true;
            QStringList terms;
            list([&] {
                const JetToken& start = peek();
                const Expr e = sortTerm(QStringLiteral("GROUP BY"));
                if (e.aggregate)
                    failAt(start, QStringLiteral("GROUP BY 中不能使用聚合函数"));
                terms << (m_server ? asValue(e) : e.sql);
            });
            sql += QStringLiteral(" GROUP BY ") + terms.join(QStringLiteral(", "));
        }
        if (peek().isKeyword(u"having")) {
            if (!grouped)
                fail(QStringLiteral("HAVING 只能用在 GROUP BY 之后"));
            take();
            const Expr having = expression();
            sql += QStringLiteral(" HAVING ") + (m_server ? asCondition(having) : having.sql);
        }
        if (accept(u"order")) {
            expect(u"by");
            QStringList terms;
            list([&] {
                const JetToken& start = peek();
                const Expr e = sortTerm(QStringLiteral("ORDER BY"));
                if (e.aggregate && !grouped && !aggregate)
                    failAt(start, QStringLiteral("没有分组或汇总的查询不能按聚合函数排序"));
                // Jet sorts texts without regard to case; text columns already do.
                QString term = e.bareColumn ? e.sql : e.sql + QStringLiteral(" COLLATE NOCASE");
                if (m_server)
                    term = e.bareColumn ? e.sql : e.type == ValueType::Text ? caselessText(e) : asValue(e);
                const bool descending = accept(u"desc");
                if (!descending)
                    accept(u"asc");
                if (descending)
                    term += QStringLiteral(" DESC");
                // The server puts nulls last in ascending order; SQLite (and Jet) first.
                if (m_server)
                    term += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
                terms << term;
            });
            r.orderBy = terms.join(QStringLiteral(", "));
            sql += QStringLiteral(" ORDER BY ") + r.orderBy;
        }
        r.sqlite = sql;
        r.rowAddressable = !distinct && !grouped && !aggregate;
    }

    void insert(JetStatement& r)
    {
        r.kind = JetStatement::Kind::Insert;
        expect(u"into");
        r.table = name(QStringLiteral("表名"));
        loadColumns(r.table);
        QStringList columns;
        QStringList written; // as written, for the columns' types
        if (acceptOperator(u"(")) {
            list([&] {
                written << name(QStringLiteral("列名"));
                columns << nameOf(written.last());
            });
            expectOperator(u")");
        }
        expect(u"values");
        expectOperator(u"(");
        QStringList values;
        list([&] {
            const Expr value = nonAggregate(QStringLiteral("插入的值"));
            if (!m_server) {
                values << value.sql;
                return;
            }
            const qsizetype at = values.size();
            const ValueType target = at < written.size()                          ? columnType(written[at])
                                     : written.isEmpty() && at < m_columns.size() ? columnTypeAt(at)
                                                                                  : ValueType::Unknown;
            values << assigned(target, value);
        });
        expectOperator(u")");
        if (!columns.isEmpty() && columns.size() != values.size())
            fail(QStringLiteral("列的个数（%1）与值的个数（%2）不同").arg(columns.size()).arg(values.size()));
        r.sqlite = QStringLiteral("INSERT INTO ") + nameOf(r.table) +
                   (columns.isEmpty() ? QString() : QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')') +
                   QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
    }

    void update(JetStatement& r)
    {
        r.kind = JetStatement::Kind::Update;
        r.table = name(QStringLiteral("表名"));
        useTable(r.table);
        expect(u"set");
        QStringList assignments;
        list([&] {
            const QString written = name(QStringLiteral("列名"));
            expectOperator(u"=");
            const Expr value = nonAggregate(QStringLiteral("赋值"));
            assignments << nameOf(written) + QStringLiteral(" = ") +
                               (m_server ? assigned(columnType(written), value) : value.sql);
        });
        r.sqlite = QStringLiteral("UPDATE ") + nameOf(r.table) + QStringLiteral(" SET ") +
                   assignments.join(QStringLiteral(", "));
        if (accept(u"where")) {
            r.where = condition();
            r.sqlite += QStringLiteral(" WHERE ") + r.where;
        }
    }

    void remove(JetStatement& r)
    {
        r.kind = JetStatement::Kind::Delete;
        acceptOperator(u"*");
        expect(u"from");
        r.table = name(QStringLiteral("表名"));
        useTable(r.table);
        r.sqlite = QStringLiteral("DELETE FROM ") + nameOf(r.table);
        if (accept(u"where")) {
            r.where = condition();
            r.sqlite += QStringLiteral(" WHERE ") + r.where;
        }
    }

    QString condition()
    {
        const Expr e = nonAggregate(QStringLiteral("条件"));
        return m_server ? asCondition(e) : e.sql;
    }

    // ---- expressions, loosest binding first: OR, AND, NOT, comparison, &, + -, * /, unary

    // Counts the expressions being parsed inside one another.
    class Nested {
    public:
        explicit Nested(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_depth > kMaxRecursion)
                m_parser.fail(QStringLiteral("表达式嵌套超过 %1 层").arg(kMaxRecursion));
        }
        ~Nested() { --m_parser.m_depth; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& m_parser;
    };

    Expr expression()
    {
        const Nested nested(*this);
        return disjunction();
    }

    // A composite made of the parts; refused when SQLite could not take it.
    Expr made(QString sql, const QList<Expr>& parts, int nestingCost, int addedHeight = 1) const
    {
        Expr e{std::move(sql)};
        int height = 0;
        int nesting = 0;
        for (const Expr& part : parts) {
            e.aggregate |= part.aggregate;
            height = qMax(height, part.height);
            nesting = qMax(nesting, part.nesting);
        }
        e.height = height + addedHeight;
        e.nesting = nesting + nestingCost;
        if (e.height > kMaxHeight || e.nesting > kMaxNesting)
            fail(QStringLiteral("表达式太长或嵌套太深"));
        return e;
    }
    // a op b op c ... written flat: SQLite's parser takes any number of terms that way, where
    // every term in another pair of parentheses overflows its stack.
    Expr chain(const QList<Expr>& terms, const QString& op) const
    {
        if (terms.size() == 1)
            return terms.first();
        QStringList sql;
        for (const Expr& term : terms)
            sql << term.sql;
        return made(u'(' + sql.join(u' ' + op + u' ') + u')', terms, cost::operation, int(terms.size()));
    }
    Expr call(const QString& function, const QList<Expr>& args) const
    {
        QStringList sql;
        for (const Expr& arg : args)
            sql << arg.sql;
        return made(function + u'(' + sql.join(QStringLiteral(", ")) + u')', args, cost::call);
    }
    // Jet compares texts without regard to case. A text column brings its own NOCASE; for two
    // computed operands the collation is stated. With a column on either side nothing is
    // added, so that an index on the column stays usable.
    static QString caseless(const Expr& e) { return e.sql + QStringLiteral(" COLLATE NOCASE"); }

    // ---- the server's conversions: where SQLite converts a value while running, the server's
    // translation says so in the text.

    static QString cast(const QString& sql, const char* type)
    {
        return QStringLiteral("CAST(") + sql + QStringLiteral(" AS ") + QLatin1String(type) + u')';
    }
    static bool isNumber(ValueType t)
    {
        return t == ValueType::Integer || t == ValueType::Real || t == ValueType::Truth;
    }
    static bool isTextual(ValueType t) { return t == ValueType::Text || t == ValueType::Date; }
    static bool isTextColumn(const Expr& e) { return e.bareColumn && e.type == ValueType::Text; }

    // The value as SQLite's text of it: a number without a fraction as a whole number, a date
    // in its stored form.
    static QString asText(const Expr& e)
    {
        switch (e.type) {
        case ValueType::Text: return e.sql;
        case ValueType::Integer: return cast(e.sql, "text");
        case ValueType::Real: return QStringLiteral("jet_cstr(") + cast(e.sql, "double precision") + u')';
        case ValueType::Date: return QStringLiteral("to_char(") + e.sql + QStringLiteral(", 'YYYY-MM-DD HH24:MI:SS')");
        case ValueType::Truth: return cast(cast(e.sql, "integer"), "text");
        default: return cast(e.sql, "text");
        }
    }
    // A comparison's truth as the number SQLite gives for it.
    static QString asValue(const Expr& e) { return e.type == ValueType::Truth ? cast(e.sql, "integer") : e.sql; }
    // A value where a condition stands: SQLite takes any number but 0 as true, a text by the
    // number it reads as.
    static QString asCondition(const Expr& e)
    {
        switch (e.type) {
        case ValueType::Truth: return e.sql;
        case ValueType::Null: return QStringLiteral("CAST(NULL AS boolean)");
        case ValueType::Text: return QStringLiteral("(jet_number(") + cast(e.sql, "text") + QStringLiteral(") <> 0)");
        case ValueType::Date:
            return QStringLiteral("(CASE WHEN ") + e.sql + QStringLiteral(" IS NULL THEN NULL ELSE TRUE END)");
        default: return u'(' + e.sql + QStringLiteral(" <> 0)");
        }
    }
    // A value in arithmetic: a text counts as the number it reads as.
    static QString asNumber(const Expr& e)
    {
        if (isTextual(e.type))
            return QStringLiteral("jet_number(") + asText(e) + u')';
        return asValue(e);
    }
    // A text compared without regard to ASCII letter case, as SQLite's NOCASE does: the server's
    // citext in the "C" collation (in a database whose character type is C).
    static QString caselessText(const Expr& e)
    {
        return QStringLiteral("(CAST(") + asText(e) + QStringLiteral(" AS citext) COLLATE \"C\")");
    }
    // One side of a text comparison: a text column, and a literal beside one, as they are (so
    // that an index on the column serves it); anything else made caseless.
    static QString textSide(const Expr& e, const Expr& other)
    {
        if (isTextColumn(e) || (e.literal && e.type == ValueType::Text && isTextColumn(other)))
            return e.sql;
        return caselessText(e);
    }
    // Both sides of a comparison, converted as SQLite compares them: numbers as numbers (a
    // number column takes a text as a number), dates with dates or date texts, everything else
    // as texts without regard to case.
    static std::pair<QString, QString> comparable(const Expr& l, const Expr& r)
    {
        const auto plain = std::pair{asValue(l), asValue(r)};
        if (l.type == ValueType::Null || r.type == ValueType::Null || l.type == ValueType::Unknown ||
            r.type == ValueType::Unknown)
            return plain;
        if (isNumber(l.type) && isNumber(r.type))
            return plain;
        if (l.type == ValueType::Date && (r.type == ValueType::Date || (r.literal && r.type == ValueType::Text)))
            return plain;
        if (r.type == ValueType::Date && l.literal && l.type == ValueType::Text)
            return plain;
        if (isNumber(l.type) && l.bareColumn && r.type == ValueType::Text)
            return {l.sql, r.literal ? textLiteralAsNumber(r) : asNumber(r)};
        if (isNumber(r.type) && r.bareColumn && l.type == ValueType::Text)
            return {l.literal ? textLiteralAsNumber(l) : asNumber(l), r.sql};
        return {textSide(l, r), textSide(r, l)};
    }
    // A text literal compared with a number column, as SQLite compares it: as the number it
    // reads as (blanks around it allowed), else as a text, which is above every number. The
    // server would refuse to read such a text as the column's type.
    static QString textLiteralAsNumber(const Expr& literal)
    {
        static const QRegularExpression number(
            QStringLiteral("^\\s*([+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?)\\s*$"));
        QString text = literal.sql.mid(1, literal.sql.size() - 2);
        text.replace(QLatin1String("''"), QLatin1String("'"));
        const QRegularExpressionMatch match = number.match(text);
        if (!match.hasMatch())
            return QStringLiteral("CAST('Infinity' AS double precision)");
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        const QString value = match.captured(1);
        if (whole.match(value).hasMatch())
            return value.startsWith(u'-') ? u'(' + value + u')' : value;
        return cast(u'\'' + value + u'\'', "double precision");
    }
    // A value written into a column of the type.
    static QString assigned(ValueType column, const Expr& value)
    {
        if (value.type == ValueType::Null || value.type == ValueType::Unknown)
            return value.sql;
        switch (column) {
        case ValueType::Text: return asText(value);
        case ValueType::Integer:
        case ValueType::Real: return value.literal || !isTextual(value.type) ? asValue(value) : asNumber(value);
        case ValueType::Date:
            return value.literal || value.type == ValueType::Date ? value.sql : cast(asText(value), "timestamp");
        default: return asValue(value);
        }
    }
    Expr typed(Expr e, ValueType type) const
    {
        e.type = type;
        return e;
    }

    Expr disjunction()
    {
        QList<Expr> terms{conjunction()};
        while (accept(u"or"))
            terms << conjunction();
        return logical(terms, QStringLiteral("OR"));
    }

    // AND or OR of the terms; on the server each term is a condition.
    Expr logical(QList<Expr> terms, const QString& op) const
    {
        if (!m_server || terms.size() == 1)
            return chain(terms, op);
        for (Expr& term : terms)
            term.sql = asCondition(term);
        return typed(chain(terms, op), ValueType::Truth);
    }

    Expr conjunction()
    {
        QList<Expr> terms{negation()};
        while (accept(u"and"))
            terms << negation();
        return logical(terms, QStringLiteral("AND"));
    }

    Expr negation()
    {
        if (!accept(u"not"))
            return comparison();
        const Nested nested(*this);
        const Expr e = negation();
        if (m_server)
            return typed(made(QStringLiteral("(NOT ") + asCondition(e) + u')', {e}, cost::sign), ValueType::Truth);
        return made(QStringLiteral("(NOT ") + e.sql + u')', {e}, cost::sign);
    }

    // The composed date test (see JetDateTests) as a range on the column, or nothing when the
    // tokens ahead are anything else. With key(d) the date's yyyyMM(dd) number and n the
    // literal's, "key(d) >= n" holds exactly for the dates from the first one whose key is at
    // least n; the other operators follow from that, with n + 1 for > and <=.
    std::optional<Expr> dateRange()
    {
        if (!m_dateRanges || m_table.isEmpty())
            return std::nullopt;
        int at = m_pos;
        QString column;
        auto token = [&]() -> const JetToken& { return m_tokens[qMin(at, int(m_tokens.size()) - 1)]; };
        // Matches the pieces separated by blanks: "@" the column, "'0'" that text, "10" that
        // number, punctuation, and function names.
        auto matches = [&](QStringView pattern) {
            for (const QStringView piece : pattern.split(u' ')) {
                const JetToken& t = token();
                bool ok = false;
                if (piece == u"@") {
                    ok = t.type == JetToken::Type::Name && !isReserved(t) && !m_tokens[at + 1].isOperator(u".") &&
                         (column.isEmpty() || t.text.compare(column, Qt::CaseInsensitive) == 0);
                    if (ok && column.isEmpty())
                        column = t.text;
                } else if (piece == u"'0'") {
                    ok = t.type == JetToken::Type::Text && t.text == u"0";
                } else if (piece == u"10") {
                    ok = t.type == JetToken::Type::Number && t.text == u"10";
                } else if (piece.front().isLetter()) {
                    ok = t.isKeyword(piece);
                } else {
                    ok = t.isOperator(piece);
                }
                if (!ok)
                    return false;
                ++at;
            }
            return true;
        };
        if (!matches(u"cstr ( year ( @ ) ) + cstr ( iif ( cint ( month ( @ ) ) < 10 , '0' + cstr ( month ( @ ) ) , "
                     u"cstr ( month ( @ ) ) ) )"))
            return std::nullopt;
        const bool withDay = matches(u"+ cstr ( iif ( cint ( day ( @ ) ) < 10 , '0' + cstr ( day ( @ ) ) , "
                                     u"cstr ( day ( @ ) ) ) )");
        static const QString ops[] = {QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(">"),
                                      QStringLiteral("<"), QStringLiteral("=")};
        QString op;
        for (const QString& candidate : ops)
            if (token().isOperator(candidate))
                op = candidate;
        if (op.isEmpty())
            return std::nullopt;
        ++at;
        const JetToken& literal = token();
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (literal.type != JetToken::Type::Text || literal.text.size() != (withDay ? 8 : 6) ||
            !digits.match(literal.text).hasMatch())
            return std::nullopt;
        ++at;
        // The literal must be the whole right operand.
        if (continuesOperand(token()))
            return std::nullopt;
        if (!Schema::isDateColumn(m_table, column))
            return std::nullopt;
        const int key = literal.text.toInt();
        const int year = withDay ? key / 10000 : key / 100;
        // Four-digit years on both sides: the composed text then orders as the dates do.
        if (year < 1000 || year > 9998)
            return std::nullopt;
        const QDate from = firstDateFrom(key, withDay);
        const QDate after = firstDateFrom(key + 1, withDay);
        const QString name = nameOf(column);
        auto atLeast = [&](const QDate& d) { return name + QStringLiteral(" >= ") + quoted(d.toString(Qt::ISODate)); };
        auto before = [&](const QDate& d) { return name + QStringLiteral(" < ") + quoted(d.toString(Qt::ISODate)); };
        QString sql;
        if (op == u">=")
            sql = atLeast(from);
        else if (op == u">")
            sql = atLeast(after);
        else if (op == u"<")
            sql = before(from);
        else if (op == u"<=")
            sql = before(after);
        else if (dateKey(from, withDay) == key)
            sql = atLeast(from) + QStringLiteral(" AND ") + before(after);
        else
            return std::nullopt; // equal to a key no date has: left as written
        m_pos = at;
        return typed(made(u'(' + sql + u')', {}, cost::operation, 2), ValueType::Truth);
    }

    // A yes/no column compared with true, "x = true" or "x <> true": a yes is any number but 0
    // (Jet wrote -1, this program writes 1), as every reader of the column takes it. The test
    // says "<> 0" so that the partial indexes of the current residents, declared under that
    // very condition, serve it. Other forms ("true = x", "x in (true)") keep the plain meaning.
    std::optional<Expr> truthTest(const Expr& left, const QString& leftColumn, const QString& op)
    {
        if (!left.bareColumn || (op != u"=" && op != u"<>") || !peek().isKeyword(u"true") ||
            continuesOperand(peek(1)) || !Schema::isYesNoColumn(m_table, leftColumn))
            return std::nullopt;
        accept(u"true");
        const QString test = op == u"=" ? QStringLiteral(" <> 0)") : QStringLiteral(" = 0)");
        return typed(made(u'(' + left.sql + test, {left}, cost::operation, 2), ValueType::Truth);
    }

    // Whether the token after an operand goes on with it (an operator that binds tighter than a
    // comparison), so that the operand is more than its first token.
    static bool continuesOperand(const JetToken& next)
    {
        for (const QStringView tighter : {u"&", u"+", u"-", u"*", u"/", u"."})
            if (next.isOperator(tighter))
                return true;
        return false;
    }

    Expr comparison()
    {
        std::optional<Expr> range = dateRange();
        Expr e = range ? *range : concatenation();
        // The name of a lone column on the left (its last token), for the test against true.
        const QString leftColumn = e.bareColumn ? m_tokens[m_pos - 1].text : QString();
        while (true) {
            static const QString ops[] = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                          QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
            bool compared = false;
            for (const QString& op : ops) {
                if (acceptOperator(op)) {
                    if (const std::optional<Expr> truth = truthTest(e, leftColumn, op)) {
                        e = *truth;
                        compared = true;
                        break;
                    }
                    const Expr right = concatenation();
                    if (m_server) {
                        const auto [l, r] = comparable(e, right);
                        e = typed(made(u'(' + l + u' ' + op + u' ' + r + u')', {e, right}, cost::operation, 2),
                                  ValueType::Truth);
                        compared = true;
                        break;
                    }
                    const QString rightSql = !e.bareColumn && !right.bareColumn ? caseless(right) : right.sql;
                    e = made(u'(' + e.sql + u' ' + op + u' ' + rightSql + u')', {e, right}, cost::operation, 2);
                    compared = true;
                    break;
                }
            }
            if (compared)
                continue;
            if (accept(u"is")) {
                const bool negated = accept(u"not");
                expect(u"null");
                e = made(u'(' + e.sql + (negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")), {e},
                         cost::operation);
                e.type = ValueType::Truth;
                continue;
            }
            const bool negated = peek().isKeyword(u"not") && (peek(1).isKeyword(u"like") || peek(1).isKeyword(u"in") ||
                                                              peek(1).isKeyword(u"between"));
            if (negated)
                accept(u"not");
            const QString no = negated ? QStringLiteral("NOT ") : QString();
            if (accept(u"like")) {
                QList<Expr> args{e, concatenation()};
                // A pattern of '%' alone matches every text: on the server it is asked as such
                // rather than by a regular expression on each row (a null stays null, as like's).
                static const QRegularExpression everything(QStringLiteral("^'%+'$"));
                if (m_server && everything.match(args[1].sql).hasMatch()) {
                    const Expr any =
                        made(QStringLiteral("CASE WHEN ") + e.sql + QStringLiteral(" IS NOT NULL THEN true END"), {e},
                             cost::call);
                    e = typed(made(u'(' + no + any.sql + u')', {any}, cost::sign), ValueType::Truth);
                    continue;
                }
                if (m_server)
                    for (Expr& arg : args)
                        arg.sql = asText(arg);
                const Expr like = call(QStringLiteral("jet_like"), args);
                e = typed(made(u'(' + no + like.sql + u')', {like}, cost::sign), ValueType::Truth);
            } else if (accept(u"in")) {
                const QString left = m_server ? inLeft(e) : e.bareColumn ? e.sql : caseless(e);
                expectOperator(u"(");
                QList<Expr> parts{e};
                QStringList sql;
                list([&] {
                    parts << expression();
                    sql << (m_server ? inItem(e, parts.last()) : parts.last().sql);
                });
                expectOperator(u")");
                e = typed(made(u'(' + left + u' ' + no + QStringLiteral("IN (") + sql.join(QStringLiteral(", ")) +
                                   QStringLiteral("))"),
                               parts, cost::list, 2),
                          ValueType::Truth);
            } else if (accept(u"between")) {
                const QString left = m_server ? inLeft(e) : e.bareColumn ? e.sql : caseless(e);
                const Expr low = concatenation();
                expect(u"and");
                const Expr high = concatenation();
                const QString lowSql = m_server ? inItem(e, low) : low.sql;
                const QString highSql = m_server ? inItem(e, high) : high.sql;
                e = typed(made(u'(' + left + u' ' + no + QStringLiteral("BETWEEN ") + lowSql + QStringLiteral(" AND ") +
                                   highSql + u')',
                               {e, low, high}, cost::call, 2),
                          ValueType::Truth);
            } else {
                return e;
            }
        }
    }

    // The left side of IN or BETWEEN on the server, and each value it is compared with: a text
    // column and the literals beside it as they are, other texts caseless, numbers and dates
    // as they are.
    static QString inLeft(const Expr& left)
    {
        if (left.type != ValueType::Text)
            return asValue(left);
        return left.bareColumn ? left.sql : caselessText(left);
    }
    static QString inItem(const Expr& left, const Expr& item)
    {
        if (left.type != ValueType::Text) {
            if (left.type == ValueType::Date)
                return asValue(item);
            if (item.literal)
                return item.type == ValueType::Text ? textLiteralAsNumber(item) : asValue(item);
            return asNumber(item);
        }
        return item.literal && item.type == ValueType::Text ? item.sql : caselessText(item);
    }

    Expr concatenation()
    {
        Expr e = additive();
        while (acceptOperator(u"&")) {
            const Expr right = additive();
            if (m_server)
                e = typed(call(QStringLiteral("jet_concat"), {typed(withSql(e, asText(e)), ValueType::Text),
                                                              typed(withSql(right, asText(right)), ValueType::Text)}),
                          ValueType::Text);
            else
                e = call(QStringLiteral("jet_concat"), {e, right});
        }
        return e;
    }
    static Expr withSql(Expr e, const QString& sql)
    {
        e.sql = sql;
        return e;
    }

    // a + b on the server: numbers add, texts (and dates, which SQLite holds as texts) join,
    // a number and a text add when the text reads as a number and join otherwise (then as a
    // text: the server gives every expression one type); null with anything is null.
    Expr serverAdd(const Expr& a, const Expr& b) const
    {
        if (a.type == ValueType::Null || b.type == ValueType::Null) {
            const bool text = isTextual(a.type) || isTextual(b.type);
            return typed(made(text ? QStringLiteral("CAST(NULL AS text)") : QStringLiteral("NULL"), {a, b}, cost::call),
                         ValueType::Null);
        }
        if (isNumber(a.type) && isNumber(b.type)) {
            const bool real = a.type == ValueType::Real || b.type == ValueType::Real;
            return typed(made(u'(' + asValue(a) + QStringLiteral(" + ") + asValue(b) + u')', {a, b}, cost::operation),
                         real ? ValueType::Real : ValueType::Integer);
        }
        if (isTextual(a.type) && isTextual(b.type))
            return typed(made(u'(' + asText(a) + QStringLiteral(" || ") + asText(b) + u')', {a, b}, cost::operation),
                         ValueType::Text);
        if ((isNumber(a.type) && isTextual(b.type)) || (isTextual(a.type) && isNumber(b.type))) {
            auto side = [](const Expr& e) {
                return isNumber(e.type) ? cast(asValue(e), "double precision") : asText(e);
            };
            return typed(
                made(QStringLiteral("jet_add(") + side(a) + QStringLiteral(", ") + side(b) + u')', {a, b}, cost::call),
                ValueType::Text);
        }
        return made(u'(' + a.sql + QStringLiteral(" + ") + b.sql + u')', {a, b}, cost::operation);
    }
    static ValueType arithmeticType(const QList<Expr>& terms)
    {
        for (const Expr& t : terms)
            if (t.type != ValueType::Integer && t.type != ValueType::Truth)
                return ValueType::Real;
        return ValueType::Integer;
    }

    Expr additive()
    {
        Expr e = multiplicative();
        while (true) {
            if (acceptOperator(u"+")) {
                const Expr right = multiplicative();
                if (m_server)
                    e = serverAdd(e, right);
                else
                    e = call(QStringLiteral("jet_add"), {e, right}); // joins texts, adds numbers
            } else if (peek().isOperator(u"-")) {
                QList<Expr> terms{e};
                while (acceptOperator(u"-"))
                    terms << multiplicative();
                if (m_server) {
                    const ValueType type = arithmeticType(terms);
                    for (Expr& term : terms)
                        term.sql = asNumber(term);
                    e = typed(chain(terms, QStringLiteral("-")), type);
                } else {
                    e = chain(terms, QStringLiteral("-"));
                }
            } else {
                return e;
            }
        }
    }

    Expr multiplicative()
    {
        QList<Expr> terms{unary()};
        QString sql = m_server ? asNumber(terms.first()) : terms.first().sql;
        int divisions = 0;
        while (true) {
            if (acceptOperator(u"*")) {
                terms << unary();
                sql += QStringLiteral(" * ") + (m_server ? asNumber(terms.last()) : terms.last().sql);
            } else if (acceptOperator(u"/")) {
                // Jet divides as floating point: 7 / 2 is 3.5; SQLite gives null for a division by
                // zero, which the server is told to do too.
                terms << unary();
                if (m_server)
                    sql += QStringLiteral(" / NULLIF(") + cast(asNumber(terms.last()), "double precision") +
                           QStringLiteral(", 0)");
                else
                    sql += QStringLiteral(" * 1.0 / ") + terms.last().sql;
                ++divisions;
            } else {
                break;
            }
        }
        if (terms.size() == 1)
            return terms.first();
        Expr e = made(u'(' + sql + u')', terms, cost::operation, int(terms.size()) + divisions);
        e.type = divisions > 0 ? ValueType::Real : arithmeticType(terms);
        return e;
    }

    Expr unary()
    {
        if (acceptOperator(u"-")) {
            const Nested nested(*this);
            const Expr e = unary();
            Expr negative = made(QStringLiteral("(- ") + (m_server ? asNumber(e) : e.sql) + u')', {e}, cost::sign);
            negative.columnNumber = e.columnNumber; // SQLite reads -1 as a column's position too
            negative.type = e.type == ValueType::Integer || e.type == ValueType::Truth ? ValueType::Integer
                            : e.type == ValueType::Null                                ? ValueType::Null
                                                                                       : ValueType::Real;
            negative.literal = e.literal;
            return negative;
        }
        if (acceptOperator(u"+")) {
            const Nested nested(*this);
            return unary();
        }
        return primary();
    }

    Expr primary()
    {
        const JetToken& t = peek();
        switch (t.type) {
        case JetToken::Type::Number: {
            static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
            const bool isWhole = whole.match(t.text).hasMatch();
            Expr number{take().text, false, false, isWhole};
            number.type = isWhole ? ValueType::Integer : ValueType::Real;
            number.literal = true;
            // The server would read 1.5 as an exact decimal; SQLite holds it as a double.
            if (m_server && !isWhole)
                number.sql = cast(number.sql, "double precision");
            return number;
        }
        case JetToken::Type::Text: {
            Expr text{quoted(take().text)};
            text.type = ValueType::Text;
            text.literal = true;
            return text;
        }
        case JetToken::Type::Date: {
            const QString value = dateLiteral(t.text);
            if (value.isEmpty())
                fail(QStringLiteral("日期“#%1#”无效").arg(t.text));
            take();
            Expr date{m_server ? cast(quoted(value), "timestamp") : quoted(value)};
            date.type = ValueType::Date;
            date.literal = true;
            return date;
        }
        case JetToken::Type::Operator:
            if (acceptOperator(u"(")) {
                Expr e = expression();
                expectOperator(u")");
                e.bareColumn = false;
                return e;
            }
            fail(QStringLiteral("应为表达式"));
        case JetToken::Type::End: fail(QStringLiteral("应为表达式"));
        case JetToken::Type::Name: break;
        }
        // true and false are written as the numbers SQLite stores for them.
        auto literal = [](const QString& sql, ValueType type, bool columnNumber) {
            Expr e{sql, false, false, columnNumber};
            e.type = type;
            e.literal = true;
            return e;
        };
        if (accept(u"true"))
            return literal(QStringLiteral("1"), ValueType::Integer, true);
        if (accept(u"false"))
            return literal(QStringLiteral("0"), ValueType::Integer, true);
        if (accept(u"null"))
            return literal(QStringLiteral("NULL"), ValueType::Null, false);
        if (!t.bracketed && peek(1).isOperator(u"("))
            return function();
        const QString first = name(QStringLiteral("表达式"));
        if (!acceptOperator(u"."))
            return typed({nameOf(first), true}, columnType(first));
        const QString column = name(QStringLiteral("列名"));
        return typed({nameOf(first) + u'.' + nameOf(column), true}, columnType(column));
    }

    QList<Expr> arguments(const JetToken& function, int count)
    {
        QList<Expr> args;
        if (!peek().isOperator(u")"))
            list([&] { args << expression(); });
        expectOperator(u")");
        if (args.size() != count)
            failAt(function, QStringLiteral("函数 %1 需要 %2 个参数").arg(function.text).arg(count));
        return args;
    }

    // The Jet functions on the server: inline where the types make it plain, otherwise the
    // functions the server's schema creates (Schema::createStatements(SqlDialect::Postgres)).
    Expr serverFunction(const JetToken& nameToken, const QString& fn)
    {
        if (fn == u"iif") {
            const QList<Expr> a = arguments(nameToken, 3);
            Expr yes = a[1];
            Expr no = a[2];
            ValueType type = yes.type == ValueType::Null ? no.type : yes.type;
            if (yes.type != no.type && yes.type != ValueType::Null && no.type != ValueType::Null) {
                if (isNumber(yes.type) && isNumber(no.type)) {
                    type = arithmeticType({yes, no});
                } else {
                    type = ValueType::Text; // a choice between a text and anything else is a text
                    yes.sql = asText(yes);
                    no.sql = asText(no);
                }
            }
            if (type == ValueType::Truth)
                type = ValueType::Integer;
            return typed(made(QStringLiteral("CASE WHEN ") + asCondition(a[0]) + QStringLiteral(" THEN ") +
                                  asValue(yes) + QStringLiteral(" ELSE ") + asValue(no) + QStringLiteral(" END"),
                              a, cost::call),
                         type);
        }
        if (fn == u"isnull") {
            const Expr a = arguments(nameToken, 1).first();
            return typed(made(u'(' + a.sql + QStringLiteral(" IS NULL)"), {a}, cost::operation), ValueType::Truth);
        }
        if (fn == u"cstr") {
            const Expr a = arguments(nameToken, 1).first();
            const QString sql = a.type == ValueType::Null   ? QStringLiteral("CAST(NULL AS text)")
                                : a.type == ValueType::Text ? u'(' + a.sql + u')'
                                                            : asText(a);
            return typed(made(sql, {a}, cost::call), ValueType::Text);
        }
        if (fn == u"cint") {
            const Expr a = arguments(nameToken, 1).first();
            QString sql;
            switch (a.type) {
            case ValueType::Integer: sql = u'(' + a.sql + u')'; break;
            case ValueType::Truth: sql = cast(a.sql, "integer"); break;
            case ValueType::Real: sql = QStringLiteral("jet_cint(") + cast(a.sql, "double precision") + u')'; break;
            case ValueType::Date:
            case ValueType::Null: sql = QStringLiteral("CAST(NULL AS bigint)"); break;
            default: sql = QStringLiteral("jet_cint(") + cast(a.sql, "text") + u')'; break;
            }
            return typed(made(sql, {a}, cost::call), ValueType::Integer);
        }
        static const QStringList dateParts = {QStringLiteral("year"), QStringLiteral("month"), QStringLiteral("day")};
        if (dateParts.contains(fn)) {
            const Expr a = arguments(nameToken, 1).first();
            QString date;
            switch (a.type) {
            case ValueType::Date: date = a.sql; break;
            case ValueType::Integer:
            case ValueType::Real:
            case ValueType::Truth:
                date = QStringLiteral("jet_date(") + cast(asValue(a), "double precision") + u')';
                break;
            case ValueType::Null: date = QStringLiteral("CAST(NULL AS date)"); break;
            default: date = QStringLiteral("jet_date(") + cast(a.sql, "text") + u')'; break;
            }
            return typed(made(cast(QStringLiteral("EXTRACT(") + fn.toUpper() + QStringLiteral(" FROM ") + date + u')',
                                   "integer"),
                              {a}, cost::call),
                         ValueType::Integer);
        }
        static const QStringList aggregates = {QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("count"),
                                               QStringLiteral("sum"), QStringLiteral("avg")};
        if (aggregates.contains(fn)) {
            if (fn == u"count" && peek().isOperator(u"*") && peek(1).isOperator(u")")) {
                m_pos += 2;
                Expr count{QStringLiteral("count(*)"), false, true};
                count.type = ValueType::Integer;
                return count;
            }
            const Expr a = arguments(nameToken, 1).first();
            if (a.aggregate)
                failAt(nameToken, QStringLiteral("聚合函数不能嵌套"));
            Expr e = call(fn, {withSql(a, fn == u"sum" || fn == u"avg" ? asNumber(a) : asValue(a))});
            // The server sums whole numbers as decimals and averages them as decimals; SQLite
            // gives a whole number and a double.
            if (fn == u"count") {
                e.type = ValueType::Integer;
            } else if (fn == u"avg") {
                e.sql = cast(e.sql, "double precision");
                e.type = ValueType::Real;
            } else if (fn == u"sum") {
                e.type = arithmeticType({a});
                e.sql = cast(e.sql, e.type == ValueType::Integer ? "bigint" : "double precision");
            } else {
                e.type = a.type == ValueType::Truth ? ValueType::Integer : a.type;
            }
            e.aggregate = true;
            return e;
        }
        failAt(nameToken, QStringLiteral("未知的函数 %1").arg(nameToken.text));
    }

    Expr function()
    {
        const JetToken& nameToken = take();
        const QString fn = nameToken.text.toLower();
        take(); // "("
        if (m_server)
            return serverFunction(nameToken, fn);
        if (fn == u"iif") {
            const QList<Expr> a = arguments(nameToken, 3);
            return made(QStringLiteral("CASE WHEN ") + a[0].sql + QStringLiteral(" THEN ") + a[1].sql +
                            QStringLiteral(" ELSE ") + a[2].sql + QStringLiteral(" END"),
                        a, cost::call);
        }
        if (fn == u"isnull") {
            const Expr a = arguments(nameToken, 1).first();
            return made(u'(' + a.sql + QStringLiteral(" IS NULL)"), {a}, cost::operation);
        }
        static const QStringList scalars = {QStringLiteral("cstr"), QStringLiteral("cint"), QStringLiteral("year"),
                                            QStringLiteral("month"), QStringLiteral("day")};
        if (scalars.contains(fn))
            return call(QStringLiteral("jet_") + fn, arguments(nameToken, 1));
        static const QStringList aggregates = {QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("count"),
                                               QStringLiteral("sum"), QStringLiteral("avg")};
        if (aggregates.contains(fn)) {
            if (fn == u"count" && peek().isOperator(u"*") && peek(1).isOperator(u")")) {
                m_pos += 2;
                return {QStringLiteral("count(*)"), false, true};
            }
            const Expr a = arguments(nameToken, 1).first();
            if (a.aggregate)
                failAt(nameToken, QStringLiteral("聚合函数不能嵌套"));
            Expr e = call(fn, {a});
            e.aggregate = true;
            return e;
        }
        failAt(nameToken, QStringLiteral("未知的函数 %1").arg(nameToken.text));
    }

    const QString& m_statement;
    QList<JetToken> m_tokens;
    bool m_dateRanges = true;
    bool m_server = false; // writing PostgreSQL
    TableColumns m_columnsOf;
    QList<TableColumn> m_columns; // the statement's table's, on the server
    QString m_table;              // the statement's table once read, for the date columns
    int m_pos = 0;
    int m_depth = 0; // expressions being parsed inside one another
};

} // namespace

JetStatement translateJet(const QString& jetSql, JetDateTests dateTests)
{
    return Parser(jetSql, SqlDialect::Sqlite, {}, dateTests).statement();
}

JetStatement translateJet(const QString& jetSql, SqlDialect dialect, const TableColumns& columnsOf,
                          JetDateTests dateTests)
{
    return Parser(jetSql, dialect, columnsOf, dateTests).statement();
}
