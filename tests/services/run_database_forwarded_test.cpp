// What each database server holds of the recorded runs: listed oldest first until all rows and
// the end are marked sent, per server; read back in slices with their breaks; forgotten with a
// removed run; a file of the first schema brought up with everything still to send.
#include "services/recording/run_database.h"
#include "run_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using run_database::Row;
using run_database::Unsent;

namespace {

// Two server keys whose progress is kept apart. The tests only need them to differ.
const QString ServerA = QStringLiteral("mysql://bench@db-a:3306/zorbit");
const QString ServerB = QStringLiteral("mysql://bench@db-b:3306/zorbit");

// Each test gets a new database file in its own temporary directory, opened read-write in SetUp.
// The directory and the file go away with the fixture.
class Forwarded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An empty QString from open means success. Every call below that returns a QString
        // follows the same rule, so each check compares against QString().
        ASSERT_EQ(db.open(dir.filePath(QStringLiteral("runs.sqlite")), TRunDatabase::Access::ReadWrite), QString());
    }
    // A run of `count` rows with a break at row 2, ended when `ended`.
    run_database::Run add(const QDateTime &started, std::int64_t count, bool ended)
    {
        run_database::Run r = run_files::transmitter(started);
        EXPECT_EQ(db.begin_run(r), QString());
        // With count 4 and ended true, the run holds rows 0 to 3, a break before row 2 and an end
        // 60 s after its start. With ended false, the invalid QDateTime leaves the run open.
        EXPECT_EQ(db.append(r.id, run_files::rows(count), {2}, ended ? started.addSecs(60) : QDateTime()), QString());
        return r;
    }
    // Lists the uids that db.unsent gives for `server`, in the same order, and fails the test if
    // the call reports a reason.
    QStringList unsent_uids(const QString &server)
    {
        QString why;
        QStringList out;
        for (const Unsent &u : db.unsent(server, &why))
            out << u.run.uid;
        EXPECT_EQ(why, QString());
        return out;
    }

    QTemporaryDir dir;
    TRunDatabase db;
    // A fixed start time, so start order and end times are the same on every test run.
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
};

} // namespace

TEST_F(Forwarded, ARunIsUnsentUntilItsRowsAndEndAreMarkedForThatServer)
{
    // Added first but started 600 s later, so the oldest-first order checked below must come from
    // the start time, not from the order of insertion.
    const run_database::Run later = add(t0.addSecs(600), 4, false);
    const run_database::Run older = add(t0, 10, true);

    QString why;
    QList<Unsent> list = db.unsent(ServerA, &why);
    ASSERT_EQ(why, QString());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].run.uid, older.uid) << "oldest first";
    EXPECT_FALSE(list[0].head_sent);
    EXPECT_EQ(list[0].rows_sent, 0);
    EXPECT_EQ(list[0].run.rows, 10);
    EXPECT_TRUE(list[0].run.ended.isValid());
    // The 4 rows of `later` plus the 10 of `older`, none yet marked for ServerA.
    EXPECT_EQ(db.rows_unsent(ServerA), 14);

    // Part of the older run, then the rest with its end.
    ASSERT_EQ(db.mark_sent(ServerA, older.uid, 6, false), QString());
    // Marking 6 rows also marks the head as sent. 14 − 6 = 8 rows are left.
    list = db.unsent(ServerA);
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].head_sent);
    EXPECT_EQ(list[0].rows_sent, 6);
    EXPECT_EQ(db.rows_unsent(ServerA), 8);
    // All 10 rows together with the end take `older` out of the list entirely.
    ASSERT_EQ(db.mark_sent(ServerA, older.uid, 10, true), QString());
    EXPECT_EQ(unsent_uids(ServerA), QStringList{later.uid});

    // The running run with all its rows sent waits for more rows or its end.
    ASSERT_EQ(db.mark_sent(ServerA, later.uid, 4, false), QString());
    // `later` has no end yet, so once its 4 rows are sent nothing is pending for it.
    EXPECT_EQ(unsent_uids(ServerA), QStringList());
    EXPECT_EQ(db.rows_unsent(ServerA), 0);
    // Row 4 makes the run unsent again, until a count of 5 is marked.
    ASSERT_EQ(db.append(later.id, {{4, 40, 1, 2}}, {}), QString());
    EXPECT_EQ(unsent_uids(ServerA), QStringList{later.uid});
    ASSERT_EQ(db.mark_sent(ServerA, later.uid, 5, false), QString());
    ASSERT_EQ(db.end_run(later.id, t0.addSecs(700)), QString());
    EXPECT_EQ(unsent_uids(ServerA), QStringList{later.uid}) << "its end is still to send";
    // Only the end is pending, and rows_unsent counts rows only.
    EXPECT_EQ(db.rows_unsent(ServerA), 0);

    // Another server starts from the beginning.
    EXPECT_EQ(unsent_uids(ServerB), (QStringList{older.uid, later.uid}));
    // ServerB has no progress: 10 + 5 rows.
    EXPECT_EQ(db.rows_unsent(ServerB), 15);

    // A removed run takes its progress along.
    ASSERT_EQ(db.remove(older.id), QString());
    // `again` starts 900 s after t0, after `later` at 600 s, so it is listed second. `older` is
    // gone together with its marks.
    const run_database::Run again = add(t0.addSecs(900), 3, false);
    EXPECT_EQ(unsent_uids(ServerA), (QStringList{later.uid, again.uid}));
}

