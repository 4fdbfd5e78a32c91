// The database server of the settings, for the window and the command line alike.
// Main thread: the password store answers through the event loop.
#pragma once

#include "services/recording/server_failure.h"
#include "session/recording_settings.h"

#include <QString>
#include <optional>

class TIniHandler;
class TPasswordStore;

namespace server_settings {

// The server of the "dbconfig" section with the stored password; none while no host is set.
std::optional<server_failure::Params> read(TIniHandler &ini, TPasswordStore &passwords);

// This computer's name on the server.
QString bench();

// The recording folder, the retention limits and the server of the settings.
TRecordingSettings recording(TIniHandler &ini, TPasswordStore &passwords);

} // namespace server_settings
