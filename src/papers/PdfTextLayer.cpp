/*
 * Rewrites the bfrange sections of a PDF's text layer, which map glyphs to characters. The font is
 * asked which radicals, in the Unicode ranges 2E80–2FDF, it draws with the same glyph as a unified
 * ideograph in 4E00–9FFF. Any single-glyph mapping to such a radical is then changed to name the
 * ideograph. withIdeographsInTextLayer keeps the radical-to-ideograph map per font key and passes
 * each line of each section through fixLine. Every replacement swaps four hex digits for four, so
 * positions in the PDF do not move.
 */
#include "papers/PdfTextLayer.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>

namespace Papers {

namespace {

constexpr char16_t kFirstRadical = 0x2E80;
constexpr char16_t kLastRadical = 0x2FDF;
constexpr char16_t kFirstIdeograph = 0x4E00;
constexpr char16_t kLastIdeograph = 0x9FFF;

// For every radical that the font draws with the glyph of a unified ideograph: that ideograph.
QHash<char16_t, char16_t> radicalIdeographs(const QFont& font)
{
    // An invalid raw font gives an empty map, and withIdeographsInTextLayer then returns the PDF
    // unchanged.
    const QRawFont raw = QRawFont::fromFont(font);
    QHash<char16_t, char16_t> result;
    if (!raw.isValid())
        return result;
    QString ideographs;
    for (char16_t c = kFirstIdeograph; c <= kLastIdeograph; ++c)
        ideographs += QChar(c);
    const QList<quint32> ideographGlyphs = raw.glyphIndexesForString(ideographs);
    QHash<quint32, char16_t> byGlyph;
    for (int i = 0; i < ideographGlyphs.size(); ++i)
        if (ideographGlyphs[i] != 0 && !byGlyph.contains(ideographGlyphs[i]))
            byGlyph.insert(ideographGlyphs[i], char16_t(kFirstIdeograph + i));

    QString radicals;
    for (char16_t c = kFirstRadical; c <= kLastRadical; ++c)
        radicals += QChar(c);
    const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
    for (int i = 0; i < radicalGlyphs.size(); ++i) {
        const auto found = byGlyph.constFind(radicalGlyphs[i]);
        if (radicalGlyphs[i] != 0 && found != byGlyph.constEnd())
            result.insert(char16_t(kFirstRadical + i), *found);
    }
    return result;
}

QByteArray hex4(char16_t c)
{
    // Upper-case hex padded to four digits; example: 0x2F00 gives "2F00", so a replacement always
    // has the length of what it replaces.
    return QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
}

// One line of a bfrange section: "<from> <to> <code>" or "<from> <to> [<code> …]". A range of
// more than one glyph onto consecutive code points is left as it is.
QByteArray fixLine(const QByteArray& line, const QHash<char16_t, char16_t>& ideographs)
{
    // Only four-digit codes are matched; any other line, such as one with wider codes, is returned
    // unchanged.
    static const QRegularExpression entry(QStringLiteral(R"(^<([0-9A-Fa-f]{4})> <([0-9A-Fa-f]{4})> (.*)$)"));
    const QRegularExpressionMatch match = entry.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return line;
    const QString targets = match.captured(3);
    // A range of several glyphs onto one start code implies consecutive code points, so changing
    // its start would move the whole range; only single-glyph ranges and array forms are
    // rewritten.
    if (!targets.startsWith(u'[') && match.captured(1).compare(match.captured(2), Qt::CaseInsensitive) != 0)
        return line;
    QByteArray fixed = line;
    static const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    const qsizetype targetsStart = match.capturedStart(3);
    for (const QRegularExpressionMatch& target : code.globalMatch(targets)) {
        const auto ideograph = ideographs.constFind(char16_t(target.captured(1).toUInt(nullptr, 16)));
        if (ideograph != ideographs.constEnd())
            fixed.replace(targetsStart + target.capturedStart(1), 4, hex4(*ideograph));
    }
    return fixed;
}

} // namespace

QByteArray withIdeographsInTextLayer(const QByteArray& pdf, const QFont& font)
{
    static const QByteArray begin = "beginbfrange\n";
    static const QByteArray end = "endbfrange";
    // Without any bfrange section the map is not built and the PDF comes back as it was.
    if (!pdf.contains(begin))
        return pdf;
    // Looked up once per font: the font does not change while the program runs.
    static QHash<QString, QHash<char16_t, char16_t>> known;
    const QString key = font.key();
    if (!known.contains(key))
        known.insert(key, radicalIdeographs(font));
    const QHash<char16_t, char16_t> ideographs = known.value(key);
    if (ideographs.isEmpty())
        return pdf;
    QByteArray result = pdf;
    qsizetype at = 0;
    while ((at = result.indexOf(begin, at)) >= 0) {
        at += begin.size();
        // An unterminated section stops the scan; the lines already rewritten are kept.
        const qsizetype sectionEnd = result.indexOf(end, at);
        if (sectionEnd < 0)
            break;
        while (at < sectionEnd) {
            qsizetype lineEnd = result.indexOf('\n', at);
            // The section's last line may end at endbfrange rather than at a newline.
            if (lineEnd < 0 || lineEnd > sectionEnd)
                lineEnd = sectionEnd;
            const QByteArray line = result.mid(at, lineEnd - at);
            const QByteArray fixed = fixLine(line, ideographs);
            if (fixed != line)
                result.replace(at, line.size(), fixed);
            at = lineEnd + 1;
        }
    }
    return result;
}

} // namespace Papers
