/*
 * Uploads recorded runs, their rows, breaks and ends, and re-addressing journal lines to a MySQL
 * or MariaDB server, and reads them back, through one named Qt SQL connection per instance. open
 * registers the connection under f_name and connects through server_failure::connect; close drops
 * every cached query before removing that connection. put and put_journal run their inserts inside
 * in_transaction, so a part is committed whole or rolled back, and prepared keeps each insert
 * statement in a member slot until close. Every insert is INSERT IGNORE, so a row repeating a
 * unique key of the schema is skipped instead of failing the transaction. Reads use fresh
 * forward-only queries.
 */
#include "services/recording/server_database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>

using run_database::Row;
using server_failure::Kind;
using server_failure::Outcome;

namespace {

// Rows per statement: few round trips, far below the server's limit of placeholders.
constexpr int ChunkRows = 500;
// The journal fields per line after the hash and the bench: 2 + 14 gives put_journal's 16
// placeholders, and read_journal selects the same 14 columns back.
constexpr int JournalFields = 14;

// The success outcome: Kind::None with empty texts.
Outcome ok()
{
    return {Kind::None, {}, {}};
}

// Builds one multi-row insert with `rows` groups of five placeholders; rows = 2 gives "... VALUES
// (?,?,?,?,?),(?,?,?,?,?)", 10 positions that put_rows binds in order. put_rows never asks for 0
// rows.
QString rows_statement(int rows)
{
    QString sql = QStringLiteral("INSERT IGNORE INTO zorbit_rows (run_uid, n, t_ms, pressure_raw, temperature_raw) VALUES ");
    for (int i = 0; i < rows; ++i)
        sql += i ? QStringLiteral(",(?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?)");
    return sql;
}

QVariant time_ms(const QDateTime &t)
{
    return QVariant::fromValue<qint64>(t.toMSecsSinceEpoch());
}

} // namespace

// Strips "--" comments to the end of each line, splits on semicolons and drops empty pieces; an
// unreadable resource yields an empty list.
QStringList server_database::schema_statements()
{
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    QFile file(QStringLiteral(":/server/zorbit_server.sql"));
    QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    text.remove(comment);
    QStringList out;
    for (const QString &part : text.split(u';')) {
        const QString statement = part.trimmed();
        if (!statement.isEmpty())
            out << statement;
    }
    return out;
}

TServerDatabase::TServerDatabase()
{
    // Connections are keyed by name, so the shared counter gives every instance its own name
    // (zorbit_server_0, zorbit_server_1, ...) even when built on different threads.
    static std::atomic<int> serial{0};
    f_name = QStringLiteral("zorbit_server_%1").arg(serial.fetch_add(1));
}

TServerDatabase::~TServerDatabase()
{
    close();
}

bool TServerDatabase::is_open() const
{
    return f_open;
}

Outcome TServerDatabase::open(const server_failure::Params &params)
{
    // Closing first lets a second open reuse f_name without a connection or cached queries left
    // from the first.
    close();
    const QString driver = server_failure::driver(params.type);
    // An unmapped type reports the type as given; a mapped driver whose plugin is missing reports
    // the driver name.
    if (driver.isEmpty() || !QSqlDatabase::isDriverAvailable(driver))
        return {Kind::NoDriver, driver.isEmpty() ? params.type : driver, {}};
    if (params.host.trimmed().isEmpty())
        return {Kind::HostNotFound, {}, {}};
    Outcome outcome;
    {
        // The block ends this handle before any close() below removes the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, f_name);
        outcome = server_failure::connect(db, params);
    }
    f_open = true; // the connection exists, open or not: close() removes it
    if (!outcome.connected())
        close();
    return outcome;
}

