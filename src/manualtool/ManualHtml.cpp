/*
 * Turns a Markdown page into a whole HTML document. Qt's QTextDocument reads the GitHub dialect,
 * and Writer walks the frames and blocks it builds, in document order, appending to one string.
 * Writer keeps two pieces of state between blocks: a stack of open lists keyed by indent, and
 * whether a blockquote is open. Any block or frame that cannot belong to them closes them first.
 * Links and pictures go through the References callbacks, and an empty answer stops the walk with
 * a reason in error. toPage then wraps the body in the page head, title and navigation link.
 */
#include "manualtool/ManualHtml.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace ManualHtml {

namespace {

// Qt keeps a hard line break inside a block as QChar::LineSeparator, so it is turned into <br>
// after escaping; the escaping itself leaves these characters alone.
QString escaped(const QString& text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QChar::LineSeparator, QStringLiteral("<br>"));
    out.replace(QChar::Nbsp, QStringLiteral("&nbsp;"));
    return out;
}

class Writer {
public:
    Writer(const References& references) : m_refs(references) {}

    // Returns false at the first block, table or nested frame that fails, with error already set
    // by fail; whatever HTML was appended before that point stays in html.
    bool frame(QTextFrame* frame)
    {
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                // A table or nested frame cannot sit inside an open list item or quote as this
                // writer emits them, so both are closed before it.
                closeLists(-1);
                closeQuote();
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    if (!this->table(table))
                        return false;
                } else if (!this->frame(child)) {
                    return false;
                }
            } else if (!block(it.currentBlock())) {
                return false;
            }
        }
        closeLists(-1);
        closeQuote();
        return true;
    }

    // The body only, without head or page wrapper; toPage adds those.
    QString html;
    // The text of the first heading met, or empty when the page has none.
    QString title;
    QString error;

