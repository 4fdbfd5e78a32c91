// The command line's part with the database server: `sync` forwards what waits, `runs --server`
// lists what the server holds.
#include "cli/cli_commands.h"
#include "cli/cli_commands_runs.h"
#include "cli/cli_output.h"

#include "services/recording/run_database.h"
#include "services/recording/server_database.h"
#include "services/settings/IniHandler.h"
#include "services/settings/password_store.h"
#include "session/run_forwarder.h"
#include "session/server_settings.h"
#include "transmitter/OrvelHandler.h"
#include "transmitter/readdress_journal.h"

#include <QDir>
#include <QJsonObject>
#include <QJsonValue>
#include <atomic>
#include <optional>

namespace cli_commands {

namespace {

using cli_output::Kind;

// Passed to server_failure::words as its translator: it ignores the context argument and returns
// the English text unchanged.
QString english(const char *, const char *text)
{
    return QString::fromUtf8(text);
}

// The server of the settings; none, and the error told, when no host is set.
std::optional<server_failure::Params> configured(QString &runs_folder)
{
    // The settings singleton is released straight after the runs folder and the server parameters
    // are read, before any error is printed. runs_folder is filled even when no server comes back.
    TIniHandler *ini = TIniHandler::getInstance();
    runs_folder = ini->Get_dbSQLitePath();
    TPasswordStore passwords;
    std::optional<server_failure::Params> server = server_settings::read(*ini, passwords);
    TIniHandler::release();
    if (!server)
        cli_output::error(Kind::Server,
                          QStringLiteral("No database server is set: give its host in the window's Options → Settings → "
                                         "Database."),
                          Failed);
    return server;
}

QString where(const server_failure::Params &p)
{
    // The first arg fills %1 and %2, the second fills %3 with the port; database D, host H and
    // port P give "D on H:P".
    return QStringLiteral("%1 on %2:%3").arg(p.database, p.host).arg(p.port);
}

// Prints the failure and returns Failed, so a caller can end with `return unreachable(...)`.
int unreachable(const server_failure::Outcome &outcome, const server_failure::Params &p)
{
    cli_output::error(Kind::Server,
                      QStringLiteral("Database %1: %2").arg(where(p), server_failure::words(outcome, p, english)), Failed);
    return Failed;
}

} // namespace

int sync(const Options &o)
{
    QString folder;
    const std::optional<server_failure::Params> server = configured(folder);
    if (!server)
        return Failed;
    run_forwarder::Config config;
    config.server = *server;
    config.runs_file = QDir(folder).filePath(QString::fromLatin1(run_database::FileName));
    config.journal_folder = readdress_journal::default_folder();
    config.bench = server_settings::bench();

    // Nothing recorded yet: the journal may still have lines to send.
    if (TRunDatabase::file_version(config.runs_file) == 0)
        QDir().mkpath(folder);
    TRunDatabase local;
    if (const QString why = local.open(config.runs_file, TRunDatabase::Access::ReadWrite); !why.isEmpty()) {
        cli_output::error(Kind::Recording, QStringLiteral("The recorded runs cannot be read: ") + why, Failed);
        return Failed;
    }
    TServerDatabase remote;
    // outcome is passed on to forward_pass, which can change it; after a failed pass, checking it
    // tells a lost server apart from a local read error.
    server_failure::Outcome outcome = remote.open(config.server);
    if (!outcome.connected())
        return unreachable(outcome, config.server);
    run_forwarder::Counts counts;
    // Nothing here ever raises stop, so the pass is never asked to end early.
    const std::atomic<bool> stop{false};
    const QString why = run_forwarder::forward_pass(config, local, remote, counts, outcome, stop);
    if (!why.isEmpty()) {
        // When the server connection dropped during the pass, that is reported as the cause rather
        // than the text returned for the local file.
        if (!outcome.connected())
            return unreachable(outcome, config.server);
        cli_output::error(Kind::Recording, QStringLiteral("The recorded runs cannot be read: ") + why, Failed);
        return Failed;
    }
    // The counts are widened to qint64 so that every count becomes a JSON number.
    if (o.json)
        cli_output::out(cli_output::json({{QStringLiteral("server"), where(config.server)},
                                          {QStringLiteral("measurements"), qint64(counts.rows)},
                                          {QStringLiteral("runs_ended"), qint64(counts.runs_ended)},
                                          {QStringLiteral("journal_lines"), qint64(counts.journal_lines)},
                                          {QStringLiteral("waiting"), qint64(counts.waiting)}}));
    else
        cli_output::out(QStringLiteral("Sent %1 measurements, %2 run ends and %3 journal lines to database %4; %5 waiting.")
                            .arg(counts.rows)
                            .arg(counts.runs_ended)
                            .arg(counts.journal_lines)
                            .arg(where(config.server))
                            .arg(counts.waiting));
    return Ok;
}

int server_runs(const Options &o)
{
    QString folder;
    const std::optional<server_failure::Params> server = configured(folder);
    if (!server)
        return Failed;
    TServerDatabase remote;
    server_failure::Outcome outcome = remote.open(*server);
    if (!outcome.connected())
        return unreachable(outcome, *server);
    // Failures while listing come back through outcome rather than the list, so the connection is
    // checked again before the list is used.
    const QList<server_database::Run> list = remote.runs(&outcome);
    if (!outcome.connected())
        return unreachable(outcome, *server);
    // With --json each run is its own JSON line: the fields of run_json plus the bench the run
    // came from.
    if (o.json) {
        for (const server_database::Run &s : list) {
            QJsonObject fields = run_json(s.run);
            fields.insert(QStringLiteral("bench"), s.bench);
            cli_output::out(cli_output::json(fields));
        }
        return Ok;
    }
    QList<QStringList> rows;
    // One table row per run, in the column order of the header below; a run without a valid end
    // shows "-" as its end.
    for (const server_database::Run &s : list)
        rows.append({s.run.uid, s.bench, iso(s.run.started), s.run.ended.isValid() ? iso(s.run.ended) : QStringLiteral("-"),
                     T_SlaveAddr::hex_text(s.run.address), s.run.product_code, QString::number(s.run.rows)});
    cli_output::out(cli_output::table({QStringLiteral("Uid"), QStringLiteral("Bench"), QStringLiteral("Started"),
                                       QStringLiteral("Ended"), QStringLiteral("Address"), QStringLiteral("Product code"),
                                       QStringLiteral("Measurements")},
                                      rows));
    return Ok;
}

} // namespace cli_commands
