// What each database server already holds of the recorded runs and the journal.
#include "services/recording/run_database.h"

#include "services/recording/run_database_statement.h"

using run_database::Row;
using run_database::Statement;
using run_database::Unsent;

QList<Unsent> TRunDatabase::unsent(const QString &server, QString *error)
{
    QList<Unsent> out;
    QString why = f_db ? QString() : QStringLiteral("not open");
    if (f_db) {
        // The LEFT JOIN keeps runs the server has no record of, with f.rows null. A run is listed
        // when it has no record, has fewer rows sent than stored, or has an end the server has not
        // been told of.
        const QByteArray sql = QByteArrayLiteral("SELECT ") + run_database::RunColumns +
                               ", f.rows FROM runs LEFT JOIN forwarded f ON f.server = ?1 AND f.run_uid = runs.uid "
                               "WHERE f.rows IS NULL OR f.rows < runs.row_count "
                               "OR (runs.ended_ms IS NOT NULL AND f.ended = 0) "
                               "ORDER BY runs.started_ms, runs.id";
        Statement s(f_db, sql.constData());
        if (!s.ok()) {
            why = error_text("list unsent runs");
        } else {
            s.bind(1, server);
            int rc;
            while ((rc = s.step()) == SQLITE_ROW) {
                Unsent u;
                u.run = run_database::run_at(s);
                // f.rows follows the run's own columns as column 15. Null means the server lacks
                // the run itself, so none of its rows count as sent.
                u.head_sent = !s.null(15);
                u.rows_sent = u.head_sent ? s.integer(15) : 0;
                out << u;
            }
            if (rc != SQLITE_DONE)
                why = error_text("list unsent runs");
        }
    }
    if (error)
        *error = why;
    return out;
}

QString TRunDatabase::read_rows(std::int64_t run, std::int64_t from, std::size_t limit, std::vector<Row> &rows,
                                std::vector<std::int64_t> &breaks)
{
    rows.clear();
    breaks.clear();
    if (!f_db)
        return QStringLiteral("not open");
    // One read transaction, so the breaks match the rows read before them even while a writer
    // appends.
    if (QString why = exec("BEGIN"); !why.isEmpty())
        return why;
    const QString why = [&]() -> QString {
        {
            Statement s(f_db, "SELECT n, t_ms, pressure_raw, temperature_raw FROM rows WHERE run = ? AND n >= ? "
                              "ORDER BY n LIMIT ?");
            if (!s.ok())
                return error_text("read rows");
            s.bind(1, run);
            s.bind(2, from);
            s.bind(3, std::int64_t(limit));
            int rc;
            while ((rc = s.step()) == SQLITE_ROW)
                rows.push_back({s.integer(0), s.integer(1), std::uint16_t(s.integer(2)), std::uint16_t(s.integer(3))});
            if (rc != SQLITE_DONE)
                return error_text("read rows");
        }
        // With no rows from `from` on, no breaks are looked for and both outputs stay empty.
        if (rows.empty())
            return {};
        // Only breaks within the rows returned are read: from 100 with a limit of 50, rows 100–149
        // come with the breaks in 100–149 only.
        Statement s(f_db, "SELECT n FROM breaks WHERE run = ? AND n >= ? AND n <= ? ORDER BY n");
        if (!s.ok())
            return error_text("read breaks");
        s.bind(1, run);
        s.bind(2, from);
        s.bind(3, rows.back().n);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW)
            breaks.push_back(s.integer(0));
        return rc == SQLITE_DONE ? QString() : error_text("read breaks");
    }();
    exec("COMMIT");
    return why;
}

QString TRunDatabase::mark_sent(const QString &server, const QString &uid, std::int64_t rows, bool ended)
{
    if (!f_db)
        return QStringLiteral("not open");
    // This replaces the server's earlier record of the run: the numbers given are its whole
    // progress, not an increase.
    Statement s(f_db, "INSERT OR REPLACE INTO forwarded (server, run_uid, rows, ended) VALUES (?,?,?,?)");
    if (!s.ok())
        return error_text("prepare");
    s.bind(1, server);
    s.bind(2, uid);
    s.bind(3, rows);
    // Stored as 1 or 0, which unsent tests with f.ended = 0.
    s.bind(4, std::int64_t(ended ? 1 : 0));
    return s.step() == SQLITE_DONE ? QString() : error_text("mark sent");
}

std::int64_t TRunDatabase::rows_unsent(const QString &server, QString *error)
{
    QString why = f_db ? QString() : QStringLiteral("not open");
    std::int64_t count = 0;
    if (f_db) {
        // A run without a record counts with all its rows: runs of 100 and 50 rows, with 40 of the
        // first sent, give 60 + 50 = 110. The outer coalesce gives 0 when there are no runs.
        Statement s(f_db, "SELECT coalesce(sum(runs.row_count - coalesce(f.rows, 0)), 0) FROM runs "
                          "LEFT JOIN forwarded f ON f.server = ? AND f.run_uid = runs.uid");
        if (s.ok()) {
            s.bind(1, server);
            if (s.step() == SQLITE_ROW)
                count = s.integer(0);
            else
                why = error_text("count unsent rows");
        } else {
            why = error_text("count unsent rows");
        }
    }
    if (error)
        *error = why;
    return count;
}

std::int64_t TRunDatabase::journal_sent(const QString &server, const QString &journal, QString *error)
{
    QString why = f_db ? QString() : QStringLiteral("not open");
    std::int64_t bytes = 0;
    if (f_db) {
        Statement s(f_db, "SELECT bytes FROM forwarded_journal WHERE server = ? AND journal = ?");
        if (s.ok()) {
            s.bind(1, server);
            s.bind(2, journal);
            const int rc = s.step();
            // No record is not an error: the server holds nothing yet, so the answer is 0 bytes.
            if (rc == SQLITE_ROW)
                bytes = s.integer(0);
            else if (rc != SQLITE_DONE)
                why = error_text("read journal progress");
        } else {
            why = error_text("read journal progress");
        }
    }
    if (error)
        *error = why;
    return bytes;
}

QString TRunDatabase::mark_journal_sent(const QString &server, const QString &journal, std::int64_t bytes)
{
    if (!f_db)
        return QStringLiteral("not open");
    // This replaces the earlier count, so bytes is the total held from the journal's start, not an
    // increase.
    Statement s(f_db, "INSERT OR REPLACE INTO forwarded_journal (server, journal, bytes) VALUES (?,?,?)");
    if (!s.ok())
        return error_text("prepare");
    s.bind(1, server);
    s.bind(2, journal);
    s.bind(3, bytes);
    return s.step() == SQLITE_DONE ? QString() : error_text("mark journal sent");
}
