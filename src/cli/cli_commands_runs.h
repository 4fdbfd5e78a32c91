// The command line's part in recorded runs: the list of them and the export of one. One thread only.
#pragma once

#include "services/recording/run_database.h"

#include <QDateTime>
#include <QJsonObject>

namespace cli_commands {

// A time as the listings print it: ISO 8601 with milliseconds and the offset; empty when invalid.
QString iso(const QDateTime &t);
// A recorded run's fields as `runs --json` prints them, without where it is kept.
QJsonObject run_json(const run_database::Run &run);

} // namespace cli_commands
