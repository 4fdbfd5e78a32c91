// Forwarding recorded runs and the journal to a real MariaDB server: what arrives equals what was
// recorded, exactly once, also when the server goes away in the middle of a run or a pass is cut
// off after the server committed; texts that look like SQL arrive as written; a wrong password
// and missing rights are told in their words.
#include "services/recording/run_database.h"
#include "services/recording/server_database.h"
#include "session/run_forwarder.h"
#include "session/run_recorder.h"
#include "transmitter/readdress_journal.h"

#include "mariadb_server.h"
#include "run_files.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>

using run_database::Row;
using server_failure::Kind;

namespace {

// The password holds a quote and a semicolon, so creating the user and logging in only work if the
// text is carried exactly as written.
const QString Password = QStringLiteral("f0rw4rd'pw;");

class Forwarder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZORBIT_REQUIRE_MARIADB();
        ASSERT_TRUE(dir.isValid());
        // The prefix only starts the name; an empty name means no database was made, and the
        // assertion stops the test before any schema is run.
        database = mariadb_server::fresh_database(QStringLiteral("fw"));
        ASSERT_FALSE(database.isEmpty());
        // The schema is run as the admin; each statement must answer with empty text, and a
        // failing one is printed with the test's output.
        for (const QString &statement : server_database::schema_statements())
            ASSERT_EQ(mariadb_server::exec(statement, database), QString()) << statement.toStdString();
        // The process id modulo 100000 keeps the user name short and apart from other test
        // processes; for example, pid 1234567 gives "fw34567".
        user = QStringLiteral("fw%1").arg(QCoreApplication::applicationPid() % 100000);
        // INSERT and SELECT on the fresh database are the only rights given, and the forwarding
        // tests pass with them; the refused cases below narrow them.
        ASSERT_EQ(mariadb_server::create_user(user, Password, {QStringLiteral("INSERT, SELECT ON `%1`.*").arg(database)}),
                  QString());
        // The admin's settings for the fresh database are the base, and only the login is swapped
        // for the narrow user.
        config.server = mariadb_server::admin(database);
        config.server.user = user;
        config.server.password = Password;
        config.runs_file = dir.filePath(QStringLiteral("runs.sqlite"));
        config.journal_folder = dir.path();
        config.bench = QStringLiteral("bench-7");
        // The forwarder reads runs from this file and keeps its progress there too; the cut-off
        // test edits that progress in a table named forwarded.
        ASSERT_EQ(local.open(config.runs_file, TRunDatabase::Access::ReadWrite), QString());
    }
    void TearDown() override
    {
        // The database is empty when SetUp stopped before making one, so nothing is dropped then;
        // the user made in SetUp is not dropped here.
        if (!database.isEmpty())
            mariadb_server::exec(QStringLiteral("DROP DATABASE `%1`").arg(database));
    }

    // Makes one local run of count rows, with a break at row 3; an invalid end time leaves the run
    // still running. EXPECT rather than ASSERT is used, since a value must be returned.
    run_database::Run add(const QDateTime &started, std::int64_t count, bool ended, const QString &product = {})
    {
        run_database::Run r = run_files::transmitter(started);
        if (!product.isEmpty())
            r.product_code = product;
        EXPECT_EQ(local.begin_run(r), QString());
        // An ended run ends 60 s after its start, for example t0 plus one minute.
        EXPECT_EQ(local.append(r.id, run_files::rows(count), {3}, ended ? started.addSecs(60) : QDateTime()), QString());
        return r;
    }
    // One synchronous pass with a connection of its own.
    run_forwarder::Counts pass(QString *failure_text = nullptr)
    {
        // A connection of its own per pass, so each pass starts from a fresh login as the narrow
        // user.
        TServerDatabase server;
        run_forwarder::Counts counts;
        server_failure::Outcome failure = server.open(config.server);
        EXPECT_TRUE(failure.connected()) << failure.serverText.toStdString();
        // The stop flag is never set, so the pass runs until it has nothing more to send.
        std::atomic<bool> stop{false};
        const QString why = run_forwarder::forward_pass(config, local, server, counts, failure, stop);
        // With a pointer, the caller checks the failure text itself; without one, the pass must
        // succeed.
        if (failure_text)
            *failure_text = why;
        else
            EXPECT_EQ(why, QString());
        return counts;
    }
    // What the server holds, as the admin sees it.
    std::int64_t server_count(const char *table)
    {
        TServerDatabase server;
        EXPECT_TRUE(server.open(mariadb_server::admin(database)).connected());
        // The rows of all server runs are summed; "rows" returns that sum, and any other table
        // name returns the number of runs. For example, runs of 9000 and 300 rows give 9300.
        std::int64_t rows = 0;
        for (const server_database::Run &r : server.runs())
            rows += r.run.rows;
        return QString::fromLatin1(table) == QLatin1String("rows") ? rows : server.runs().size();
    }
    void expect_server_holds_local_runs()
    {
        TServerDatabase server;
        ASSERT_TRUE(server.open(mariadb_server::admin(database)).connected());
        // The admin's view is read, so what is checked does not depend on the forwarding user's
        // rights.
        const QList<server_database::Run> remote = server.runs();
        const QList<run_database::Run> mine = local.runs();
        // Equal run counts plus lookup by uid catch both runs that are missing and runs that
        // arrive twice.
        ASSERT_EQ(remote.size(), mine.size());
        for (const run_database::Run &run : mine) {
            // Runs are matched by uid, because the local id is only a row number in the local
            // file.
            const auto found = std::find_if(remote.begin(), remote.end(),
                                            [&run](const server_database::Run &r) { return r.run.uid == run.uid; });
            ASSERT_NE(found, remote.end()) << run.uid.toStdString();
            EXPECT_EQ(found->bench, config.bench);
            EXPECT_EQ(found->run.product_code, run.product_code);
            EXPECT_EQ(found->run.started, run.started);
            EXPECT_EQ(found->run.ended, run.ended);
            std::vector<Row> here, there;
            std::vector<std::int64_t> breaks_here, breaks_there;
            ASSERT_EQ(local.read(run.id, here, breaks_here), QString());
            ASSERT_TRUE(server.read(run.uid, there, breaks_there).connected());
            // Equal row counts, checked before comparing rows in order, show a doubled or missing
            // batch even when every value sent was right.
            ASSERT_EQ(there.size(), here.size()) << "every row exactly once";
            for (std::size_t i = 0; i < here.size(); ++i) {
                ASSERT_EQ(there[i].n, here[i].n);
                ASSERT_EQ(there[i].t_ms, here[i].t_ms);
                ASSERT_EQ(there[i].pressure_raw, here[i].pressure_raw);
                ASSERT_EQ(there[i].temperature_raw, here[i].temperature_raw);
            }
            EXPECT_EQ(breaks_there, breaks_here);
        }
    }

    QTemporaryDir dir;
    QString database;
    QString user;
    run_forwarder::Config config;
    TRunDatabase local;
};

} // namespace