void TServerDatabase::close()
{
    // A no-op when nothing is open, so the destructor and open can always call it.
    if (!f_open)
        return;
    // The cached queries belong to this connection and go before it is removed.
    f_full_rows.reset();
    f_run.reset();
    f_end.reset();
    f_break.reset();
    f_journal.reset();
    {
        // Does not open anything; the block releases this handle before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(f_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(f_name);
    f_open = false;
}

// Returns the query cached in `slot`, or prepares `sql` on this connection and caches it. Only a
// successful prepare is stored, so a failed one is tried again on the next call; on failure
// `failure` is set and null returned.
QSqlQuery *TServerDatabase::prepared(std::unique_ptr<QSqlQuery> &slot, const QString &sql, Outcome &failure)
{
    if (!slot) {
        auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(f_name, false));
        if (!query->prepare(sql)) {
            failure = server_failure::failed(query->lastError());
            return nullptr;
        }
        slot = std::move(query);
    }
    return slot.get();
}

// Not connected gives Kind::Other "not connected". When the statements fail, the transaction is
// rolled back and their outcome returned; a failed commit returns the commit's error.
Outcome TServerDatabase::in_transaction(const std::function<Outcome()> &statements)
{
    if (!f_open)
        return {Kind::Other, QStringLiteral("not connected"), {}};
    QSqlDatabase db = QSqlDatabase::database(f_name, false);
    if (!db.transaction())
        return server_failure::failed(db.lastError());
    const Outcome outcome = statements();
    if (!outcome.connected()) {
        db.rollback();
        return outcome;
    }
    if (!db.commit())
        return server_failure::failed(db.lastError());
    return ok();
}

// Sends rows in chunks of ChunkRows: 1203 rows go as 500 and 500 through the cached f_full_rows,
// then 203 through a statement prepared for that chunk alone. No rows means no statement and
// success. A failing chunk returns at once; put's transaction then rolls back the earlier chunks.
Outcome TServerDatabase::put_rows(const QString &uid, const std::vector<Row> &rows)
{
    std::size_t at = 0;
    Outcome failure;
    while (at < rows.size()) {
        const int count = int(std::min<std::size_t>(ChunkRows, rows.size() - at));
        // The last, shorter chunk of a batch gets a statement of its own size, used once.
        std::unique_ptr<QSqlQuery> once;
        // Only a full chunk matches the cached statement's placeholder count.
        QSqlQuery *q = prepared(count == ChunkRows ? f_full_rows : once, rows_statement(count), failure);
        if (!q)
            return failure;
        // `i` runs on across rows, matching the placeholder order of rows_statement.
        int i = 0;
        for (std::size_t r = at; r < at + std::size_t(count); ++r) {
            q->bindValue(i++, uid);
            q->bindValue(i++, QVariant::fromValue<qint64>(rows[r].n));
            q->bindValue(i++, QVariant::fromValue<qint64>(rows[r].t_ms));
            q->bindValue(i++, int(rows[r].pressure_raw));
            q->bindValue(i++, int(rows[r].temperature_raw));
        }
        if (!q->exec())
            return server_failure::failed(q->lastError());
        at += std::size_t(count);
    }
    return ok();
}

