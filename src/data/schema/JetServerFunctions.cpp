// The Jet functions on the server, doing what the C functions of JetFunctions.cpp do on SQLite
// for the calls the translator writes (it converts the arguments to the types below).

#include "data/schema/Schema.h"

namespace Schema {

QStringList serverFunctionStatements()
{
    return {
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),

        // The number a text reads as (blanks around it ignored), null when it reads as none.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_number(t text) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN s ~ '^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]{1,5})?$'
             AND abs(CAST(s AS numeric)) < 1e308 THEN CAST(s AS double precision) END
FROM (SELECT regexp_replace(t, '^\s+|\s+$', '', 'g') AS s) AS trimmed
$$)"),

        // A double as text: a whole number below 1e15 without a fraction, others in the shortest
        // form that reads back as the same double, with a capital E.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_cstr(x double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN x = trunc(x) AND abs(x) < 1e15 THEN CAST(CAST(x AS bigint) AS text)
            ELSE upper(CAST(x AS text)) END
$$)"),

        // Rounds half to even (round() of a double does), null beyond the whole numbers.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_cint(x double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN abs(round(x)) < 9.2e18 THEN CAST(round(x) AS bigint) END
$$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_cint(t text) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN s ~ '^[+-]?[0-9]{1,19}$' AND abs(CAST(s AS numeric)) <= 9223372036854775807
            THEN CAST(s AS bigint) ELSE jet_cint(jet_number(s)) END
FROM (SELECT regexp_replace(t, '^\s+|\s+$', '', 'g') AS s) AS trimmed
$$)"),

        // The date of a date text "yyyy-M-d ..." or "yyyy/M/d ...", null for another text or a
        // date that does not exist.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_date(t text) RETURNS date
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    m text[] := regexp_match(t, '^\s*([0-9]{4})([-/])([0-9]{1,2})\2([0-9]{1,2})(?![0-9])');
    y integer;
    mo integer;
    d integer;
BEGIN
    IF m IS NULL THEN
        RETURN NULL;
    END IF;
    y := CAST(m[1] AS integer);
    mo := CAST(m[3] AS integer);
    d := CAST(m[4] AS integer);
    IF y < 1 OR mo < 1 OR mo > 12 OR d < 1
       OR d > EXTRACT(DAY FROM make_date(y, mo, 1) + interval '1 month' - interval '1 day') THEN
        RETURN NULL;
    END IF;
    RETURN make_date(y, mo, d);
END
$$)"),
        // The date of a Jet date serial number (days since 1899-12-30).
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_date(serial double precision) RETURNS date
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN abs(serial) < 3e6 THEN DATE '1899-12-30' + CAST(floor(serial) AS integer) END
$$)"),

        // a + b of a number and a text: the sum when the text reads as a number, else both joined.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_add(a double precision, b text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN jet_number(b) IS NULL THEN jet_cstr(a) || b ELSE jet_cstr(a + jet_number(b)) END
$$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_add(a text, b double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN jet_number(a) IS NULL THEN a || jet_cstr(b) ELSE jet_cstr(jet_number(a) + b) END
$$)"),

        // a & b: always joins; a null side counts as empty, two nulls stay null.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_concat(a text, b text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL ELSE coalesce(a, '') || coalesce(b, '') END
$$)"),

        // A like pattern as a regular expression over the whole text: "%" any run, "_" one
        // character, "[abc]" "[a-z]" "[!abc]" one character of (not of) a class, "[%]" a literal
        // "%"; a "[" without its "]" stands for itself and "[]" for nothing. Every other
        // character stands for itself (written as its code, so nothing in it is special).
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_like_regex(p text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    c text[] := regexp_split_to_array(p, '');
    n integer := coalesce(array_length(c, 1), 0);
    i integer := 1;
    j integer;
    close integer;
    first integer;
    negated boolean;
    ranges text;
    r text := '';
BEGIN
    IF p = '' THEN
        n := 0;
    END IF;
    WHILE i <= n LOOP
        IF c[i] = '%' THEN
            r := r || '.*';
        ELSIF c[i] = '_' THEN
            r := r || '.';
        ELSE
            close := 0;
            IF c[i] = '[' THEN
                FOR k IN i + 1 .. n LOOP
                    IF c[k] = ']' THEN
                        close := k;
                        EXIT;
                    END IF;
                END LOOP;
            END IF;
            IF close = 0 THEN
                r := r || '\U' || lpad(to_hex(ascii(c[i])), 8, '0');
            ELSIF close > i + 1 THEN
                first := i + 1;
                negated := close - first > 1 AND c[first] = '!';
                IF negated THEN
                    first := first + 1;
                END IF;
                ranges := '';
                j := first;
                WHILE j < close LOOP
                    IF j + 2 < close AND c[j + 1] = '-' THEN
                        IF ascii(c[j]) <= ascii(c[j + 2]) THEN
                            ranges := ranges || '\U' || lpad(to_hex(ascii(c[j])), 8, '0') || '-\U'
                                      || lpad(to_hex(ascii(c[j + 2])), 8, '0');
                        END IF;
                        j := j + 3;
                    ELSE
                        ranges := ranges || '\U' || lpad(to_hex(ascii(c[j])), 8, '0');
                        j := j + 1;
                    END IF;
                END LOOP;
                IF ranges = '' THEN
                    r := r || CASE WHEN negated THEN '.' ELSE '(?!.).' END;
                ELSE
                    r := r || '[' || CASE WHEN negated THEN '^' ELSE '' END || ranges || ']';
                END IF;
                i := close;
            ELSE
                i := close;
            END IF;
        END IF;
        i := i + 1;
    END LOOP;
    RETURN '^(?:' || r || ')$';
END
$$)"),
        // SQLite's functions of a date that the program's own statements use, for the server's
        // dates: the Julian day number (days as a double) and a cut of the stored text.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION julianday(t timestamp without time zone) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CAST(EXTRACT(EPOCH FROM t) AS double precision) / 86400 + 2440587.5
$$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION substr(t timestamp without time zone, start integer, count integer)
RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT substr(to_char(t, 'YYYY-MM-DD HH24:MI:SS'), start, count)
$$)"),

        // Jet's like: letter case ignored in every script, as SQLite's jet_like does.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_like(v text, p text) RETURNS boolean
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT lower(v COLLATE "und-x-icu") COLLATE "C" ~ (jet_like_regex(lower(p COLLATE "und-x-icu")) COLLATE "C")
$$)"),
    };
}

} // namespace Schema
