/*
 * Hands out the document opener in use through DefaultService; until one is installed, a fallback
 * refuses every document by answering false.
 */
#include "support/DocumentOpener.h"

#include "support/DefaultService.h"

namespace {

class NoDocumentOpener : public DocumentOpener {
public:
    bool open(const QString&) override { return false; }
};

using Holder = DefaultService<DocumentOpener, NoDocumentOpener>;

} // namespace

DocumentOpener& documentOpener()
{
    return Holder::get();
}

void setDocumentOpener(DocumentOpener* opener)
{
    Holder::set(opener);
}
