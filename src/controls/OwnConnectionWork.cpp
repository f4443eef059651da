#include "controls/OwnConnectionWork.h"

#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "support/LongWork.h"

bool runOnOwnConnection(QObject* window, const std::function<void(Connection&)>& work, QString* refusal)
{
    const ConnectionTarget database = dataModule().connection.target();
    return LongWork::run(window, [&](WorkControl&) {
        try {
            Connection own;
            own.setTarget(database);
            own.connect();
            work(own);
        } catch (const DatabaseError& error) {
            *refusal = error.reason();
        }
    });
}
