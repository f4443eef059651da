#include "support/ServerAddress.h"

#include <QUrl>
#include <QUrlQuery>

namespace ServerAddress {

bool isServerAddress(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString problemWith(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (!isServerAddress(t))
        return QStringLiteral(
            "数据库服务器地址要以 postgresql:// 开头，例如 postgresql://clerk@dorm-server:5432/qitang");
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("数据库服务器地址的写法不对（%1）").arg(url.errorString());
    const QUrlQuery query(url);
    // A password is refused both in the user part and as a "password" query item.
    if (!url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password")))
        return QStringLiteral("数据库服务器地址里不能写密码：密码请放在本机用户的 .pgpass 文件里");
    return {};
}

} // namespace ServerAddress
