#pragma once

#include <QString>

// Operator passwords as they are kept in baseinfo.expand1: a salted, slow hash written as
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64). The hash is made from
// the password with the letters A-Z folded to lower case, so a password is accepted in any
// letter case, as the database's text comparison accepted the plain texts of older files.
// An empty password is kept empty; a stored text that is not a hash is a plain password of an
// older database, compared the old way.
namespace OperatorPassword {

// The text to store for a password typed by the operator.
QString stored(const QString& password);
// True when the typed password opens the stored value (null or empty stored: only an empty one).
bool matches(const QString& storedValue, const QString& typed);
// True when the stored value is a hash made by stored().
bool isHashed(const QString& storedValue);
// The iterations a new hash gets.
int iterations();

} // namespace OperatorPassword
