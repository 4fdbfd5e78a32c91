/*
 * Keeps the recorded runs in one SQLite file. open reads the file's header first and, for a file
 * already holding data, runs a quick check on the file as it lies before any connection for
 * writing is opened. A read-write open then switches to the write-ahead log and brings an older
 * schema up through the migration steps under a write lock. Once open, begin_run stores a run's
 * head, and append and end_run add its rows, breaks and end, each in one transaction. runs, read,
 * remove and apply_retention list the stored runs, read them back and thin them out. Most methods
 * return an empty string on success and the reason otherwise.
 */
#include "services/recording/run_database.h"

#include "services/recording/run_database_statement.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <sqlite3.h>
#include <thread>

using run_database::Row;
using run_database::Run;

using run_database::Statement;

namespace {

// Each step brings a file of that version to the next one; a new version adds a step and never
// changes an old one.
const char *const MigrationSteps[run_database::SchemaVersion] = {
    // 0 → 1
    "CREATE TABLE runs ("
    " id INTEGER PRIMARY KEY,"
    " uid TEXT NOT NULL UNIQUE,"
    " started_ms INTEGER NOT NULL,"
    " ended_ms INTEGER,"
    " address INTEGER NOT NULL,"
    " product_code TEXT NOT NULL,"
    " range_min REAL NOT NULL,"
    " range_max REAL NOT NULL,"
    " pressure_mode INTEGER NOT NULL,"
    " calibration_date TEXT NOT NULL,"
    " adapter_serial TEXT NOT NULL,"
    " interval_ms INTEGER NOT NULL,"
    " program_version TEXT NOT NULL,"
    " row_count INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE rows ("
    " run INTEGER NOT NULL,"
    " n INTEGER NOT NULL,"
    " t_ms INTEGER NOT NULL,"
    " pressure_raw INTEGER NOT NULL,"
    " temperature_raw INTEGER NOT NULL,"
    " PRIMARY KEY (run, n)) WITHOUT ROWID;"
    "CREATE TABLE breaks ("
    " run INTEGER NOT NULL,"
    " n INTEGER NOT NULL,"
    " PRIMARY KEY (run, n)) WITHOUT ROWID;",
    // 1 → 2: what each database server holds, by run uid (an id may come again once its run
    // was removed).
    "CREATE TABLE forwarded ("
    " server TEXT NOT NULL,"
    " run_uid TEXT NOT NULL,"
    " rows INTEGER NOT NULL,"
    " ended INTEGER NOT NULL,"
    " PRIMARY KEY (server, run_uid)) WITHOUT ROWID;"
    "CREATE TABLE forwarded_journal ("
    " server TEXT NOT NULL,"
    " journal TEXT NOT NULL,"
    " bytes INTEGER NOT NULL,"
    " PRIMARY KEY (server, journal)) WITHOUT ROWID;",
};

// SQLite's file header is 100 bytes; file_version needs all of them before it trusts a field
// within.
constexpr int HeaderSize = 100;
// Up to about the busy time-out in all.
constexpr int LockedRetries = 250;
// 250 pauses of 20 ms make 5 s, the same as the busy time-out set in open.
constexpr auto LockedPause = std::chrono::milliseconds(20);
// The header's user_version field lies at this offset in the SQLite file format: four bytes, most
// significant first.
constexpr int UserVersionOffset = 60;
// sizeof counts the terminating zero too, so the comparison covers all 16 bytes the format begins
// with.
const char Magic[] = "SQLite format 3";

} // namespace

TRunDatabase::~TRunDatabase()
{
    close();
}

int TRunDatabase::file_version(const QString &path)
{
    QFile file(path);
    // A missing or empty file counts as version 0, which open treats as a file still to be made.
    if (!file.exists() || file.size() == 0)
        return 0;
    // A file that cannot be read is reported like a foreign one, so open leaves it alone.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(HeaderSize);
    // A file shorter than a full header, or one without the SQLite magic, is no database at all.
    if (header.size() < HeaderSize || !header.startsWith(QByteArray(Magic, sizeof Magic)))
        return -1;
    const auto *b = reinterpret_cast<const unsigned char *>(header.constData()) + UserVersionOffset;
    // Bytes 00 00 00 02 give (0 << 24) | (0 << 16) | (0 << 8) | 2 = 2.
    return int((std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3]);
}

