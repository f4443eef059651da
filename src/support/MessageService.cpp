/*
 * Sends every message box through one replaceable MessageService. Until setMessageService installs
 * another, a fallback prints to standard error and answers as if the user had declined. Each
 * helper fixes the buttons and icon for its kind of message and turns the answer into a bool.
 */
#include "support/MessageService.h"

#include "support/DefaultService.h"

#include <cstdio>

namespace {

class StderrMessageService : public MessageService {
public:
    MsgAnswer show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        // The fallback answers Ok for Ok, No for YesNo and Cancel for OkCancel. askYesNo and
        // askOkCancel therefore return false when no interactive service is set.
        switch (buttons) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        case MsgButtons::YesNo: return MsgAnswer::No;
        case MsgButtons::OkCancel: return MsgAnswer::Cancel;
        }
        return MsgAnswer::Ok;
    }
};

using Holder = DefaultService<MessageService, StderrMessageService>;

} // namespace

MessageService& Messages()
{
    return Holder::get();
}

void setMessageService(MessageService* service)
{
    Holder::set(service);
}

void showInfo(const QString& text, const QString& title)
{
    Messages().show(text, title, MsgButtons::Ok, MsgIcon::Information);
}

void showWarning(const QString& text, const QString& title)
{
    Messages().show(text, title, MsgButtons::Ok, MsgIcon::Warning);
}

bool askYesNo(const QString& text, const QString& title)
{
    return Messages().show(text, title, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

bool askOkCancel(const QString& text, const QString& title)
{
    return Messages().show(text, title, MsgButtons::OkCancel, MsgIcon::Question) == MsgAnswer::Ok;
}

void showPlain(const QString& text)
{
    // Plain messages carry the application's fixed title and no icon.
    Messages().show(text, QStringLiteral("栖棠居务"), MsgButtons::Ok, MsgIcon::None);
}
