// The helper the server tests use, against the test command's MariaDB server: databases,
// accounts and their rights, statements from several threads, and when a test may skip.
#include "mariadb_server.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <gtest/gtest-spi.h>
#include <thread>
#include <vector>

namespace {

using mariadb_server::admin;
using mariadb_server::exec;
using mariadb_server::exec_as;

// Environment variables changed for one scope and put back afterwards.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;
    // Restores in the reverse order of set(), so for a variable set twice the value from before
    // the guard is the one left.
    ~EnvGuard()
    {
        for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    // A null value unsets it.
    void set(const char *name, const QByteArray &value)
    {
        // Keeps whether the variable was set at all, since qgetenv gives an empty array both for
        // an unset variable and for one set to nothing.
        fSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

private:
    // name is kept as a pointer and must stay valid until the guard is destroyed; the tests pass
    // string literals.
    struct Saved {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> fSaved;
};

// The server's error number, empty on success.
QString code(const QSqlError &error)
{
    // Comparing with an empty string lets a failure message show the unexpected number rather than
    // a bare false.
    return error.type() == QSqlError::NoError ? QString() : error.nativeErrorCode();
}

QString unique(const char *stem)
{
    // The pid keeps accounts of parallel test processes apart, since create_user drops an account
    // of the same name first.
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
}

void needsServer()
{
    // In a function of its own so that EXPECT_FATAL_FAILURE can catch the guard's FAIL(); FAIL and
    // GTEST_SKIP return from the enclosing function, which must return void.
    ZORBIT_REQUIRE_MARIADB();
}

} // namespace

TEST(MariadbServer, FreshDatabasesAreNewEmptyWritableAndGoWithTheirGuard)
{
    ZORBIT_REQUIRE_MARIADB();
    QString dropped;
    {
        const mariadb_server::ScopedDatabase a(QStringLiteral("zorbit_helper"));
        const mariadb_server::ScopedDatabase b(QStringLiteral("zorbit_helper"));
        ASSERT_FALSE(a.name().isEmpty()) << a.error().toStdString();
        ASSERT_FALSE(b.name().isEmpty()) << b.error().toStdString();
        // Both guards have the same prefix, so only the serial part of the name keeps them apart.
        EXPECT_NE(a.name(), b.name());

        QVariantList row;
        ASSERT_EQ(code(exec_as(admin(a.name()), QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                                                "WHERE table_schema = DATABASE()"),
                               &row)),
                  QString());
        // DATABASE() is the database the connection was opened on, here a's.
        EXPECT_EQ(row.value(0).toInt(), 0) << "a fresh database has no tables";

        EXPECT_EQ(exec(QStringLiteral("CREATE TABLE t (v INT)"), a.name()), QString());
        EXPECT_EQ(exec(QStringLiteral("INSERT INTO t VALUES (5), (7)"), a.name()), QString());
        ASSERT_EQ(code(exec_as(admin(a.name()), QStringLiteral("SELECT SUM(v) FROM t"), &row)), QString());
        // 5 + 7.
        EXPECT_EQ(row.value(0).toInt(), 12);
        // Copied out, since the guard and its name are gone after the block.
        dropped = a.name();
    }
    // Opening a connection with a dropped database as its default fails at once, with the server's
    // 1049.
    EXPECT_EQ(code(exec_as(admin(dropped), QStringLiteral("SELECT 1"))), QStringLiteral("1049"))
        << "the guard drops its database (1049: unknown database)";
}

TEST(MariadbServer, ExecSaysWhatTheServerRefused)
{
    ZORBIT_REQUIRE_MARIADB();
    EXPECT_EQ(exec(QStringLiteral("SELECT 1")), QString());
    const QString error = exec(QStringLiteral("SELEC 1"));
    // 1064 is the server's syntax error; exec returns it inside the text.
    EXPECT_TRUE(error.contains(QLatin1String("1064"))) << "a syntax error: " << error.toStdString();
    // The unknown database already stops the connection from opening.
    EXPECT_TRUE(exec(QStringLiteral("SELECT 1"), QStringLiteral("zorbit_no_such_db")).contains(QLatin1String("1049")));
}

TEST(MariadbServer, AccountsHaveTheirPasswordAndOnlyTheirRights)
{
    ZORBIT_REQUIRE_MARIADB();
    const mariadb_server::ScopedDatabase db(QStringLiteral("zorbit_rights"));
    ASSERT_FALSE(db.name().isEmpty()) << db.error().toStdString();
    ASSERT_EQ(exec(QStringLiteral("CREATE TABLE t (v INT)"), db.name()), QString());

    const QString onDb = QStringLiteral(" ON `%1`.*").arg(db.name());
    const QString reader = unique("zh_reader");
    const QString writer = unique("zh_writer");
    // Recreated with less: the earlier password and rights must be gone. The password has the
    // characters a statement must escape.
    ASSERT_EQ(mariadb_server::create_user(reader, QStringLiteral("old-pw"), {QStringLiteral("INSERT, SELECT") + onDb}),
              QString());
    // Holds a quote and a backslash, which create_user has to escape; the case below with the
    // shorter "r'p" must fail, which shows the whole value reached the server.
    const QString readerPassword = QStringLiteral("r'p\\w");
    ASSERT_EQ(mariadb_server::create_user(reader, readerPassword, {QStringLiteral("SELECT") + onDb}), QString());
    ASSERT_EQ(mariadb_server::create_user(writer, QStringLiteral("w-pw"), {QStringLiteral("INSERT, SELECT") + onDb}),
              QString());

    const struct {
        const char *what;
        QString user;
        QString password;
        const char *sql;
        const char *code; // empty: allowed; else the error numbers that may come, separated by spaces
    } cases[] = {
        {"the reader reads", reader, readerPassword, "SELECT COUNT(*) FROM t", ""},
        {"the reader may not write", reader, readerPassword, "INSERT INTO t VALUES (1)", "1142"},
        {"the writer writes", writer, QStringLiteral("w-pw"), "INSERT INTO t VALUES (1)", ""},
        {"the writer may not drop", writer, QStringLiteral("w-pw"), "DROP TABLE t", "1142"},
        {"a wrong password", reader, QStringLiteral("r'p"), "SELECT 1", "1045"},
        {"the password before the account was recreated", reader, QStringLiteral("old-pw"), "SELECT 1", "1045"},
        // The server answers an unknown name as it would one of a random login method (1698 for
        // one without password), so that names cannot be guessed.
        {"an account never made", unique("zh_nobody"), QStringLiteral("x"), "SELECT 1", "1045 1698"},
    };
    // Each case logs in with its own account on the test database, on the administrator's host and
    // port.
    for (const auto &c : cases) {
        server_failure::Params p = admin(db.name());
        p.user = c.user;
        p.password = c.password;
        const QSqlError error = exec_as(p, QLatin1String(c.sql));
        // "1045 1698" gives two accepted numbers and an empty code gives none, which means the
        // statement must succeed.
        const QStringList allowed = QString::fromLatin1(c.code).split(u' ', Qt::SkipEmptyParts);
        if (allowed.isEmpty())
            EXPECT_EQ(code(error), QString()) << c.what << ": " << error.text().toStdString();
        else
            EXPECT_TRUE(allowed.contains(code(error))) << c.what << ": " << error.text().toStdString();
    }

    // The accounts outlive the database guard, so they are dropped here; this runs only when no
    // ASSERT above ended the test.
    EXPECT_EQ(exec(QStringLiteral("DROP USER '%1'@'%', '%2'@'%'").arg(reader, writer)), QString());
}

TEST(MariadbServer, StatementsFromSeveralThreadsAtOnce)
{
    ZORBIT_REQUIRE_MARIADB();
    const mariadb_server::ScopedDatabase db(QStringLiteral("zorbit_threads"));
    ASSERT_FALSE(db.name().isEmpty()) << db.error().toStdString();
    ASSERT_EQ(exec(QStringLiteral("CREATE TABLE t (worker INT, n INT)"), db.name()), QString());

    constexpr int kWorkers = 4;
    constexpr int kEach = 10;
    // Each worker writes only its own slot, so no lock is needed; the main thread reads the slots
    // only after the joins.
    std::vector<QString> firstError(kWorkers); // one slot per worker
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // db and firstError are captured by reference; both outlive the threads, which are all
        // joined below.
        workers.emplace_back([&db, &firstError, w] {
            for (int n = 0; n < kEach; ++n) {
                // Each insert runs on its own connection, registered under a name taken from the
                // atomic counter, while the other threads do the same.
                const QString error = exec(QStringLiteral("INSERT INTO t VALUES (%1, %2)").arg(w).arg(n), db.name());
                // Only the first error of each worker is kept.
                if (!error.isEmpty() && firstError[w].isEmpty())
                    firstError[w] = error;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (int w = 0; w < kWorkers; ++w)
        EXPECT_EQ(firstError[w], QString()) << "worker " << w;

    QVariantList row;
    ASSERT_EQ(code(exec_as(admin(db.name()), QStringLiteral("SELECT COUNT(DISTINCT worker, n) FROM t"), &row)),
              QString());
    // 4 workers × 10 inserts = 40 distinct (worker, n) pairs; a lost insert makes the count fall
    // short.
    EXPECT_EQ(row.value(0).toInt(), kWorkers * kEach);
}

TEST(MariadbServer, AvailableOnlyWhereTheAdministratorGetsIn)
{
    ZORBIT_REQUIRE_MARIADB();
    const struct {
        const char *what;
        const char *variable;
        QByteArray value; // null: unset
        bool control;
        const char *why;
    } cases[] = {
        {"no host", "ZORBIT_TEST_MARIADB_HOST", {}, false, "ZORBIT_TEST_MARIADB_HOST is not set"},
        {"no user", "ZORBIT_TEST_MARIADB_USER", {}, false, "ZORBIT_TEST_MARIADB_USER is not set"},
        {"a wrong password", "ZORBIT_TEST_MARIADB_PASSWORD", "wrong", false, "Access denied"},
        {"nothing on the port", "ZORBIT_TEST_MARIADB_PORT", "1", false, "Can't connect"},
        {"no control script", "ZORBIT_TEST_MARIADB_CTL", {}, true, "ZORBIT_TEST_MARIADB_CTL is not set"},
    };
    // Each case changes one variable in a guard of its own, which puts it back at the end of the
    // iteration, before the next case.
    for (const auto &c : cases) {
        EnvGuard env;
        env.set(c.variable, c.value);
        // "Access denied" and "Can't connect" are matched as parts of the message that
        // unavailable_reason passes on from the probe.
        const QString why = mariadb_server::unavailable_reason(c.control);
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << c.what << ": " << why.toStdString();
    }
    QString why;
    // Shows that every guard put the environment back; a change left behind would make this fail.
    EXPECT_TRUE(mariadb_server::available(&why)) << "with the settings back: " << why.toStdString();
    EXPECT_EQ(why, QString());
}

TEST(MariadbServerGuard, UnderCiAMissingServerFailsTheTestInsteadOfSkippingIt)
{
    // Needs no server: with the host unset the guard stops at its first check, and with CI=true it
    // must fail instead of skipping.
    EnvGuard env;
    env.set("CI", "true");
    env.set("ZORBIT_TEST_MARIADB_HOST", {});
    // Checks that needsServer produced a fatal failure containing this text, and keeps that
    // failure from failing this test.
    EXPECT_FATAL_FAILURE(needsServer(), "CI=true, so this fails instead of skipping");
}