QString TRunDatabase::open(const QString &path, Access access)
{
    // Any earlier connection is dropped first, so one instance holds at most one file.
    close();
    // The header is read with plain file reads before SQLite is given the file, so a foreign or
    // newer file is refused untouched.
    const int header = file_version(path);
    const QString name = QFileInfo(path).fileName();
    if (header < 0)
        return QStringLiteral("%1 is no database of recorded runs, or it is damaged; it was left as it is.").arg(path);
    if (header > run_database::SchemaVersion)
        return QStringLiteral("%1 was written by a newer version of the program (schema %2, this one knows %3); it "
                              "was left as it is.")
            .arg(path)
            .arg(header)
            .arg(run_database::SchemaVersion);
    // A read-only caller can do nothing with a file that has no schema, so it is refused before
    // SQLite is asked to open it.
    if (access == Access::ReadOnly && header == 0)
        return QStringLiteral("%1 holds no recorded runs.").arg(path);

    // A damaged file is found before anything is opened for writing, through a connection
    // that leaves no log or lock file beside it.
    if (header > 0) {
        const QString check = quick_check(path);
        if (check != QLatin1String("ok"))
            return QStringLiteral("%1 is damaged (%2); it was left as it is.").arg(path, check);
    }

    // Only read-write opening may create the file. SQLITE_OPEN_NOMUTEX leaves the connection
    // without its own mutex, which relies on one thread at a time using the instance.
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; its message is taken before
        // that handle is closed.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return QStringLiteral("%1 cannot be opened: %2").arg(path, why);
    }
    f_db = db;
    f_path = path;
    // A locked database is waited for up to 5000 ms before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(f_db, 5000);

    // What the header says may be older than the write-ahead log: the file's own word counts.
    int version = 0;
    {
        Statement s(f_db, "PRAGMA user_version");
        if (!s.ok() || s.step() != SQLITE_ROW) {
            const QString why = error_text("read");
            close();
            return QStringLiteral("%1 is no database of recorded runs, or it is damaged (%2); it was left as it is.")
                .arg(path, why);
        }
        version = int(s.integer(0));
    }
    // The connection's value is checked as well: a newer writer may have raised it in the log
    // while the header still shows the older one.
    if (version > run_database::SchemaVersion) {
        close();
        return QStringLiteral("%1 was written by a newer version of the program (schema %2); it was left as it is.")
            .arg(path)
            .arg(version);
    }
    if (access == Access::ReadWrite) {
        // Each commit reaches the disk before the next: a power cut loses at most the last one.
        // Two writers making a new file at once (the recorder and the forwarder) meet where SQLite
        // does not wait for a lock, the switch to the write-ahead log: a moment later it works.
        const QString locked = QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY));
        QString why;
        // Each attempt repeats the whole preparation. Success or any other error leaves the loop
        // at once; after 250 busy attempts the last reason is reported.
        for (int attempt = 0; attempt < LockedRetries; ++attempt) {
            why = exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
            if (why.isEmpty() && version < run_database::SchemaVersion)
                why = create_or_migrate(version);
            if (!why.endsWith(locked))
                break;
            std::this_thread::sleep_for(LockedPause);
        }
        if (!why.isEmpty()) {
            close();
            return QStringLiteral("%1 cannot be prepared for recording: %2").arg(name, why);
        }
    }
    return {};
}

QString TRunDatabase::quick_check(const QString &path)
{
    // As a file URI with immutable=1, SQLite reads the file without taking any lock on it.
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("immutable=1"));
    const QByteArray name = uri.toEncoded();
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        out = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        Statement s(db, "PRAGMA quick_check");
        QStringList lines;
        int rc = SQLITE_ERROR;
        // Each line of the check's answer is gathered; a sound file answers with the single line
        // ok.
        while (s.ok() && (rc = s.step()) == SQLITE_ROW)
            lines << s.text(0);
        // Without a clean end, or without any line, the connection's message is returned, so a
        // failed check never comes back as an empty string.
        out = rc == SQLITE_DONE && !lines.isEmpty() ? lines.join(u'\n') : QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Closed on both paths; sqlite3_close accepts a null handle.
    sqlite3_close(db);
    return out;
}

void TRunDatabase::close()
{
    // f_path is kept, so path() still names the last file after closing.
    if (f_db)
        sqlite3_close(f_db);
    f_db = nullptr;
}

