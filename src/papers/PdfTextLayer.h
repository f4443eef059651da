#pragma once

#include <QByteArray>

class QFont;

namespace Papers {

// Qt maps each embedded glyph back to the lowest code point the font draws with it. CJK fonts
// draw a radical (U+2E80–U+2FDF) and its ideograph with one glyph, so that 入, 日, 金 or 车
// come back from the PDF's text layer as the radicals ⼊, ⽇, ⾦, ⻋: copied or searched text
// is wrong although the page looks right. This puts the ideograph that the font draws with the
// same glyph in place of each radical in the file's ToUnicode maps. Code points keep their
// four hex digits, so no offset in the file moves. Anything it does not recognise is left.
QByteArray withIdeographsInTextLayer(const QByteArray& pdf, const QFont& font);

} // namespace Papers