Outcome TServerDatabase::put(const QString &uid, const QString &bench, const server_database::RunPart &part)
{
    // The run row goes first, then its rows, breaks and end, all in one transaction.
    return in_transaction([&]() -> Outcome {
        Outcome failure;
        if (const run_database::Run *run = part.head) {
            QSqlQuery *q = prepared(f_run,
                                    QStringLiteral("INSERT IGNORE INTO zorbit_runs (uid, bench, started_ms, address, "
                                                   "product_code, range_min, range_max, pressure_mode, calibration_date, "
                                                   "adapter_serial, interval_ms, program_version) "
                                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                                    failure);
            if (!q)
                return failure;
            // The values follow the column list above; the end time is not here but in
            // zorbit_run_ends.
            const QVariantList values = {uid, bench, time_ms(run->started), run->address, run->product_code,
                                         run->range_min, run->range_max, run->pressure_mode, run->calibration_date,
                                         run->adapter_serial, run->interval_ms, run->program_version};
            for (int i = 0; i < values.size(); ++i)
                q->bindValue(i, values[i]);
            if (!q->exec())
                return server_failure::failed(q->lastError());
        }
        if (Outcome rows = put_rows(uid, part.rows); !rows.connected())
            return rows;
        if (!part.breaks.empty()) {
            QSqlQuery *q = prepared(f_break, QStringLiteral("INSERT IGNORE INTO zorbit_breaks (run_uid, n) VALUES (?,?)"),
                                    failure);
            if (!q)
                return failure;
            // One execution per break number.
            for (std::int64_t n : part.breaks) {
                q->bindValue(0, uid);
                q->bindValue(1, QVariant::fromValue<qint64>(n));
                if (!q->exec())
                    return server_failure::failed(q->lastError());
            }
        }
        // The end and row count are sent only once `ended` is valid.
        if (part.ended.isValid()) {
            QSqlQuery *q = prepared(
                f_end, QStringLiteral("INSERT IGNORE INTO zorbit_run_ends (run_uid, ended_ms, row_count) VALUES (?,?,?)"),
                failure);
            if (!q)
                return failure;
            q->bindValue(0, uid);
            q->bindValue(1, time_ms(part.ended));
            q->bindValue(2, QVariant::fromValue<qint64>(part.row_count));
            if (!q->exec())
                return server_failure::failed(q->lastError());
        }
        return ok();
    });
}

Outcome TServerDatabase::put_journal(const QString &bench, const QList<QStringList> &lines)
{
    return in_transaction([&]() -> Outcome {
        Outcome failure;
        QSqlQuery *q = prepared(f_journal,
                                QStringLiteral("INSERT IGNORE INTO zorbit_journal (line_sha1, bench, line_time, user_name, "
                                               "host_name, adapter_serial, product_code, old_address, new_address, "
                                               "page_before, page_after, outcome, failed_step, procedure_name, "
                                               "before_image, after_image) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                failure);
        if (!q)
            return failure;
        for (const QStringList &line : lines) {
            // The bench and the whole line name it: the same line sent again is the same row.
            QCryptographicHash hash(QCryptographicHash::Sha1);
            hash.addData(bench.toUtf8());
            for (const QString &field : line) {
                // A 0x1f byte before each field keeps field boundaries in the hash: ["ab","c"] and
                // ["a","bc"] hash differently.
                hash.addData(QByteArrayView("\x1f", 1));
                hash.addData(field.toUtf8());
            }
            // 20 hash bytes give 40 hex characters.
            q->bindValue(0, QString::fromLatin1(hash.result().toHex()));
            q->bindValue(1, bench);
            // Shorter lines are padded with empty strings; fields past 14 are hashed but not
            // stored.
            for (int i = 0; i < JournalFields; ++i)
                q->bindValue(2 + i, i < line.size() ? line[i] : QString());
            if (!q->exec())
                return server_failure::failed(q->lastError());
        }
        return ok();
    });
}

// When not connected, returns an empty list and a "not connected" failure. Runs come newest first,
// ties ordered by uid.
QList<server_database::Run> TServerDatabase::runs(Outcome *failure)
{
    QList<server_database::Run> out;
    Outcome result = f_open ? ok() : Outcome{Kind::Other, QStringLiteral("not connected"), {}};
    if (f_open) {
        QSqlQuery q(QSqlDatabase::database(f_name, false));
        q.setForwardOnly(true);
        // The LEFT JOIN keeps runs without an end row; their ended_ms is NULL.
        if (!q.prepare(QStringLiteral(
                "SELECT r.uid, r.bench, r.started_ms, e.ended_ms, r.address, r.product_code, r.range_min, "
                "r.range_max, r.pressure_mode, r.calibration_date, r.adapter_serial, r.interval_ms, "
                "r.program_version, (SELECT count(*) FROM zorbit_rows w WHERE w.run_uid = r.uid), "
                "(SELECT max(t_ms) FROM zorbit_rows w WHERE w.run_uid = r.uid) "
                "FROM zorbit_runs r LEFT JOIN zorbit_run_ends e ON e.run_uid = r.uid "
                "ORDER BY r.started_ms DESC, r.uid")) ||
            !q.exec()) {
            result = server_failure::failed(q.lastError());
        } else {
            while (q.next()) {
                server_database::Run r;
                r.run.uid = q.value(0).toString();
                r.bench = q.value(1).toString();
                r.run.started = QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong());
                // No end row leaves `ended` invalid.
                if (!q.value(3).isNull())
                    r.run.ended = QDateTime::fromMSecsSinceEpoch(q.value(3).toLongLong());
                r.run.address = q.value(4).toInt();
                r.run.product_code = q.value(5).toString();
                r.run.range_min = q.value(6).toDouble();
                r.run.range_max = q.value(7).toDouble();
                r.run.pressure_mode = q.value(8).toInt();
                r.run.calibration_date = q.value(9).toString();
                r.run.adapter_serial = q.value(10).toString();
                r.run.interval_ms = q.value(11).toInt();
                r.run.program_version = q.value(12).toString();
                // The count covers only the rows the server holds.
                r.run.rows = q.value(13).toLongLong();
                // max over no rows is NULL, giving -1.
                r.run.last_ms = q.value(14).isNull() ? -1 : q.value(14).toLongLong();
                out << r;
            }
        }
    }
    // `failure` is optional; the list is returned either way.
    if (failure)
        *failure = result;
    return out;
}

Outcome TServerDatabase::read(const QString &uid, std::vector<Row> &rows, std::vector<std::int64_t> &breaks)
{
    // The outputs are cleared first; a failure in the rows query leaves the breaks already read.
    rows.clear();
    breaks.clear();
    if (!f_open)
        return {Kind::Other, QStringLiteral("not connected"), {}};
    QSqlQuery q(QSqlDatabase::database(f_name, false));
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT n FROM zorbit_breaks WHERE run_uid = ? ORDER BY n")))
        return server_failure::failed(q.lastError());
    q.addBindValue(uid);
    if (!q.exec())
        return server_failure::failed(q.lastError());
    while (q.next())
        breaks.push_back(q.value(0).toLongLong());
    // Preparing again replaces the breaks query on the same object.
    if (!q.prepare(QStringLiteral(
            "SELECT n, t_ms, pressure_raw, temperature_raw FROM zorbit_rows WHERE run_uid = ? ORDER BY n")))
        return server_failure::failed(q.lastError());
    q.addBindValue(uid);
    if (!q.exec())
        return server_failure::failed(q.lastError());
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), std::uint16_t(q.value(2).toUInt()),
                        std::uint16_t(q.value(3).toUInt())});
    return ok();
}

Outcome TServerDatabase::read_journal(const QString &bench, QList<QStringList> &lines)
{
    lines.clear();
    if (!f_open)
        return {Kind::Other, QStringLiteral("not connected"), {}};
    QSqlQuery q(QSqlDatabase::database(f_name, false));
    q.setForwardOnly(true);
    // Binding `bench` twice lets "? = ''" match every line when it is empty. Lines with the same
    // time are ordered by when they arrived, then by hash.
    if (!q.prepare(QStringLiteral("SELECT line_time, user_name, host_name, adapter_serial, product_code, old_address, "
                                  "new_address, page_before, page_after, outcome, failed_step, procedure_name, "
                                  "before_image, after_image FROM zorbit_journal WHERE ? = '' OR bench = ? "
                                  "ORDER BY line_time, received, line_sha1")))
        return server_failure::failed(q.lastError());
    q.addBindValue(bench);
    q.addBindValue(bench);
    if (!q.exec())
        return server_failure::failed(q.lastError());
    while (q.next()) {
        QStringList line;
        // The 14 fields come back in put_journal's order, without hash and bench.
        for (int i = 0; i < JournalFields; ++i)
            line << q.value(i).toString();
        lines << line;
    }
    return ok();
}
