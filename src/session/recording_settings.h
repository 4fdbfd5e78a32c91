// Where runs are recorded, how long they are kept and which database server gets a copy: what
// the settings say, applied by the session as one for the window and the command line alike.
// Values only.
#pragma once

#include "services/recording/server_failure.h"

#include <QString>
#include <optional>

struct TRecordingSettings {
    QString folder; // empty: no run is recorded
    int retention_days = 0;      // 0: no limit
    int retention_megabytes = 0; // 0: no limit
    std::optional<server_failure::Params> server;
    QString bench; // this computer's name on the server
};
