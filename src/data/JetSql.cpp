#include "data/JetSql.h"

#include "data/JetTokenizer.h"
#include "data/Schema.h"
#include "data/SqlQuote.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <sqlite3.h>

#include <optional>

namespace {

// A translated expression. Every composite is written in parentheses, so a piece can be
// placed anywhere without regard to SQLite's precedence.
struct Expr {
    QString sql;
    bool bareColumn = false;   // a column reference and nothing else
    bool aggregate = false;    // contains max, min, count, sum or avg
    bool columnNumber = false; // a whole number, which SQLite reads as a column's position in ORDER BY
    int height = 1;            // bound on the height of the expression tree SQLite builds
    int nesting = 0;           // bound on the room SQLite's parser needs for the open brackets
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
    Parser(const QString& statement, JetDateTests dateTests)
        : m_statement(statement), m_tokens(tokenizeJet(statement)), m_dateRanges(dateTests == JetDateTests::AsRanges)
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

    void select(JetStatement& r)
    {
        r.kind = JetStatement::Kind::Select;
        const bool distinct = accept(u"distinct");
        bool aggregate = false;
        QStringList items;
        if (acceptOperator(u"*")) {
            items << QStringLiteral("*");
        } else {
            list([&] {
                const Expr e = expression();
                aggregate |= e.aggregate;
                QString item = e.sql;
                if (accept(u"as"))
                    item += QStringLiteral(" AS ") + sqliteName(name(QStringLiteral("列的别名")));
                items << item;
            });
        }
        r.selectList = items.join(QStringLiteral(", "));
        expect(u"from");
        r.table = name(QStringLiteral("表名"));
        m_table = r.table;
        if (peek().isOperator(u","))
            fail(QStringLiteral("只能查询一个表"));
        QString sql = QStringLiteral("SELECT ") + (distinct ? QStringLiteral("DISTINCT ") : QString()) + r.selectList +
                      QStringLiteral(" FROM ") + sqliteName(r.table);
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
                terms << e.sql;
            });
            sql += QStringLiteral(" GROUP BY ") + terms.join(QStringLiteral(", "));
        }
        if (peek().isKeyword(u"having")) {
            if (!grouped)
                fail(QStringLiteral("HAVING 只能用在 GROUP BY 之后"));
            take();
            sql += QStringLiteral(" HAVING ") + expression().sql;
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
                if (accept(u"desc"))
                    term += QStringLiteral(" DESC");
                else
                    accept(u"asc");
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
        QStringList columns;
        if (acceptOperator(u"(")) {
            list([&] { columns << sqliteName(name(QStringLiteral("列名"))); });
            expectOperator(u")");
        }
        expect(u"values");
        expectOperator(u"(");
        QStringList values;
        list([&] { values << nonAggregate(QStringLiteral("插入的值")).sql; });
        expectOperator(u")");
        if (!columns.isEmpty() && columns.size() != values.size())
            fail(QStringLiteral("列的个数（%1）与值的个数（%2）不同").arg(columns.size()).arg(values.size()));
        r.sqlite = QStringLiteral("INSERT INTO ") + sqliteName(r.table) +
                   (columns.isEmpty() ? QString() : QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')') +
                   QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
    }

    void update(JetStatement& r)
    {
        r.kind = JetStatement::Kind::Update;
        r.table = name(QStringLiteral("表名"));
        m_table = r.table;
        expect(u"set");
        QStringList assignments;
        list([&] {
            const QString column = sqliteName(name(QStringLiteral("列名")));
            expectOperator(u"=");
            assignments << column + QStringLiteral(" = ") + nonAggregate(QStringLiteral("赋值")).sql;
        });
        r.sqlite = QStringLiteral("UPDATE ") + sqliteName(r.table) + QStringLiteral(" SET ") +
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
        m_table = r.table;
        r.sqlite = QStringLiteral("DELETE FROM ") + sqliteName(r.table);
        if (accept(u"where")) {
            r.where = condition();
            r.sqlite += QStringLiteral(" WHERE ") + r.where;
        }
    }

    QString condition() { return nonAggregate(QStringLiteral("条件")).sql; }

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

    Expr disjunction()
    {
        QList<Expr> terms{conjunction()};
        while (accept(u"or"))
            terms << conjunction();
        return chain(terms, QStringLiteral("OR"));
    }

    Expr conjunction()
    {
        QList<Expr> terms{negation()};
        while (accept(u"and"))
            terms << negation();
        return chain(terms, QStringLiteral("AND"));
    }

    Expr negation()
    {
        if (!accept(u"not"))
            return comparison();
        const Nested nested(*this);
        const Expr e = negation();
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
        const QString name = sqliteName(column);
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
        return made(u'(' + sql + u')', {}, cost::operation, 2);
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
        return made(u'(' + left.sql + test, {left}, cost::operation, 2);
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
                continue;
            }
            const bool negated = peek().isKeyword(u"not") && (peek(1).isKeyword(u"like") || peek(1).isKeyword(u"in") ||
                                                              peek(1).isKeyword(u"between"));
            if (negated)
                accept(u"not");
            const QString no = negated ? QStringLiteral("NOT ") : QString();
            if (accept(u"like")) {
                const Expr like = call(QStringLiteral("jet_like"), {e, concatenation()});
                e = made(u'(' + no + like.sql + u')', {like}, cost::sign);
            } else if (accept(u"in")) {
                const QString left = e.bareColumn ? e.sql : caseless(e);
                expectOperator(u"(");
                QList<Expr> parts{e};
                QStringList sql;
                list([&] {
                    parts << expression();
                    sql << parts.last().sql;
                });
                expectOperator(u")");
                e = made(u'(' + left + u' ' + no + QStringLiteral("IN (") + sql.join(QStringLiteral(", ")) +
                             QStringLiteral("))"),
                         parts, cost::list, 2);
            } else if (accept(u"between")) {
                const QString left = e.bareColumn ? e.sql : caseless(e);
                const Expr low = concatenation();
                expect(u"and");
                const Expr high = concatenation();
                e = made(u'(' + left + u' ' + no + QStringLiteral("BETWEEN ") + low.sql + QStringLiteral(" AND ") +
                             high.sql + u')',
                         {e, low, high}, cost::call, 2);
            } else {
                return e;
            }
        }
    }

    Expr concatenation()
    {
        Expr e = additive();
        while (acceptOperator(u"&"))
            e = call(QStringLiteral("jet_concat"), {e, additive()});
        return e;
    }

    Expr additive()
    {
        Expr e = multiplicative();
        while (true) {
            if (acceptOperator(u"+")) {
                e = call(QStringLiteral("jet_add"), {e, multiplicative()}); // joins texts, adds numbers
            } else if (peek().isOperator(u"-")) {
                QList<Expr> terms{e};
                while (acceptOperator(u"-"))
                    terms << multiplicative();
                e = chain(terms, QStringLiteral("-"));
            } else {
                return e;
            }
        }
    }

    Expr multiplicative()
    {
        QList<Expr> terms{unary()};
        QString sql = terms.first().sql;
        int divisions = 0;
        while (true) {
            if (acceptOperator(u"*")) {
                terms << unary();
                sql += QStringLiteral(" * ") + terms.last().sql;
            } else if (acceptOperator(u"/")) {
                // Jet divides as floating point: 7 / 2 is 3.5.
                terms << unary();
                sql += QStringLiteral(" * 1.0 / ") + terms.last().sql;
                ++divisions;
            } else {
                break;
            }
        }
        if (terms.size() == 1)
            return terms.first();
        return made(u'(' + sql + u')', terms, cost::operation, int(terms.size()) + divisions);
    }

    Expr unary()
    {
        if (acceptOperator(u"-")) {
            const Nested nested(*this);
            const Expr e = unary();
            Expr negative = made(QStringLiteral("(- ") + e.sql + u')', {e}, cost::sign);
            negative.columnNumber = e.columnNumber; // SQLite reads -1 as a column's position too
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
            return {take().text, false, false, isWhole};
        }
        case JetToken::Type::Text: return {quoted(take().text)};
        case JetToken::Type::Date: {
            const QString value = dateLiteral(t.text);
            if (value.isEmpty())
                fail(QStringLiteral("日期“#%1#”无效").arg(t.text));
            take();
            return {quoted(value)};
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
        if (accept(u"true"))
            return {QStringLiteral("1"), false, false, true};
        if (accept(u"false"))
            return {QStringLiteral("0"), false, false, true};
        if (accept(u"null"))
            return {QStringLiteral("NULL")};
        if (!t.bracketed && peek(1).isOperator(u"("))
            return function();
        const QString first = name(QStringLiteral("表达式"));
        if (!acceptOperator(u"."))
            return {sqliteName(first), true};
        const QString column = name(QStringLiteral("列名"));
        return {sqliteName(first) + u'.' + sqliteName(column), true};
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

    Expr function()
    {
        const JetToken& nameToken = take();
        const QString fn = nameToken.text.toLower();
        take(); // "("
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
    QString m_table; // the statement's table once read, for the date columns
    int m_pos = 0;
    int m_depth = 0; // expressions being parsed inside one another
};

} // namespace

JetStatement translateJet(const QString& jetSql, JetDateTests dateTests)
{
    return Parser(jetSql, dateTests).statement();
}
