/*
 * Keeps the file dialog service in use through DefaultService. The fallback answers all three
 * questions with an empty text, which callers read as cancelled, and installing nullptr brings it
 * back.
 */
#include "support/FileDialogService.h"

#include "support/DefaultService.h"

namespace {

class NoFileDialogs : public FileDialogService {
public:
    QString saveFileName(const QString&, const QString&, const QString&, ReplaceQuestion) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
};

using Holder = DefaultService<FileDialogService, NoFileDialogs>;

} // namespace

FileDialogService& fileDialogs()
{
    return Holder::get();
}

void setFileDialogService(FileDialogService* service)
{
    Holder::set(service);
}
