/*
 * Builds the database server parameters from the ini handler and the password store, or none when
 * no host is set. It combines them with the recording folder, the retention limits and this
 * machine's name into the recording settings.
 */
#include "session/server_settings.h"

#include "services/settings/IniHandler.h"
#include "services/settings/password_store.h"

#include <QSysInfo>

std::optional<server_failure::Params> server_settings::read(TIniHandler &ini, TPasswordStore &passwords)
{
    // The host is trimmed, so one made only of spaces counts as none; the trimmed host is what is
    // stored.
    if (ini.Get_dbHost().trimmed().isEmpty())
        return std::nullopt;
    server_failure::Params p;
    p.type = ini.Get_dbType();
    p.host = ini.Get_dbHost().trimmed();
    p.port = ini.Get_dbPort();
    p.database = ini.Get_dbName();
    p.user = ini.Get_dbLoginName();
    p.password = passwords.read(ini);
    p.timeoutSeconds = ini.Get_dbTimeout();
    p.requireTls = ini.Get_dbRequireTLS();
    return p;
}

QString server_settings::bench()
{
    // The machine's host name as QSysInfo reports it.
    return QSysInfo::machineHostName();
}

TRecordingSettings server_settings::recording(TIniHandler &ini, TPasswordStore &passwords)
{
    TRecordingSettings settings;
    settings.folder = ini.Get_dbSQLitePath();
    settings.retention_days = ini.Get_dbRetentionDays();
    settings.retention_megabytes = ini.Get_dbRetentionMB();
    settings.server = read(ini, passwords);
    settings.bench = bench();
    return settings;
}
