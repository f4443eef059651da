#include "data/OperatorPassword.h"

#include "data/engine/DatabaseError.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// About a tenth of a second on an office computer: cheap at a login, slow for a guesser.
constexpr int kIterations = 200000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored value naming more rounds than this is not one of ours (and would stall the login).
constexpr int kMostIterations = 10000000;

// Folds as the database's text comparison does: the ASCII letters only.
QByteArray folded(const QString& password)
{
    QString text = password;
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return text.toUtf8();
}

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

QString plainFolded(const QString& text)
{
    return QString::fromUtf8(folded(text));
}

} // namespace

namespace OperatorPassword {

int iterations()
{
    return kIterations;
}

bool isHashed(const QString& storedValue)
{
    return storedValue.startsWith(kScheme + u'$');
}

QString stored(const QString& password)
{
    if (password.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / sizeof(quint32));
    const QByteArray hash = derive(folded(password), salt, kIterations);
    // Storing a hash that could never match would lock the operator out.
    if (hash.isEmpty())
        throw DatabaseError(QStringLiteral("不能生成密码的摘要"));
    return kScheme + u'$' + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(hash.toBase64());
}

bool matches(const QString& storedValue, const QString& typed)
{
    if (!isHashed(storedValue))
        return plainFolded(storedValue) == plainFolded(typed);
    const QStringList parts = storedValue.split(u'$');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    if (!ok || rounds < 1 || rounds > kMostIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = derive(folded(typed), salt, rounds);
    return actual.size() == expected.size() &&
           CRYPTO_memcmp(actual.constData(), expected.constData(), actual.size()) == 0;
}

} // namespace OperatorPassword
