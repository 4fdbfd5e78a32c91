// `sync` and `runs --server` against the test command's MariaDB server: the counts it tells, what
// the server then lists, the failures it exits 1 with, and a sync killed (SIGKILL) again and
// again in the middle of a long run, after which every row is on the server once, without a gap.
#include "cli_fixture.h"
#include "mariadb_server.h"
#include "run_files.h"
#include "services/recording/server_database.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <csignal>

namespace {

// The password holds a single quote, so creating the user and writing and reading the settings
// file must all carry it through unchanged.
const QString Password = QStringLiteral("cl1'pw");

// Each test gets a fresh database with the server schema and a login that may only insert and
// select in it; TearDown drops that database again. The command line reaches the server only
// through the settings file that settings() writes.
class CliServer : public Cli
{
protected:
    void SetUp() override
    {
        Cli::SetUp();
        ZORBIT_REQUIRE_MARIADB();
        database = mariadb_server::fresh_database(QStringLiteral("cli"));
        ASSERT_FALSE(database.isEmpty());
        for (const QString &statement : server_database::schema_statements())
            ASSERT_EQ(mariadb_server::exec(statement, database), QString());
        // The user name comes from the process id cut to five digits: process 1234567 logs in as
        // cli34567.
        user = QStringLiteral("cli%1").arg(QCoreApplication::applicationPid() % 100000);
        // Only INSERT and SELECT are granted, so sync has to get by without updating or deleting
        // rows on the server.
        ASSERT_EQ(mariadb_server::create_user(user, Password, {QStringLiteral("INSERT, SELECT ON `%1`.*").arg(database)}),
                  QString());
        // No secret store: the password is read from the settings file.
        fEnv[QStringLiteral("DBUS_SESSION_BUS_ADDRESS")] = QStringLiteral("unix:path=/nonexistent");
    }
    void TearDown() override
    {
        // An empty name means SetUp stopped before a database was made, so there is nothing to
        // drop.
        if (!database.isEmpty())
            mariadb_server::exec(QStringLiteral("DROP DATABASE `%1`").arg(database));
    }
    void settings(const QString &host, uint16_t port)
    {
        QDir().mkpath(journalFolder());
        QFile file(journalFolder() + QStringLiteral("/Orvel_IIC_Addr.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The three-argument arg fills %3, %4 and %5 in one pass, so a percent sign inside the
        // database, user or password is not taken for a further placeholder.
        file.write(QStringLiteral("[dbconfig]\nhost=%1\nport=%2\ndatabasename=%3\nloginname=%4\npw=%5\ntimeout=5\n")
                       .arg(host)
                       .arg(port)
                       .arg(database, user, Password)
                       .toUtf8());
    }
    // Points the command line at the same server the admin connection uses.
    void settings() { settings(mariadb_server::admin().host, mariadb_server::admin().port); }
    QString runsFolder() const { return journalFolder() + QStringLiteral("/SQLite"); }
    // Rows on the server: all, distinct numbers, and the highest number + 1.
    QVariantList server_rows()
    {
        QVariantList row;
        // With numbers starting at 0, rows 0 to 4 give 5, 5, 5; one row sent twice gives 6, 5, 5;
        // a missing row 2 gives 4, 4, 5. An empty table gives 0, 0, 0 through coalesce.
        const QSqlError error = mariadb_server::exec_as(
            mariadb_server::admin(database),
            QStringLiteral("SELECT count(*), count(DISTINCT run_uid, n), coalesce(max(n) + 1, 0) FROM zorbit_rows"), &row);
        // EXPECT rather than ASSERT because the helper returns a value; callers check that three
        // values came back.
        EXPECT_FALSE(error.isValid()) << error.text().toStdString();
        return row;
    }

    QString database;
    QString user;
};

} // namespace

TEST_F(CliServer, SyncSendsWhatWaitsAndRunsServerListsItWithTheBench)
{
    settings();
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-3600);
    // Two runs in the past, an hour and fifty minutes ago, with 1234 and 66 rows.
    ASSERT_GT(run_files::store(runsFolder(), run_files::transmitter(t0), run_files::rows(1234)), 0);
    ASSERT_GT(run_files::store(runsFolder(), run_files::transmitter(t0.addSecs(600)), run_files::rows(66)), 0);

