/*
 * Supplies the SQL functions the recording triggers call: two return the current WorkingOperator's
 * code and computer as text, and one reports the engine's recording flag as 1 or 0. None takes
 * arguments, and none is registered as deterministic, so SQLite calls each one anew instead of
 * reusing an answer.
 */
#include "data/sqlite/RecordingFunctions.h"

#include "data/engine/WorkingOperator.h"

#include <sqlite3.h>

namespace {

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void operatorCode(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, WorkingOperator::code());
}

void computer(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, WorkingOperator::computer());
}

void recording(sqlite3_context* context, int, sqlite3_value**)
{
    // The flag arrives as the registration's user data and is loaded at every call, so a change
    // made between statements shows in the next call.
    const auto* on = static_cast<const std::atomic<bool>*>(sqlite3_user_data(context));
    sqlite3_result_int(context, on->load() ? 1 : 0);
}

} // namespace

bool registerRecordingFunctions(sqlite3* db, const std::atomic<bool>* recording)
{
    // Not deterministic: their answers change between statements.
    const int flags = SQLITE_UTF8;
    // The && stops at the first refusal, which leaves the later functions unregistered and makes
    // the caller get false.
    return sqlite3_create_function_v2(db, "qitang_operator", 0, flags, nullptr, operatorCode, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "qitang_computer", 0, flags, nullptr, computer, nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function_v2(db, "qitang_recording", 0, flags, const_cast<std::atomic<bool>*>(recording),
                                      ::recording, nullptr, nullptr, nullptr) == SQLITE_OK;
}