TEST_F(Forwarder, RowsForwardedEqualRowsRecordedAndASecondPassSendsNothing)
{
    // A fixed start time keeps started and ended comparable between the local file and the server.
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    add(t0, 12'345, true); // more than two batches
    add(t0.addSecs(3600), 7, false);

    const run_forwarder::Counts first = pass();
    // 12345 rows from the ended run plus 7 from the running one make 12352; only the first run
    // counts as ended.
    EXPECT_EQ(first.rows, 12'352);
    EXPECT_EQ(first.runs_ended, 1);
    EXPECT_EQ(first.waiting, 0);
    expect_server_holds_local_runs();

    const run_forwarder::Counts second = pass();
    EXPECT_EQ(second.rows, 0);
    EXPECT_EQ(second.runs_ended, 0);

    // The running run goes on and ends: only the new rows and the end go.
    const run_database::Run running = local.runs().first();
    // Rows 7 and 8 follow the run's rows 0 to 6, with a break at 8, and the run ends 100 s after
    // the second run started.
    ASSERT_EQ(local.append(running.id, {{7, 70, 1, 2}, {8, 80, 3, 4}}, {8}, t0.addSecs(3700)), QString());
    const run_forwarder::Counts third = pass();
    EXPECT_EQ(third.rows, 2);
    EXPECT_EQ(third.runs_ended, 1);
    expect_server_holds_local_runs();
}

TEST_F(Forwarder, APassCutOffAfterTheServerCommittedSendsAgainWithoutDoublesOrGaps)
{
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    // 9000 rows span more than one batch, so a cut-off can fall between batches.
    add(t0, 9'000, true);
    add(t0.addSecs(60), 300, true);
    pass();
    // As if the program was killed between the server's commit and its own note of it: the
    // local progress is gone, or only partly there.
    for (const char *forget : {"DELETE FROM forwarded", "UPDATE forwarded SET rows = rows / 3, ended = 0"}) {
        // In the second round, this pass finds nothing left from the first round, so the server
        // again holds everything before the progress is edited.
        pass();
        sqlite3 *raw = nullptr;
        // The file is edited by raw SQLite from outside, as another program would, while the
        // fixture's connection stays open.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(config.runs_file).constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, forget, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
        const run_forwarder::Counts again = pass();
        // The pass must send again after losing its progress, yet the server must still hold 9300
        // rows and no doubles.
        EXPECT_GT(again.rows, 0) << forget;
        expect_server_holds_local_runs();
        EXPECT_EQ(server_count("rows"), 9'300) << forget;
    }
}

TEST_F(Forwarder, TextsThatLookLikeSqlArriveAsWritten)
{
    // The product code and bench carry quotes, semicolons, comment marks and a backslash, which
    // break any statement built by pasting text.
    const QString product = QStringLiteral("F01'; DROP TABLE zorbit_rows; -- \"x\" \\ SELECT");
    config.bench = QStringLiteral("bench'); DELETE FROM zorbit_runs; --");
    add(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000), 5, true, product);

    QStringList line(readdress_journal::ColumnCount);
    line[readdress_journal::Time] = QStringLiteral("2026-12-12T10:00:00");
    line[readdress_journal::User] = QStringLiteral("O'Brien; SELECT * FROM mysql.user");
    line[readdress_journal::Host] = QStringLiteral("host\"; DROP DATABASE x; --");
    line[readdress_journal::ProductCode] = product;
    line[readdress_journal::OldAddress] = QStringLiteral("0x28");
    line[readdress_journal::NewAddress] = QStringLiteral("0x30");
    line[readdress_journal::Outcome] = QStringLiteral("success");
    line[readdress_journal::FailedStep] = QStringLiteral("a, b; c");
    QFile journal(readdress_journal::journal_file(config.journal_folder));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // A header line comes first; only the line after it counts as a journal line.
    journal.write(readdress_journal::csv_line(readdress_journal::columns()).toUtf8() + '\n');
    journal.write(readdress_journal::csv_line(line).toUtf8() + '\n');
    // A line still being written waits for its end.
    journal.write("2026-12-12T10:05:00,half");
    journal.close();

    const run_forwarder::Counts counts = pass();
    EXPECT_EQ(counts.journal_lines, 1);
    EXPECT_EQ(counts.waiting, 0) << "the unfinished line is not counted as a line";
    expect_server_holds_local_runs();

    TServerDatabase server;
    ASSERT_TRUE(server.open(mariadb_server::admin(database)).connected());
    QList<QStringList> lines;
    // The journal is read by bench, which is itself one of the SQL-like texts.
    ASSERT_TRUE(server.read_journal(config.bench, lines).connected());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], line);

    // Once the line is whole it goes, and the first is not sent twice.
    ASSERT_TRUE(journal.open(QIODevice::Append));
    // This finishes the half line; the commas fill the rest of its columns.
    journal.write(",,,,,,,,failure,,,,\n");
    journal.close();
    EXPECT_EQ(pass().journal_lines, 1);
    ASSERT_TRUE(server.read_journal(config.bench, lines).connected());
    EXPECT_EQ(lines.size(), 2);
}

// One refused login: name gives the test its name, %1 in grants stands for the database, and %1 in
// words stands for the user.
struct RefusedCase {
    const char *name;
    bool wrong_password;
    QStringList grants;
    Kind kind;
    const char *words;
};

class ForwarderRefused : public Forwarder, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(ForwarderRefused, TheFailureIsToldInItsWordsAndNothingIsMarkedSent)
{
    const RefusedCase &c = GetParam();
    // Making a second user leaves the fixture's own user and its rights untouched.
    const QString other = user + QStringLiteral("r");
    QStringList grants;
    for (const QString &g : c.grants)
        grants << g.arg(database);
    ASSERT_EQ(mariadb_server::create_user(other, Password, grants), QString());
    config.server.user = other;
    config.server.password = c.wrong_password ? QStringLiteral("not it") : Password;
    add(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000), 5, true);

    TServerDatabase server;
    server_failure::Outcome failure = server.open(config.server);
    // A wrong password fails at open, so the failure from open is checked; a user who can only
    // read connects, and then the pass must fail and fill in the failure.
    if (failure.connected()) {
        run_forwarder::Counts counts;
        std::atomic<bool> stop{false};
        EXPECT_NE(run_forwarder::forward_pass(config, local, server, counts, failure, stop), QString());
    }
    EXPECT_EQ(failure.kind, c.kind) << failure.serverText.toStdString();
    // The translation callback returns each text unchanged, so the expected English words can be
    // searched for.
    const QString words = server_failure::words(failure, config.server,
                                                [](const char *, const char *text) { return QString::fromUtf8(text); });
    EXPECT_TRUE(words.contains(QString::fromUtf8(c.words).arg(other))) << words.toStdString();
    // All 5 rows are still unsent for this server's key, so a refused pass marks nothing as sent.
    EXPECT_EQ(local.rows_unsent(run_forwarder::server_key(config.server)), 5);
}

