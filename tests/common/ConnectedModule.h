#pragma once

#include "common/ScriptedMessages.h"
#include "common/TestFolder.h"
#include "data/DataModule.h"
#include "data/engine/SqlDialect.h"

#include <functional>
#include <memory>

// What most tests start from: the shared values reset, a temporary application folder with a new
// database, scripted message boxes, and a data module connected to that database. `prepare`
// runs on the folder before connecting (settings files, fixture rows). On the server engine the
// prepared database is then moved onto a fresh database of the test server (TestFolder::
// moveToServer) and the module connects there; check QITANG_SERVER_OR_SKIP() first. A failed
// connection stops the test program: nothing after it would mean anything.
struct ConnectedModule {
    explicit ConnectedModule(const std::function<void(TestFolder&)>& prepare = {},
                             SqlDialect engine = SqlDialect::Sqlite);

    TestFolder folder;
    ScriptedMessages messages;
    std::unique_ptr<DataModule> dm;
};