TEST_F(Forwarded, RowsAreReadInSlicesWithTheBreaksAmongThem)
{
    const run_database::Run r = add(t0, 10, true);
    // Adds break 7 to the ended run without adding rows, so its breaks become {2, 7}.
    ASSERT_EQ(db.append(r.id, {}, {7}), QString());
    // A second run with breaks {2, 1}. None of its rows or breaks may appear in r's slices.
    ASSERT_EQ(db.append(add(t0.addSecs(5), 3, false).id, {}, {1}), QString()); // another run's rows stay out

    struct Slice {
        std::int64_t from;
        std::size_t limit;
        std::vector<std::int64_t> numbers;
        std::vector<std::int64_t> breaks;
    };
    // Each slice gives the expected rows and the breaks that fall among them. From 3 with limit 4,
    // the rows are 3 to 6 and there is no break, since 2 lies before and 7 after. From 10, past
    // the last row, the slice is empty.
    const Slice slices[] = {
        {0, 3, {0, 1, 2}, {2}},
        {3, 4, {3, 4, 5, 6}, {}},
        {6, 10, {6, 7, 8, 9}, {7}},
        {10, 5, {}, {}},
    };
    const std::vector<Row> all = run_files::rows(10);
    for (const Slice &s : slices) {
        std::vector<Row> rows;
        std::vector<std::int64_t> breaks;
        ASSERT_EQ(db.read_rows(r.id, s.from, s.limit, rows, breaks), QString());
        std::vector<std::int64_t> numbers;
        for (const Row &row : rows) {
            numbers.push_back(row.n);
            // Each row is compared with the generated row of the same number, so content and order
            // are checked together.
            EXPECT_EQ(row.pressure_raw, all[std::size_t(row.n)].pressure_raw);
            EXPECT_EQ(row.t_ms, all[std::size_t(row.n)].t_ms);
        }
        EXPECT_EQ(numbers, s.numbers) << "from " << s.from;
        EXPECT_EQ(breaks, s.breaks) << "from " << s.from;
    }
}

TEST_F(Forwarded, JournalProgressIsKeptPerServerAndFile)
{
    // The journal is only a key here. No such file is read.
    const QString journal = QStringLiteral("/data/readdress_journal.csv");
    QString why;
    // A pair that was never marked reads 0, without a reason.
    EXPECT_EQ(db.journal_sent(ServerA, journal, &why), 0);
    EXPECT_EQ(why, QString());
    ASSERT_EQ(db.mark_journal_sent(ServerA, journal, 1234), QString());
    // The second mark replaces the first offset.
    ASSERT_EQ(db.mark_journal_sent(ServerA, journal, 2345), QString());
    EXPECT_EQ(db.journal_sent(ServerA, journal), 2345);
    EXPECT_EQ(db.journal_sent(ServerB, journal), 0);
    // A different path with the same file name has its own progress.
    EXPECT_EQ(db.journal_sent(ServerA, QStringLiteral("/elsewhere/readdress_journal.csv")), 0);
}

TEST(ForwardedSchema, AFileOfTheFirstSchemaKeepsItsRunsAndHasThemAllToSend)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("runs.sqlite"));
    {
        // The first schema, as an earlier version of the program wrote it.
        sqlite3 *raw = nullptr;
        // Written straight through SQLite, bypassing TRunDatabase, so that open() meets a file of
        // version 1.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        // The first schema has no tables for sending progress. It holds one ended run with
        // row_count 2, its two rows, no breaks, and user_version 1.
        const char *v1 =
            "CREATE TABLE runs (id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, started_ms INTEGER NOT NULL,"
            " ended_ms INTEGER, address INTEGER NOT NULL, product_code TEXT NOT NULL, range_min REAL NOT NULL,"
            " range_max REAL NOT NULL, pressure_mode INTEGER NOT NULL, calibration_date TEXT NOT NULL,"
            " adapter_serial TEXT NOT NULL, interval_ms INTEGER NOT NULL, program_version TEXT NOT NULL,"
            " row_count INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE rows (run INTEGER NOT NULL, n INTEGER NOT NULL, t_ms INTEGER NOT NULL,"
            " pressure_raw INTEGER NOT NULL, temperature_raw INTEGER NOT NULL, PRIMARY KEY (run, n)) WITHOUT ROWID;"
            "CREATE TABLE breaks (run INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (run, n)) WITHOUT ROWID;"
            "INSERT INTO runs VALUES (1, 'a1b2', 1700000000000, 1700000060000, 40, 'F01234E07P0056', 0, 10, 1,"
            " '07.04.2019', '0000C0DE', 10, '1.2', 2);"
            "INSERT INTO rows VALUES (1, 0, 0, 32768, 23552), (1, 1, 10, 32775, 23553);"
            "PRAGMA user_version=1;";
        EXPECT_EQ(sqlite3_exec(raw, v1, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    TRunDatabase db;
    // The first open upgrades the file. Closing it and reading the version on disk shows the
    // upgrade was written.
    ASSERT_EQ(db.open(path, TRunDatabase::Access::ReadWrite), QString());
    db.close();
    EXPECT_EQ(TRunDatabase::file_version(path), run_database::SchemaVersion);
    // Reopened to check that the run and its rows survived the upgrade.
    ASSERT_EQ(db.open(path, TRunDatabase::Access::ReadWrite), QString());
    const QList<Unsent> list = db.unsent(ServerA);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].run.uid, QStringLiteral("a1b2"));
    EXPECT_EQ(list[0].run.rows, 2);
    // No progress carries over from the first schema, so both rows are still to send to any
    // server.
    EXPECT_EQ(db.rows_unsent(ServerA), 2);
}
