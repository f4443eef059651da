// Turns a page of the user manual from Markdown into an HTML page of its own.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace ManualHtml {

struct Page {
    QString title; // the text of the first heading
    QString html;  // the whole page, UTF-8 text with lang="zh-CN"
};

// What a page refers to, rewritten as the HTML pages need it: a picture's path becomes the
// path it is copied to, a link to another page's Markdown its HTML file. An empty result
// means the reference is wrong (the page is refused).
struct References {
    std::function<QString(const QString&)> picture;
    std::function<QString(const QString&)> link;
    // The size of a picture as rewritten (invalid when unknown): wide ones are shown narrower.
    std::function<QSize(const QString&)> pictureSize;
};

// `isIndex` leaves out the link back to the index that every other page has. Returns false
// with the reason in `error` when a reference cannot be rewritten.
bool toPage(const QString& markdown, bool isIndex, const References& references, Page& page, QString& error);

} // namespace ManualHtml