QString TRunDatabase::exec(const char *sql)
{
    char *message = nullptr;
    // With no callback, sqlite3_exec runs the statements of the string in turn and stops at the
    // first failure.
    if (sqlite3_exec(f_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    // The message sqlite3_exec allocated comes first, and the connection's last message stands in
    // when it gave none. sqlite3_free accepts null, so freeing is safe on either path.
    const QString why = QString::fromUtf8(message ? message : sqlite3_errmsg(f_db));
    sqlite3_free(message);
    return why;
}

QString TRunDatabase::error_text(const char *what) const
{
    // Gives for example "insert run: " followed by SQLite's message.
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(f_db)));
}

QString TRunDatabase::create_or_migrate(int version)
{
    // BEGIN IMMEDIATE takes the write lock now rather than at the first write, so the version read
    // next cannot change before the commit.
    if (QString why = exec("BEGIN IMMEDIATE"); !why.isEmpty())
        return why;
    // Another writer (the recorder, the forwarder, the command line) may have brought the file
    // up since the version was read: it is read again under the write lock.
    {
        Statement s(f_db, "PRAGMA user_version");
        if (s.ok() && s.step() == SQLITE_ROW)
            version = int(s.integer(0));
    }
    // Nothing is left to do; the commit only ends the empty transaction.
    if (version >= run_database::SchemaVersion) {
        exec("COMMIT");
        return {};
    }
    // Steps run from the file's version upward: a file at version 1 gets only the second step, and
    // an empty one (0) gets both.
    for (int step = version; step < run_database::SchemaVersion; ++step) {
        if (QString why = exec(MigrationSteps[step]); !why.isEmpty()) {
            exec("ROLLBACK");
            return why;
        }
    }
    // user_version is set inside the same transaction, so the tables and the version appear
    // together or not at all.
    const QByteArray set = QByteArrayLiteral("PRAGMA user_version=") + QByteArray::number(run_database::SchemaVersion);
    QString why = exec(set.constData());
    // COMMIT runs only when setting the version worked; either failure rolls the whole migration
    // back.
    why = why.isEmpty() ? exec("COMMIT") : why;
    if (!why.isEmpty()) {
        exec("ROLLBACK");
        return why;
    }
    // The header carries the version from now on, not only the log.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return {};
}