const RefusedCase RefusedCases[] = {
    {"WrongPassword", true, {QStringLiteral("INSERT, SELECT ON `%1`.*")}, Kind::LoginDenied,
     "The server denied the login of user %1"},
    {"OnlyReading", false, {QStringLiteral("SELECT ON `%1`.*")}, Kind::NoRights, "User %1 has no rights"},
};

// Each case is named by its name field, which gives, for example,
// Logins/ForwarderRefused.WrongPassword/0.
INSTANTIATE_TEST_SUITE_P(Logins, ForwarderRefused, ::testing::ValuesIn(RefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// The forwarder's own thread while a run is recorded: the server stops in the middle and starts
// again; the log hears both, and in the end every row is there once.
TEST_F(Forwarder, TheServerStoppedInTheMiddleOfARunGetsEveryRowOnceWhenItIsBack)
{
    ZORBIT_REQUIRE_MARIADB_CONTROL();
    // The recorder writes the runs file itself from here on, so the fixture's connection is closed
    // and only reopened read-only at the end.
    local.close();
    TRunRecorder recorder(dir.path());
    TRunForwarder forwarder(config);
    // Each commit of the recorder wakes the forwarder, so sending follows recording without
    // waiting for its next look.
    recorder.set_on_commit(forwarder.waker());
    QSignalSpy reachable(&forwarder, &TRunForwarder::reachable_changed);
    QSignalSpy waiting(&forwarder, &TRunForwarder::waiting_changed);

    recorder.start_run(run_files::transmitter(QDateTime::currentDateTime()));
    std::int64_t t = 0;
    // t goes up by 10 per row and stays across calls, so the three calls together give one
    // unbroken run of 1500 rows.
    const auto record = [&](int count) {
        for (int i = 0; i < count; ++i, t += 10)
            recorder.add(t, std::uint16_t(0x8000 + t % 977), std::uint16_t(0x5000 + t % 13));
        recorder.flush();
    };
    record(500);
    // A last waiting count of 0 means the first 500 rows are all on the server before it is
    // stopped.
    ASSERT_TRUE(wait_until::pumping([&] { return !waiting.isEmpty() && waiting.last().at(0).toLongLong() == 0; }, 20000));

    ASSERT_TRUE(mariadb_server::stop());
    record(700);
    const bool told_lost = wait_until::pumping([&] { return !reachable.isEmpty(); }, 20000);
    // The server is started again before told_lost is asserted, so a failed wait does not leave
    // the server stopped for the tests that come after.
    ASSERT_TRUE(mariadb_server::start());
    ASSERT_TRUE(told_lost);
    EXPECT_FALSE(reachable.first().at(0).toBool());
    EXPECT_TRUE(reachable.first().at(1).toString().contains(QStringLiteral("not reachable")));
    record(300);
    recorder.end_run(QDateTime::currentDateTime());
    recorder.flush();

    // Back-off: the first look after the server came back may be a while away.
    const auto all_there = [&] {
        // Done only once a second reachability change has come, nothing is waiting, and the server
        // holds the one run with its end.
        if (reachable.size() < 2 || waiting.isEmpty() || waiting.last().at(0).toLongLong() != 0)
            return false;
        TServerDatabase server;
        if (!server.open(mariadb_server::admin(database)).connected())
            return false;
        const QList<server_database::Run> runs = server.runs();
        return runs.size() == 1 && runs[0].run.ended.isValid();
    };
    ASSERT_TRUE(wait_until::pumping(all_there, 90000));
    EXPECT_TRUE(reachable.at(1).at(0).toBool());
    EXPECT_TRUE(reachable.at(1).at(1).toString().contains(QStringLiteral("reachable again")));
    ASSERT_EQ(local.open(config.runs_file, TRunDatabase::Access::ReadOnly), QString());
    ASSERT_EQ(local.runs().size(), 1);
    // 500, 700 and 300 rows make 1500; the server must hold each of them once.
    EXPECT_EQ(local.runs().first().rows, 1500);
    expect_server_holds_local_runs();
}
