// Twenty benches forwarding their recorded runs into one database server as fast as they can,
// for ZORBIT_BENCH_SECONDS (60 by default): the rows per second the server takes, its share of
// the machine's processors, and afterwards that each bench's rows are on the server exactly as
// far as the bench counted them sent, none missing, none twice. The server is the one the test
// command names (ZORBIT_TEST_MARIADB_*), else a private one started for the run.
#include "services/recording/run_database.h"
#include "services/recording/server_database.h"
#include "session/run_forwarder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Twenty forwarding threads run at once against the same database, each with its own local file
// and its own server connection.
constexpr int Benches = 20;
// Rows a bench holds per second of the measurement: more than it can send, so each one forwards
// all along (counted: benches_drained).
constexpr std::int64_t BacklogRowsPerSecond = 12'000;

// Where to reach the server, and how to stop it when this bench started it. own is set only after
// the start script succeeded; control and folder are then what the final stop call hands back to
// the script.
struct Server {
    server_failure::Params admin;
    QString folder; // the data folder, for the server's pid
    QString control;
    bool own = false;
};

// Reads the ZORBIT_TEST_MARIADB_* environment when a host is set there, else the KEY=value lines
// the start script prints; both feed the same parser below. Returns false when the script fails or
// runs past 120 s, or when no host line turned up.
bool start_server(Server &server, QTemporaryDir &place)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList lines;
    // Only the host variable decides which source is used; any other variable that is missing
    // leaves its field at the default.
    if (env.contains(QStringLiteral("ZORBIT_TEST_MARIADB_HOST"))) {
        for (const QString &key : env.keys())
            if (key.startsWith(QLatin1String("ZORBIT_TEST_MARIADB_")))
                lines << key + u'=' + env.value(key);
    } else {
        QProcess script;
        server.control = QStringLiteral(ZORBIT_SOURCE_DIR "/scripts/test_mariadb");
        server.folder = place.filePath(QStringLiteral("mariadb"));
        // The script gets a data folder inside the temporary directory, so the server's files go
        // away together with place.
        script.start(server.control, {QStringLiteral("start"), server.folder});
        if (!script.waitForFinished(120'000) || script.exitCode() != 0)
            return false;
        server.own = true;
        // SkipEmptyParts drops the empty piece after the trailing newline.
        lines = QString::fromUtf8(script.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    server.admin.type = QStringLiteral("mysql");
    server.admin.timeoutSeconds = 30;
    for (const QString &line : lines) {
        // section(u'=', 1) keeps everything after the first '=', so a value that itself contains
        // '=' survives whole; a line without '=' gives an empty value and matches no key.
        const QString key = line.section(u'=', 0, 0), value = line.section(u'=', 1);
        if (key == QLatin1String("ZORBIT_TEST_MARIADB_HOST"))
            server.admin.host = value;
        else if (key == QLatin1String("ZORBIT_TEST_MARIADB_PORT"))
            server.admin.port = uint16_t(value.toUInt());
        else if (key == QLatin1String("ZORBIT_TEST_MARIADB_USER"))
            server.admin.user = value;
        else if (key == QLatin1String("ZORBIT_TEST_MARIADB_PASSWORD"))
            server.admin.password = value;
        else if (key == QLatin1String("ZORBIT_TEST_MARIADB_DIR"))
            server.folder = value;
    }
    // An empty host is the only failure detected here; the other fields may stay empty.
    return !server.admin.host.isEmpty();
}

// Processor time the server has used, in seconds.
double server_cpu_seconds(const Server &server)
{
    // Reads the pid the server writes into its data folder, then that process's /proc stat entry;
    // returns -1 when either file cannot be opened.
    QFile pid_file(QDir(server.folder).filePath(QStringLiteral("mariadb.pid")));
    if (!pid_file.open(QIODevice::ReadOnly))
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid_file.readAll().trimmed())));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's closing bracket; utime and stime are the 14th and 15th.
    const QByteArray text = stat.readAll();
    // The command name inside the brackets may contain spaces, so the split starts two characters
    // past the last ')', skipping ") ". Index k is then the stat's field k+3, so indexes 11 and 12
    // are utime and stime. Summed ticks over ticks per second give seconds, e.g. 250 ticks at 100
    // per second is 2.5 s.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Runs one statement on a fresh connection named bench_admin and returns the failure text, empty
// on success. The inner block destroys db and q before removeDatabase, which must not run while a
// handle for that name still exists.
QString exec(const server_failure::Params &params, const QString &sql)
{
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_admin"));
        const server_failure::Outcome opened = server_failure::connect(db, params);
        if (!opened.connected()) {
            why = opened.serverText;
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                why = q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    return why;
}

// One forwarding bench. uid finds its run on the server, sent is filled only by the check after
// the run, and failure holds what its thread recorded.
struct Bench {
    run_forwarder::Config config;
    QString uid;
    std::int64_t sent = 0;
    QString failure;
};

// Builds a fresh database, a user and twenty local files, then times one round of concurrent
// forwarding. It then checks the server against each file's own record of what was sent and sets
// the counters; any recorded failure turns the result into a skip carrying all the failure texts.
void BM_TwentyBenchesForwardIntoOneServer(benchmark::State &state)
{
    QTemporaryDir place;
    Server server;
    if (!start_server(server, place)) {
        state.SkipWithError("no MariaDB server could be started");
        return;
    }
    // The process id in the name keeps concurrent runs on a shared server apart.
    const QString database = QStringLiteral("zorbit_load_%1").arg(QCoreApplication::applicationPid());
    server_failure::Params on_db = server.admin;
    on_db.database = database;
    // Each step runs only while why is still empty, so the first failure ends the chain and its
    // text becomes the skip reason.
    QString why = exec(server.admin, QStringLiteral("CREATE DATABASE `%1`").arg(database));
    for (const QString &statement : server_database::schema_statements())
        if (why.isEmpty())
            why = exec(on_db, statement);
    if (why.isEmpty())
        why = exec(server.admin, QStringLiteral("CREATE OR REPLACE USER 'zorbit_bench'@'%' IDENTIFIED BY 'bench'"));
    if (why.isEmpty())
        why = exec(server.admin, QStringLiteral("GRANT INSERT, SELECT ON `%1`.* TO 'zorbit_bench'@'%'").arg(database));
    if (!why.isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }

    // An unset variable gives 60.
    const int seconds = qEnvironmentVariableIsSet("ZORBIT_BENCH_SECONDS")
                            ? qEnvironmentVariableIntValue("ZORBIT_BENCH_SECONDS")
                            : 60;
    // Example: 60 seconds give 60 × 12 000 = 720 000 rows per bench. max(1, …) keeps at least 12
    // 000 rows even when seconds is zero or negative.
    const std::int64_t backlog = std::max(1, seconds) * BacklogRowsPerSecond;
    // Each bench's file holds a long run waiting to be sent, as after a day without the server.
    std::vector<Bench> benches(Benches);
    for (int b = 0; b < Benches; ++b) {
        Bench &bench = benches[std::size_t(b)];
        bench.config.server = on_db;
        bench.config.server.user = QStringLiteral("zorbit_bench");
        bench.config.server.password = QStringLiteral("bench");
        // Each bench has its own file in the temporary directory, so the threads never share a
        // local database.
        bench.config.runs_file = place.filePath(QStringLiteral("bench%1.sqlite").arg(b));
        bench.config.bench = QStringLiteral("bench-%1").arg(b);
        TRunDatabase local;
        run_database::Run run;
        run.started = QDateTime::currentDateTime();
        run.address = 0x28;
        run.product_code = QStringLiteral("F01234E07P0056");
        run.interval_ms = 10;
        std::vector<run_database::Row> rows;
        // n is both the row's index and the key the check below reads back; the time is n × 10 ms,
        // matching interval_ms, and the two words vary with n.
        for (std::int64_t n = 0; n < backlog; ++n)
            rows.push_back({n, n * 10, std::uint16_t(0x8000 + n % 4093), std::uint16_t(0x5C00 + n % 97)});
        // The three calls run in order and stop at the first non-empty error; append and the uid
        // taken below depend on the run that begin_run set up.
        if (!local.open(bench.config.runs_file, TRunDatabase::Access::ReadWrite).isEmpty() ||
            !local.begin_run(run).isEmpty() || !local.append(run.id, rows, {}).isEmpty()) {
            state.SkipWithError("a bench's file could not be made");
            return;
        }
        bench.uid = run.uid;
    }

    double elapsed = 0, cpu = 0;
    // Iterations(1) makes this body run once; elapsed and cpu live outside the loop so the
    // counters can use them.
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        const double cpu_before = server_cpu_seconds(server);
        QElapsedTimer clock;
        clock.start();
        for (Bench &bench : benches)
            threads.emplace_back([&bench, &stop] {
                TRunDatabase local;
                TServerDatabase remote;
                if (QString why = local.open(bench.config.runs_file, TRunDatabase::Access::ReadWrite); !why.isEmpty()) {
                    bench.failure = why;
                    return;
                }
                // Passes repeat until stop is set, a pass returns an error, the connection is
                // lost, or a pass moves no rows, which means the backlog is drained.
                server_failure::Outcome failure = remote.open(bench.config.server);
                while (failure.connected() && !stop) {
                    run_forwarder::Counts counts;
                    // forward_pass also receives stop, so a pass that is under way can see the
                    // flag.
                    if (!run_forwarder::forward_pass(bench.config, local, remote, counts, failure, stop).isEmpty())
                        break;
                    if (counts.rows == 0)
                        break;
                }
                // Only a lost connection is written to failure; a pass error ends the loop without
                // setting it.
                if (!failure.connected())
                    bench.failure = failure.serverText;
            });
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        stop = true;
        for (std::thread &t : threads)
            t.join();
        // elapsed includes the joins after stop, so it covers the last pass each thread finished.
        elapsed = double(clock.elapsed()) / 1000.0;
        cpu = server_cpu_seconds(server) - cpu_before;
    }

    // What each bench counted as sent is on the server, row for row, once.
    std::int64_t total = 0, lost = 0, doubled = 0, drained = 0;
    QString failures;
    {
        // A connection name separate from exec's bench_admin, opened once for all twenty checks.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_check"));
        server_failure::connect(db, on_db);
        for (Bench &bench : benches) {
            TRunDatabase local;
            local.open(bench.config.runs_file, TRunDatabase::Access::ReadOnly);
            // The file's unsent entry for this server holds how many rows have gone; no entry
            // means the whole run went, counted as the full backlog.
            const QList<run_database::Unsent> unsent = local.unsent(run_forwarder::server_key(bench.config.server));
            bench.sent = unsent.isEmpty() ? backlog : unsent.first().rows_sent;
            drained += bench.sent == backlog ? 1 : 0;
            QSqlQuery q(db);
            // For this run: the number of rows, the number of distinct n, and one past the highest
            // n (0 when there are no rows).
            q.prepare(QStringLiteral("SELECT count(*), count(DISTINCT n), coalesce(max(n) + 1, 0) FROM zorbit_rows "
                                     "WHERE run_uid = ?"));
            q.addBindValue(bench.uid);
            if (!q.exec() || !q.next()) {
                failures += q.lastError().text();
                continue;
            }
            const std::int64_t count = q.value(0).toLongLong(), distinct = q.value(1).toLongLong();
            total += bench.sent;
            // Counts rows the bench counted as sent whose n is absent, plus gaps below the highest
            // n. Example: sent 1000, the server holds n 0…989 and 995 once each, so distinct is
            // 991 and max + 1 is 996; lost = 9 + 5 = 14.
            lost += std::max<std::int64_t>(0, bench.sent - distinct) + (q.value(2).toLongLong() - distinct);
            // Each extra copy of an n adds one; e.g. 1003 rows with 1000 distinct gives 3.
            doubled += count - distinct;
            if (!bench.failure.isEmpty())
                failures += bench.failure + u' ';
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_check"));
    // The database is dropped, and a server this bench started is stopped, whatever the check
    // found.
    exec(server.admin, QStringLiteral("DROP DATABASE `%1`").arg(database));
    if (server.own)
        QProcess::execute(server.control, {QStringLiteral("stop"), server.folder});

    // total is what the benches counted as sent; e.g. 3 600 000 rows in 60 s gives 60 000 per
    // second.
    state.counters["rows_per_s"] = double(total) / elapsed;
    state.counters["rows"] = double(total);
    state.counters["lost"] = double(lost);
    state.counters["doubled"] = double(doubled);
    state.counters["benches_drained"] = double(drained);
    // Server processor seconds per wall second, divided by the logical core count: 0.5 means half
    // the machine's processors were busy on average.
    state.counters["server_cpu_share"] = cpu / elapsed / double(std::thread::hardware_concurrency());
    // The counters are set first, so they are still reported when failures turn the run into an
    // error.
    if (!failures.isEmpty())
        state.SkipWithError(failures.toStdString().c_str());
}

} // namespace

// One wall-clock iteration; the sleep inside makes up most of the reported time.
BENCHMARK(BM_TwentyBenchesForwardIntoOneServer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