QString TRunDatabase::begin_run(Run &run)
{
    if (!f_db)
        return QStringLiteral("not open");
    // A uid the caller set is kept; only an empty one gets a fresh UUID, written without braces.
    if (run.uid.isEmpty())
        run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // row_count is left at its default of 0; append keeps it in step with the rows.
    Statement s(f_db, "INSERT INTO runs (uid, started_ms, ended_ms, address, product_code, range_min, range_max, "
                      "pressure_mode, calibration_date, adapter_serial, interval_ms, program_version) "
                      "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    if (!s.ok())
        return error_text("prepare");
    s.bind(1, run.uid);
    s.bind_time(2, run.started);
    s.bind_time(3, run.ended);
    s.bind(4, std::int64_t(run.address));
    s.bind(5, run.product_code);
    s.bind(6, run.range_min);
    s.bind(7, run.range_max);
    s.bind(8, std::int64_t(run.pressure_mode));
    s.bind(9, run.calibration_date);
    s.bind(10, run.adapter_serial);
    s.bind(11, std::int64_t(run.interval_ms));
    s.bind(12, run.program_version);
    if (s.step() != SQLITE_DONE)
        return error_text("insert run");
    // id is the table's INTEGER PRIMARY KEY, so the row id of this insert is the run's id.
    run.id = sqlite3_last_insert_rowid(f_db);
    return {};
}

QString TRunDatabase::append(std::int64_t run, const std::vector<Row> &rows, const std::vector<std::int64_t> &breaks,
                             const QDateTime &ended)
{
    if (!f_db)
        return QStringLiteral("not open");
    // The write lock is taken before the first insert, so waiting for another writer happens here
    // under the busy time-out rather than halfway through.
    if (QString why = exec("BEGIN IMMEDIATE"); !why.isEmpty())
        return why;
    // The error text is taken before ROLLBACK, which would otherwise replace the connection's
    // message.
    auto fail = [this](const char *what) {
        const QString why = error_text(what);
        exec("ROLLBACK");
        return why;
    };
    {
        // INSERT OR REPLACE over the key (run, n): a row number sent again overwrites the stored
        // row instead of failing the whole batch.
        Statement s(f_db, "INSERT OR REPLACE INTO rows (run, n, t_ms, pressure_raw, temperature_raw) VALUES (?,?,?,?,?)");
        if (!s.ok())
            return fail("prepare");
        for (const Row &row : rows) {
            s.bind(1, run);
            s.bind(2, row.n);
            s.bind(3, row.t_ms);
            s.bind(4, std::int64_t(row.pressure_raw));
            s.bind(5, std::int64_t(row.temperature_raw));
            if (s.step() != SQLITE_DONE)
                return fail("insert rows");
            // reset lets the prepared statement run again, and the next row's binds overwrite
            // every parameter.
            s.reset();
        }
    }
    {
        // A break already stored is ignored, so handing the same break twice does no harm.
        Statement s(f_db, "INSERT OR IGNORE INTO breaks (run, n) VALUES (?,?)");
        if (!s.ok())
            return fail("prepare");
        for (std::int64_t n : breaks) {
            s.bind(1, run);
            s.bind(2, n);
            if (s.step() != SQLITE_DONE)
                return fail("insert breaks");
            s.reset();
        }
    }
    {
        // row_count is counted afresh rather than raised by rows.size(): with rows 0–9 stored,
        // appending 8–12 gives 13, not 15. coalesce keeps the stored end when ?2 is null.
        Statement s(f_db, "UPDATE runs SET row_count = (SELECT count(*) FROM rows WHERE run = ?1),"
                          " ended_ms = coalesce(?2, ended_ms) WHERE id = ?1");
        if (!s.ok())
            return fail("prepare");
        s.bind(1, run);
        s.bind_time(2, ended);
        if (s.step() != SQLITE_DONE)
            return fail("update run");
    }
    // A failed COMMIT may leave the transaction open; ROLLBACK ends it so the connection can be
    // used again.
    if (QString why = exec("COMMIT"); !why.isEmpty()) {
        exec("ROLLBACK");
        return why;
    }
    return {};
}

QString TRunDatabase::end_run(std::int64_t run, const QDateTime &ended)
{
    // An empty append: only row_count is recounted and the end written.
    return append(run, {}, {}, ended);
}

QList<Run> TRunDatabase::runs(QString *error)
{
    QList<Run> out;
    if (!f_db) {
        if (error)
            *error = QStringLiteral("not open");
        return out;
    }
    // The file's pages in use, shared out by rows: what removing a run gives back.
    double bytes_per_row = 0;
    {
        // Pages in use (all pages less the free list) times the page size, divided by the rows of
        // all runs. For example, (1000 − 200) × 4096 bytes over 3200 rows gives 1024 bytes a row,
        // so a run of 100 rows shows 102 400 bytes.
        Statement s(f_db, "SELECT (SELECT page_count FROM pragma_page_count()) - (SELECT freelist_count FROM "
                          "pragma_freelist_count()), (SELECT page_size FROM pragma_page_size()), "
                          "(SELECT coalesce(sum(row_count), 0) FROM runs)");
        // With no rows stored, the estimate stays 0 and no division by zero happens.
        if (s.ok() && s.step() == SQLITE_ROW && s.integer(2) > 0)
            bytes_per_row = double(s.integer(0)) * double(s.integer(1)) / double(s.integer(2));
    }
    // Runs that started at the same time are ordered by id, the later insert first.
    const QByteArray sql = QByteArrayLiteral("SELECT ") + run_database::RunColumns +
                           " FROM runs ORDER BY started_ms DESC, id DESC";
    Statement s(f_db, sql.constData());
    if (!s.ok()) {
        if (error)
            *error = error_text("list runs");
        return out;
    }
    while (s.step() == SQLITE_ROW) {
        Run r = run_database::run_at(s);
        r.bytes = std::int64_t(bytes_per_row * double(r.rows));
        out << r;
    }
    return out;
}

QString TRunDatabase::read(std::int64_t run, std::vector<Row> &rows, std::vector<std::int64_t> &breaks)
{
    rows.clear();
    // Every batch is appended and answered true, so this form never stops early and ends with the
    // whole run in rows.
    return read(
        run,
        [&rows](const std::vector<Row> &batch) {
            rows.insert(rows.end(), batch.begin(), batch.end());
            return true;
        },
        breaks);
}

QString TRunDatabase::read(std::int64_t run, const RowBatch &batch, std::vector<std::int64_t> &breaks)
{
    breaks.clear();
    if (!f_db)
        return QStringLiteral("not open");
    // One read transaction: the breaks belong to the rows read after them.
    if (QString why = exec("BEGIN"); !why.isEmpty())
        return why;
    // Each early return of the lambda still reaches the COMMIT below, so the read transaction ends
    // on every path.
    const QString why = [&]() -> QString {
        {
            Statement s(f_db, "SELECT n FROM breaks WHERE run = ? ORDER BY n");
            if (!s.ok())
                return error_text("read breaks");
            s.bind(1, run);
            int rc;
            while ((rc = s.step()) == SQLITE_ROW)
                breaks.push_back(s.integer(0));
            if (rc != SQLITE_DONE)
                return error_text("read breaks");
        }
        Statement s(f_db, "SELECT n, t_ms, pressure_raw, temperature_raw FROM rows WHERE run = ? ORDER BY n");
        if (!s.ok())
            return error_text("read rows");
        s.bind(1, run);
        std::vector<Row> rows;
        // Room for a full batch is reserved once; clear() after each handed batch keeps that
        // capacity.
        rows.reserve(BatchRows);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            // The raw words are stored as integers and narrowed back to 16 bits here.
            rows.push_back({s.integer(0), s.integer(1), std::uint16_t(s.integer(2)), std::uint16_t(s.integer(3))});
            // For example, 150 000 rows are handed as 65 536, then 65 536, and then, after the
            // loop, 18 928.
            if (rows.size() == BatchRows) {
                if (!batch(rows))
                    return QStringLiteral("stopped");
                rows.clear();
            }
        }
        if (rc != SQLITE_DONE)
            return error_text("read rows");
        // The last, partial batch; a run without rows hands over no batch at all.
        if (!rows.empty() && !batch(rows))
            return QStringLiteral("stopped");
        return {};
    }();
    // A deferred BEGIN holds only a read snapshot, so COMMIT just releases it; its result does not
    // change the answer.
    exec("COMMIT");
    return why;
}