    Result r = run({QStringLiteral("sync"), QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonObject told = object(r.out);
    // 1234 + 66 = 1300 measurements go in one sync, and both runs are told as ended.
    EXPECT_EQ(told[QStringLiteral("measurements")].toInt(), 1300);
    EXPECT_EQ(told[QStringLiteral("runs_ended")].toInt(), 2);
    EXPECT_EQ(told[QStringLiteral("waiting")].toInt(), 0);

    // Everything was sent, so a second sync finds nothing waiting.
    r = run({QStringLiteral("sync")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Sent 0 measurements, 0 run ends and 0 journal lines"))) << r.out.toStdString();

    r = run({QStringLiteral("runs"), QStringLiteral("--server"), QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QList<QJsonObject> listed = objects(r.out);
    ASSERT_EQ(listed.size(), 2);
    // The later run, started 600 seconds after the first, comes first in the list.
    EXPECT_EQ(listed[0][QStringLiteral("measurements")].toInt(), 66) << "newest first";
    EXPECT_EQ(listed[1][QStringLiteral("measurements")].toInt(), 1234);
    // The bench is the host name of the machine the sync ran on.
    EXPECT_EQ(listed[1][QStringLiteral("bench")].toString(), QSysInfo::machineHostName());
    EXPECT_EQ(listed[1][QStringLiteral("product_code")].toString(), QStringLiteral("F01234E07P0056"));
}

// A server that cannot be reached: either no host in the settings at all, or a local port where
// nothing listens.
struct Unreachable {
    const char *name;
    bool host_set;
    uint16_t port;
    const char *says;
};

class CliServerFailure : public CliServer, public ::testing::WithParamInterface<Unreachable>
{
};

TEST_P(CliServerFailure, SyncExitsOneAndSaysWhy)
{
    const Unreachable &c = GetParam();
    // Without host_set no settings file is written, which gives the "no server set" case.
    if (c.host_set)
        settings(QStringLiteral("127.0.0.1"), c.port);
    for (const QString &command : {QStringLiteral("sync"), QStringLiteral("runs")}) {
        QStringList args{command};
        if (command == QLatin1String("runs"))
            args << QStringLiteral("--server");
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << command.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // The same failure with --json is an object on standard error whose kind is server; args
        // grows in place, which is harmless since it is built afresh for each command.
        const Result j = run(args << QStringLiteral("--json"));
        EXPECT_EQ(object(j.err)[QStringLiteral("kind")].toString(), QStringLiteral("server")) << j.err.toStdString();
    }
}

const Unreachable UnreachableCases[] = {
    {"NoHostSet", false, 0, "No database server is set"},
    {"NothingListens", true, 1, "refused the connection on port 1"},
};

INSTANTIATE_TEST_SUITE_P(Servers, CliServerFailure, ::testing::ValuesIn(UnreachableCases),
                         [](const ::testing::TestParamInfo<Unreachable> &info) { return std::string(info.param.name); });

TEST_F(CliServer, ASyncKilledAgainAndAgainLeavesNoDoubleAndNoGap)
{
    settings();
    // 120 000 rows, so a sync lasts long enough for most of the delays below to kill it in the
    // middle.
    constexpr int Rows = 120'000;
    ASSERT_GT(run_files::store(runsFolder(), run_files::transmitter(QDateTime::currentDateTime()), run_files::rows(Rows)),
              0);
    int killed = 0;
    for (int delay_ms : {150, 400, 700, 1000, 1500, 2000}) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(ZORBIT_CLI), {QStringLiteral("sync")});
        ASSERT_TRUE(p.waitForStarted());
        // A sync that ends within its delay is left alone; one still running is killed without
        // warning.
        if (!p.waitForFinished(delay_ms)) {
            ::kill(pid_t(p.processId()), SIGKILL);
            ASSERT_TRUE(p.waitForFinished(10000));
            ++killed;
        }
        const QVariantList rows = server_rows();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0], rows[1]) << "no row twice after a kill at " << delay_ms << " ms";
        // With no duplicates, a count equal to the highest number + 1 means exactly the rows 0 to
        // count − 1 are on the server.
        EXPECT_EQ(rows[0].toLongLong(), rows[2].toLongLong()) << "no gap after a kill at " << delay_ms << " ms";
    }
    EXPECT_GT(killed, 0) << "every sync ended before its kill: the run is too short to show anything";
    // A last sync, left to finish, sends whatever still waits, after which all 120 000 rows are on
    // the server, each once.
    const Result r = run({QStringLiteral("sync"), QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(object(r.out)[QStringLiteral("waiting")].toInt(), 0);
    const QVariantList rows = server_rows();
    EXPECT_EQ(rows.value(0).toLongLong(), Rows);
    EXPECT_EQ(rows.value(1).toLongLong(), Rows);
}