private:
    // One open <ul>/<ol>; m_lists is a stack with the innermost list last, so closing pops from
    // the end.
    struct OpenList {
        QTextList* list;
        int indent;
    };

    bool block(const QTextBlock& block)
    {
        const QTextBlockFormat format = block.blockFormat();
        // List items are routed before anything else, so a list block is never treated here as a
        // heading, rule, quote or code.
        if (QTextList* list = block.textList())
            return listItem(block, list);
        closeLists(-1);
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            closeQuote();
            html += QStringLiteral("<hr>\n");
            return true;
        }
        // An empty block writes nothing and, since it returns before the quote check, leaves an
        // open blockquote open.
        if (block.text().isEmpty())
            return true;
        // At most one <blockquote> is ever open: levels 2 and deeper reuse it rather than nesting.
        const int quote = format.intProperty(QTextFormat::BlockQuoteLevel);
        if (quote > 0 && !m_inQuote) {
            html += QStringLiteral("<blockquote>\n");
            m_inQuote = true;
        } else if (quote == 0) {
            closeQuote();
        }
        if (const int level = format.headingLevel(); level > 0) {
            const QString tag = QStringLiteral("h%1").arg(level);
            // Only the first heading sets the title; empty headings never reach here because empty
            // blocks returned above.
            if (title.isEmpty())
                title = block.text();
            return wrap(block, tag);
        }
        if (format.hasProperty(QTextFormat::BlockCodeFence) || format.nonBreakableLines()) {
            QString code = block.text();
            code.replace(QChar::LineSeparator, QLatin1Char('\n'));
            // The reader makes each line of a code block a block of its own: they join again.
            const QString end = QStringLiteral("</code></pre>\n");
            // Each line after the first reopens the previous <pre><code>: for lines "a" then "b"
            // the result is "<pre><code>a\nb</code></pre>\n" instead of two blocks.
            if (html.endsWith(end)) {
                html.chop(end.size());
                html += QLatin1Char('\n');
            } else {
                html += QStringLiteral("<pre><code>");
            }
            // Only toHtmlEscaped is used here, not escaped(), because separators were already
            // turned into newlines, which pre keeps.
            html += code.toHtmlEscaped() + end;
            return true;
        }
        return wrap(block, QStringLiteral("p"));
    }

    bool wrap(const QTextBlock& block, const QString& tag)
    {
        html += QLatin1Char('<') + tag + QLatin1Char('>');
        // Headings are bold by their own nature; the reader marks their text bold as well.
        if (!inlines(block, tag.startsWith(QLatin1Char('h'))))
            return false;
        html += QStringLiteral("</") + tag + QStringLiteral(">\n");
        return true;
    }

    // Nesting works by leaving the parent's <li> open while the child list is written inside it.
    // For items A (indent 1), B (indent 2) and C (indent 1): A opens <ul><li>A, B opens <ul><li>B,
    // and C closes B's list with "</li></ul>", then writes "</li>" and "<li>C".
    bool listItem(const QTextBlock& block, QTextList* list)
    {
        closeQuote();
        const int indent = list->format().indent();
        closeLists(indent);
        if (!m_lists.isEmpty() && m_lists.last().indent == indent && m_lists.last().list != list)
            closeLists(indent - 1);
        if (m_lists.isEmpty() || m_lists.last().list != list) {
            // Only decimal numbering gives <ol>; every other style, lettered ones included, is
            // written as <ul>.
            const bool numbered = list->format().style() == QTextListFormat::ListDecimal;
            html += numbered ? QStringLiteral("<ol>\n") : QStringLiteral("<ul>\n");
            m_lists.append({list, indent});
        } else {
            html += QStringLiteral("</li>\n");
        }
        html += QStringLiteral("<li>");
        return inlines(block);
    }

    // Closes the lists nested deeper than `indent` (all of them for -1).
    void closeLists(int indent)
    {
        // Each pop also closes that list's last <li>, which listItem leaves open.
        while (!m_lists.isEmpty() && m_lists.last().indent > indent) {
            const bool numbered = m_lists.last().list->format().style() == QTextListFormat::ListDecimal;
            html += numbered ? QStringLiteral("</li>\n</ol>\n") : QStringLiteral("</li>\n</ul>\n");
            m_lists.removeLast();
        }
    }

    void closeQuote()
    {
        if (m_inQuote)
            html += QStringLiteral("</blockquote>\n");
        m_inQuote = false;
    }

    // Spanned cells are written once, from their top-left position, and carry no colspan or
    // rowspan; the merged layout is not kept.
    bool table(QTextTable* table)
    {
        const int headerRows = table->format().headerRowCount();
        html += QStringLiteral("<table>\n");
        for (int row = 0; row < table->rows(); ++row) {
            html += QStringLiteral("<tr>");
            // The first row is always a header row, even when the format declares no header rows.
            const QString tag = row < std::max(headerRows, 1) ? QStringLiteral("th") : QStringLiteral("td");
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;
                html += QLatin1Char('<') + tag + QLatin1Char('>');
                bool first = true;
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                    // The iterator also stops on child frames inside a cell; their content is
                    // skipped.
                    if (!it.currentBlock().isValid())
                        continue;
                    // Several paragraphs in one cell are joined with <br>, since the cell holds
                    // only inline markup.
                    if (!first)
                        html += QStringLiteral("<br>");
                    first = false;
                    if (!inlines(it.currentBlock(), tag == QStringLiteral("th")))
                        return false;
                }
                html += QStringLiteral("</") + tag + QStringLiteral(">");
            }
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n");
        return true;
    }

    // `boldByNature`: the block is a heading or a header cell, whose bold is not emphasis.
    bool inlines(const QTextBlock& block, bool boldByNature = false)
    {
        // Consecutive fragments with the same target share one <a>, so a link whose text changes
        // style midway stays one element.
        QString openHref;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (href != openHref) {
                if (!openHref.isEmpty())
                    html += QStringLiteral("</a>");
                openHref = href;
                if (!href.isEmpty()) {
                    const QString target = m_refs.link(href);
                    // A link the callback cannot rewrite refuses the whole page, not just the
                    // link.
                    if (target.isEmpty())
                        return fail(QStringLiteral("no page for the link %1").arg(href));
                    html += QStringLiteral("<a href=\"") + target.toHtmlEscaped() + QStringLiteral("\">");
                }
            }
            // An image is a fragment whose char format is an image format; its placeholder
            // character is not written, but a surrounding link stays open around the <img>.
            if (format.isImageFormat()) {
                if (!image(format.toImageFormat()))
                    return false;
                continue;
            }
            QString text = escaped(fragment.text());
            // Wrapping goes from the inside out: bold italic code "x" becomes
            // <strong><em><code>x</code></em></strong>.
            if (format.fontFixedPitch() || format.fontFamilies().toStringList().contains(QStringLiteral("monospace")))
                text = QStringLiteral("<code>") + text + QStringLiteral("</code>");
            if (format.fontItalic())
                text = QStringLiteral("<em>") + text + QStringLiteral("</em>");
            // In a heading or header cell the bold comes from the reader itself, so it is not
            // repeated as <strong>.
            if (format.fontWeight() >= QFont::Bold && !boldByNature)
                text = QStringLiteral("<strong>") + text + QStringLiteral("</strong>");
            html += text;
        }
        if (!openHref.isEmpty())
            html += QStringLiteral("</a>");
        return true;
    }

    bool image(const QTextImageFormat& format)
    {
        // The callback both rewrites and vouches for the picture; its answer is also the key given
        // to pictureSize.
        const QString target = m_refs.picture(format.name());
        if (target.isEmpty())
            return fail(QStringLiteral("no picture %1").arg(format.name()));
        const QString alt = format.property(QTextFormat::ImageAltText).toString();
        html += QStringLiteral("<img src=\"%1\" alt=\"%2\"").arg(target.toHtmlEscaped(), alt.toHtmlEscaped());
        if (m_refs.pictureSize) {
            QSize size = m_refs.pictureSize(target);
            // Wide screenshots are shown narrower; the help window does not scale them itself.
            if (size.width() > kWidest)
                size = QSize(kWidest, size.height() * kWidest / size.width());
            // An unknown size is invalid (negative), so no width or height attributes are written
            // and the browser uses the picture's own size.
            if (size.isValid())
                html += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height());
        }
        html += QLatin1Char('>');
        return true;
    }

    bool fail(const QString& reason)
    {
        error = reason;
        return false;
    }

    static constexpr int kWidest = 680;
    // Held by reference: the References must outlive the Writer, which toPage ensures by keeping
    // both on its stack.
    const References& m_refs;
    QList<OpenList> m_lists;
    bool m_inQuote = false;
};

} // namespace

// On failure, page is left untouched and only error is set.
bool toPage(const QString& markdown, bool isIndex, const References& references, Page& page, QString& error)
{
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    Writer writer(references);
    if (!writer.frame(document.rootFrame())) {
        error = writer.error;
        return false;
    }
    page.title = writer.title;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    const QString manual = QStringLiteral("栖棠居务使用手册");
    // A page whose first heading is the manual's own name gets that name alone; other pages get
    // "heading - name", and a page with no heading gets " - name".
    const QString title = page.title == manual ? manual : page.title + QStringLiteral(" - ") + manual;
    html += QStringLiteral("<title>%1</title>\n").arg(title.toHtmlEscaped());
    html += QStringLiteral("<link rel=\"stylesheet\" href=\"manual.css\">\n</head>\n<body>\n");
    // Only non-index pages get the link back to index.html.
    if (!isIndex)
        html += QStringLiteral("<p class=\"nav\"><a href=\"index.html\">目录</a></p>\n");
    html += writer.html;
    html += QStringLiteral("</body>\n</html>\n");
    page.html = html;
    return true;
}

} // namespace ManualHtml