QString TRunDatabase::remove(std::int64_t run)
{
    if (!f_db)
        return QStringLiteral("not open");
    if (QString why = exec("BEGIN IMMEDIATE"); !why.isEmpty())
        return why;
    // forwarded is cleared first because it finds the run's uid through the runs row, which the
    // last statement deletes.
    for (const char *sql : {"DELETE FROM forwarded WHERE run_uid = (SELECT uid FROM runs WHERE id = ?)",
                            "DELETE FROM rows WHERE run = ?", "DELETE FROM breaks WHERE run = ?",
                            "DELETE FROM runs WHERE id = ?"}) {
        Statement s(f_db, sql);
        if (!s.ok())
            break;
        s.bind(1, run);
        if (s.step() != SQLITE_DONE) {
            const QString why = error_text("delete");
            exec("ROLLBACK");
            return why;
        }
    }
    if (QString why = exec("COMMIT"); !why.isEmpty()) {
        exec("ROLLBACK");
        return why;
    }
    return {};
}

QList<std::int64_t> TRunDatabase::apply_retention(int days, int megabytes, const QList<std::int64_t> &keep,
                                                  const QDateTime &now, QString *error)
{
    QList<std::int64_t> removed;
    QString why;
    // A listing error leaves why set, so the loop below does not run and that error is returned
    // with nothing removed.
    QList<Run> all = runs(&why);
    std::int64_t total = 0;
    // The estimated size of all runs, lowered as runs are removed.
    for (const Run &r : all)
        total += r.bytes;
    const QDateTime oldest_kept = now.addDays(-days);
    // For example, 500 megabytes is 524 288 000 bytes.
    const std::int64_t limit = std::int64_t(megabytes) * 1024 * 1024;
    // Oldest first.
    for (auto it = all.crbegin(); why.isEmpty() && it != all.crend(); ++it) {
        const bool too_old = days > 0 && it->started < oldest_kept;
        // Size is checked afresh for each run. With 600 MB stored and a 500 MB limit, the oldest
        // runs go until the rest is at most 500 MB; a run in keep is skipped and the next oldest
        // goes instead.
        const bool too_big = megabytes > 0 && total > limit;
        if (!too_old && !too_big)
            continue;
        if (keep.contains(it->id))
            continue;
        why = remove(it->id);
        if (why.isEmpty()) {
            removed << it->id;
            total -= it->bytes;
        }
    }
    if (error)
        *error = why;
    return removed;
}

QString TRunDatabase::integrity_check()
{
    if (!f_db)
        return QStringLiteral("not open");
    Statement s(f_db, "PRAGMA integrity_check");
    if (!s.ok())
        return error_text("integrity check");
    QStringList lines;
    while (s.step() == SQLITE_ROW)
        lines << s.text(0);
    // No line at all means the check failed before answering, so the connection's message is
    // returned.
    return lines.isEmpty() ? error_text("integrity check") : lines.join(u'\n');
}
