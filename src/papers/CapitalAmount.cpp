#include "papers/CapitalAmount.h"

namespace Papers {

namespace {

const QChar kDigits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};

// A number below 10 000 with 仟佰拾; zeros between figures read as one 零, trailing zeros
// not at all.
QString belowTenThousand(int value)
{
    static const QChar places[] = {u'仟', u'佰', u'拾'};
    QString text;
    bool zeroPending = false;
    int divisor = 1000;
    for (int place = 0; place < 4; ++place, divisor /= 10) {
        const int digit = value / divisor % 10;
        if (digit == 0) {
            zeroPending = !text.isEmpty();
            continue;
        }
        if (zeroPending)
            text += kDigits[0];
        zeroPending = false;
        text += kDigits[digit];
        if (place < 3)
            text += places[place];
    }
    return text;
}

// A whole number above zero: the part above 亿 (or 万) written the same way, its section
// word, then the rest, with 零 when the rest does not reach the highest place below it.
QString wholeNumber(quint64 value)
{
    static const struct {
        quint64 size;
        QChar word;
    } sections[] = {{100000000ULL, u'亿'}, {10000ULL, u'万'}};
    for (const auto& section : sections) {
        if (value < section.size)
            continue;
        const quint64 high = value / section.size;
        const quint64 rest = value % section.size;
        QString text = wholeNumber(high) + section.word;
        if (rest == 0)
            return text;
        if (rest < section.size / 10)
            text += kDigits[0];
        return text + wholeNumber(rest);
    }
    return belowTenThousand(int(value));
}

} // namespace

QString capitalAmount(qint64 cents)
{
    // The magnitude in unsigned arithmetic, so that the most negative amount has one too.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    const quint64 yuan = magnitude / 100;
    const int jiao = int(magnitude / 10 % 10);
    const int fen = int(magnitude % 10);

    QString text = cents < 0 ? QStringLiteral("负") : QString();
    if (magnitude == 0)
        return QStringLiteral("零元整");
    if (yuan > 0)
        text += wholeNumber(yuan) + u'元';
    if (jiao > 0)
        text += kDigits[jiao] + QStringLiteral("角");
    else if (yuan > 0 && fen > 0)
        text += kDigits[0]; // 角 skipped between 元 and 分
    if (fen > 0)
        text += kDigits[fen] + QStringLiteral("分");
    else
        text += u'整';
    return text;
}

} // namespace Papers
