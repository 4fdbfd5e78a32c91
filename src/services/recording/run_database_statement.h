// The prepared statement of the file of recorded runs, and a run as its columns hold it.
// Inside the recording library only.
#pragma once

#include "services/recording/run_database.h"

#include <QByteArray>
#include <QStringList>
#include <sqlite3.h>

namespace run_database {

// A prepared statement, finalised however the caller leaves.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) { f_rc = sqlite3_prepare_v2(db, sql, -1, &f_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(f_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return f_rc == SQLITE_OK; }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(f_stmt, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(f_stmt, i, v); }
    void bind(int i, const QString &v)
    {
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(f_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind_time(int i, const QDateTime &t)
    {
        if (t.isValid())
            bind(i, std::int64_t(t.toMSecsSinceEpoch()));
        else
            sqlite3_bind_null(f_stmt, i);
    }
    int step() { return sqlite3_step(f_stmt); }
    void reset() { sqlite3_reset(f_stmt); }
    std::int64_t integer(int i) const { return sqlite3_column_int64(f_stmt, i); }
    double real(int i) const { return sqlite3_column_double(f_stmt, i); }
    bool null(int i) const { return sqlite3_column_type(f_stmt, i) == SQLITE_NULL; }
    QString text(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(f_stmt, i)),
                                 sqlite3_column_bytes(f_stmt, i));
    }
    QDateTime time(int i) const { return null(i) ? QDateTime() : QDateTime::fromMSecsSinceEpoch(integer(i)); }

private:
    sqlite3_stmt *f_stmt = nullptr;
    int f_rc = SQLITE_ERROR;
};


// The columns of a run, in the order run_at reads them, for "SELECT … FROM runs".
inline constexpr const char *RunColumns =
    "runs.id, runs.uid, runs.started_ms, runs.ended_ms, runs.address, runs.product_code, runs.range_min, "
    "runs.range_max, runs.pressure_mode, runs.calibration_date, runs.adapter_serial, runs.interval_ms, "
    "runs.program_version, runs.row_count, (SELECT t_ms FROM rows WHERE run = runs.id ORDER BY n DESC LIMIT 1)";

// The run of the statement's row, from its first columns (RunColumns); without its size.
inline Run run_at(const Statement &s)
{
    Run r;
    r.id = s.integer(0);
    r.uid = s.text(1);
    r.started = s.time(2);
    r.ended = s.time(3);
    r.address = int(s.integer(4));
    r.product_code = s.text(5);
    r.range_min = s.real(6);
    r.range_max = s.real(7);
    r.pressure_mode = int(s.integer(8));
    r.calibration_date = s.text(9);
    r.adapter_serial = s.text(10);
    r.interval_ms = int(s.integer(11));
    r.program_version = s.text(12);
    r.rows = s.integer(13);
    r.last_ms = s.null(14) ? -1 : s.integer(14);
    return r;
}

} // namespace run_database
