/*
 * Lists and exports the runs recorded in the local run database, and provides the ISO time and
 * JSON helpers for runs. runs dispatches: --server goes to server_runs, a given run goes to
 * export_run, and otherwise every run is listed. read_runs finds the database file from the
 * settings folder and opens it read-only. A file version of 0 means nothing was recorded yet.
 * export_run finds the run by number or uid, builds the format from settings and the translator,
 * and writes it with run_export::save.
 */
#include "cli/cli_commands_runs.h"

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "services/settings/IniHandler.h"
#include "services/settings/Translator.h"
#include "services/settings/window_text.h"
#include "services/utils/ZUtils.h"
#include "transmitter/OrvelHandler.h"
#include "views/windows/run_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <optional>

using cli_output::Kind;

namespace cli_commands {

namespace {

QString runs_file()
{
    // The folder comes from settings, and the settings instance is released before the path is
    // built from the fixed file name.
    TIniHandler *ini = TIniHandler::getInstance();
    const QString folder = ini->Get_dbSQLitePath();
    TIniHandler::release();
    return QDir(folder).filePath(QString::fromLatin1(run_database::FileName));
}

int cannot_read(const QString &why)
{
    // Returns Failed so callers can return its result directly.
    cli_output::error(Kind::Recording, QStringLiteral("The recorded runs cannot be read: ") + why, Failed);
    return Failed;
}

// Every recorded run, newest first, from `db` opened for reading; none when nothing was recorded
// yet. False, and the error told, when the file cannot be read.
bool read_runs(TRunDatabase &db, QList<run_database::Run> &list)
{
    const QString file = runs_file();
    // A version of 0 counts as nothing recorded: the list stays empty and the result is true.
    if (TRunDatabase::file_version(file) == 0)
        return true;
    // open and runs share why, so the first error stops the read and is told once.
    QString why = db.open(file, TRunDatabase::Access::ReadOnly);
    if (why.isEmpty())
        list = db.runs(&why);
    if (why.isEmpty())
        return true;
    cannot_read(why);
    return false;
}

// The run by its number as `runs` lists it, or by its uid.
std::optional<run_database::Run> find_run(const QList<run_database::Run> &list, const QString &wanted)
{
    // Text that parses as a number is matched against ids only. Any other text is matched against
    // uids, trimmed and ignoring case. So "12" finds run 12 and never a uid.
    bool number = false;
    const qint64 id = wanted.toLongLong(&number);
    for (const run_database::Run &r : list)
        if (number ? r.id == id : r.uid.compare(wanted.trimmed(), Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

// Written as the window would save it: its language, its decimals, the system's separator.
int export_run(const Options &o)
{
    TRunDatabase db;
    QList<run_database::Run> list;
    if (!read_runs(db, list))
        return Failed;
    const std::optional<run_database::Run> run = find_run(list, o.run);
    if (!run) {
        cli_output::error(Kind::NoRun,
                          QStringLiteral("No recorded run has the number or uid '%1'; 'orvel-zorbit-cli runs' lists them")
                              .arg(o.run),
                          Failed);
        return Failed;
    }

    run_export::Format format;
    // Each singleton is released right after use. The language is set before captions are built,
    // so they come out in the program's language.
    TIniHandler *ini = TIniHandler::getInstance();
    format.pressure_digits = ini->Get_pressure_digits();
    format.temperature_digits = ini->Get_temperature_digits();
    TTranslator::getInstance()->Set_Language(ini->Get_Language());
    TIniHandler::release();
    format.captions = table_export::captions(window_text::tr_);
    TTranslator::release();
    format.decimal_separator = ZString::LocaleDecimalSeparator();

    // An absolute path, so the report names the full file. Messages show it with native
    // separators.
    const QString file = QFileInfo(o.csv).absoluteFilePath();
    const run_export::Outcome outcome = run_export::save(db, *run, file, format);
    const QString name = QDir::toNativeSeparators(file);
    // A read error leaves the target file as it was, as the message says.
    if (!outcome.read_error.isEmpty())
        return cannot_read(QStringLiteral("%1; %2 was left as it was").arg(outcome.read_error, name));
    if (!outcome.write_error.isEmpty()) {
        cli_output::error(Kind::Export,
                          QStringLiteral("Run %1 could not be written to %2: %3").arg(run->id).arg(name, outcome.write_error),
                          Failed);
        return Failed;
    }
    if (o.json)
        cli_output::out(cli_output::json({{QStringLiteral("run"), qint64(run->id)},
                                          {QStringLiteral("uid"), run->uid},
                                          {QStringLiteral("file"), file},
                                          {QStringLiteral("measurements"), qint64(outcome.rows)}}));
    else
        cli_output::out(QStringLiteral("Run %1 (%2 measurements) written to %3").arg(run->id).arg(outcome.rows).arg(name));
    return Ok;
}

} // namespace

QString iso(const QDateTime &t)
{
    // An invalid time gives an empty string rather than a date.
    return t.isValid() ? t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs) : QString();
}

QJsonObject run_json(const run_database::Run &r)
{
    return {{QStringLiteral("uid"), r.uid},
            {QStringLiteral("started"), iso(r.started)},
            {QStringLiteral("ended"), r.ended.isValid() ? QJsonValue(iso(r.ended)) : QJsonValue()},
            {QStringLiteral("address"), T_SlaveAddr::hex_text(r.address)},
            {QStringLiteral("product_code"), r.product_code},
            {QStringLiteral("range_min"), r.range_min},
            {QStringLiteral("range_max"), r.range_max},
            {QStringLiteral("pressure_mode"), r.pressure_mode},
            {QStringLiteral("calibration_date"), r.calibration_date},
            {QStringLiteral("adapter_serial"), r.adapter_serial},
            {QStringLiteral("interval_ms"), r.interval_ms},
            {QStringLiteral("measurements"), qint64(r.rows)}};
}

int runs(const Options &o)
{
    if (o.server)
        return server_runs(o);
    if (!o.run.isEmpty())
        return export_run(o);
    // Nothing recorded yet is not an error: the command prints nothing and returns Ok.
    if (TRunDatabase::file_version(runs_file()) == 0)
        return Ok; // nothing recorded yet
    TRunDatabase db;
    QList<run_database::Run> list;
    if (!read_runs(db, list))
        return Failed;
    if (o.json) {
        for (const run_database::Run &r : list) {
            QJsonObject fields = run_json(r);
            // The listing adds the run number and size to what run_json gives.
            fields.insert(QStringLiteral("run"), qint64(r.id));
            fields.insert(QStringLiteral("bytes"), qint64(r.bytes));
            cli_output::out(cli_output::json(fields));
        }
        return Ok;
    }
    QList<QStringList> rows;
    for (const run_database::Run &r : list)
        rows.append({QString::number(r.id), iso(r.started), r.ended.isValid() ? iso(r.ended) : QStringLiteral("-"),
                     T_SlaveAddr::hex_text(r.address), r.product_code, QString::number(r.rows)});
    cli_output::out(cli_output::table({QStringLiteral("Run"), QStringLiteral("Started"), QStringLiteral("Ended"),
                                       QStringLiteral("Address"), QStringLiteral("Product code"),
                                       QStringLiteral("Measurements")},
                                      rows));
    return Ok;
}

} // namespace cli_commands
