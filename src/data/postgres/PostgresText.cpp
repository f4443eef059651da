/*
 * Turns SQL with ?N parameters into PostgreSQL's $N form and finds a statement's first keyword.
 * postgresText copies the UTF-8 text piece by piece. Quoted texts, quoted names, dollar-quoted
 * bodies and comments are copied whole, so a "?1" inside them stays as it is. It records the
 * highest parameter number seen. firstKeyword skips comments, spaces and opening parentheses, and
 * controlsTransaction compares that keyword with the words that begin or end a transaction or
 * savepoint.
 */
#include "data/postgres/PostgresText.h"

namespace {

bool isIdentifierChar(char c)
{
    // Bytes from 0x80 up count, so UTF-8 letters stay inside a name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The end of the quoted part opened at `from` by `quote` (the doubled quote stands for itself;
// a backslash escapes in an E'...' text).
qsizetype endOfQuoted(const QByteArray& s, qsizetype from, char quote, bool backslashes)
{
    qsizetype i = from + 1;
    while (i < s.size()) {
        // The backslash skips the byte after it, so in E'a\'b' the escaped quote does not close
        // the text.
        if (backslashes && s[i] == '\\') {
            i += 2;
            continue;
        }
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote runs to the end of the text.
    return s.size();
}

// The end of a dollar-quoted text ($$...$$ or $tag$...$tag$) opened at `from`, or -1 when the
// dollar opens none (a parameter $1 or a name's part).
qsizetype endOfDollarQuoted(const QByteArray& s, qsizetype from)
{
    qsizetype i = from + 1;
    // "$1" is a parameter, not a quote.
    if (i < s.size() && isDigit(s[i]))
        return -1;
    while (i < s.size() && isIdentifierChar(s[i]))
        ++i;
    if (i >= s.size() || s[i] != '$')
        return -1;
    // The tag holds both dollars, e.g. "$fn$", and the close is searched after the opening; with
    // no close, the quoted part runs to the end.
    const QByteArray tag = s.mid(from, i - from + 1);
    const qsizetype close = s.indexOf(tag, i + 1);
    return close < 0 ? s.size() : close + tag.size();
}

// The end of a comment starting at `from` ("--" to the line's end, "/* */" nested), or -1.
qsizetype endOfComment(const QByteArray& s, qsizetype from)
{
    if (s.mid(from, 2) == "--") {
        const qsizetype end = s.indexOf('\n', from);
        return end < 0 ? s.size() : end + 1;
    }
    if (s.mid(from, 2) != "/*")
        return -1;
    int depth = 0;
    qsizetype i = from;
    while (i + 1 < s.size()) {
        if (s[i] == '/' && s[i + 1] == '*') {
            ++depth;
            i += 2;
        } else if (s[i] == '*' && s[i + 1] == '/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

} // namespace

PostgresText postgresText(const QString& sql)
{
    const QByteArray s = sql.toUtf8();
    PostgresText result;
    result.text.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const char c = s[i];
        qsizetype end = -1;
        if (c == '\'') {
            // The E must stand alone: in "SELECT E'\n'" backslashes escape, but not after a name
            // ending in E, such as "namE'".
            const bool escapes =
                i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && (i == 1 || !isIdentifierChar(s[i - 2]));
            end = endOfQuoted(s, i, '\'', escapes);
        } else if (c == '"') {
            end = endOfQuoted(s, i, '"', false);
        } else if (c == '$' && (i == 0 || !isIdentifierChar(s[i - 1]))) {
            end = endOfDollarQuoted(s, i);
        } else if (c == '-' || c == '/') {
            end = endOfComment(s, i);
        } else if (c == '?' && i + 1 < s.size() && isDigit(s[i + 1])) {
            qsizetype digitsEnd = i + 1;
            while (digitsEnd < s.size() && isDigit(s[digitsEnd]))
                ++digitsEnd;
            const QByteArray number = s.mid(i + 1, digitsEnd - i - 1);
            // The count is the highest number, not how many: "?1 ?3" gives 3. A "?" without digits
            // is copied as it is.
            result.parameters = std::max(result.parameters, number.toInt());
            result.text += '$' + number;
            i = digitsEnd;
            continue;
        } else if (isIdentifierChar(c)) {
            // A name or number taken whole.
            end = i + 1;
            while (end < s.size() && isIdentifierChar(s[end]))
                ++end;
        }
        // Any other byte is copied alone.
        if (end < 0)
            end = i + 1;
        result.text += s.mid(i, end - i);
        i = end;
    }
    return result;
}

QByteArray firstKeyword(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype comment = endOfComment(text, i);
        if (comment >= 0)
            i = comment;
        else if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' || text[i] == '(')
            ++i;
        else
            break;
    }
    qsizetype end = i;
    while (end < text.size() && isIdentifierChar(text[end]))
        ++end;
    // Upper-cased, so controlsTransaction matches any spelling of the word.
    return text.mid(i, end - i).toUpper();
}

bool controlsTransaction(const QByteArray& keyword)
{
    // Only exact words match; the keyword holds name characters only, so "BEGIN;" arrives as
    // "BEGIN".
    static const QByteArray words[] = {"BEGIN", "START", "COMMIT", "END", "ROLLBACK", "ABORT", "SAVEPOINT", "RELEASE"};
    for (const QByteArray& word : words)
        if (keyword == word)
            return true;
    return false;
}
