// The SQLite preference store behind OpenSqlitePrefStore; backend-internal.
#pragma once

#include <sqlite3.h>

#include <memory>

#include "platform/prefs.h"

namespace engine {

// Takes over an open connection whose prefs table exists.
std::unique_ptr<PrefStore> MakeSqlitePrefStore(sqlite3* db);

}  // namespace engine
