// The private MariaDB server of the test command (scripts/test_mariadb), named by the
// ZORBIT_TEST_MARIADB_* variables, for tests that need a real server.
// Threads: every function may be called from any thread; each statement gets a connection of
// its own, made and removed on the calling thread. stop() and start() act on the server all test
// processes share, so a test that calls them must run alone (SERIAL in zorbit_add_test).
#pragma once

#include "services/recording/server_failure.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <gtest/gtest.h>

namespace mariadb_server {

// Empty when the server is named and its administrator can log in (and, with `control`, the
// test command's control script is named too); otherwise why not.
QString unavailable_reason(bool control = false);

bool available(QString *why = nullptr);

// A missing server fails a test instead of skipping it (CI=true).
bool required();

// The administrator's connection parameters, on `database` when given.
server_failure::Params admin(const QString &database = {});

// Runs one statement with `params`; the error is of type NoError on success. `firstRow` gets the
// values of the result's first row, when there is one.
QSqlError exec_as(const server_failure::Params &params, const QString &sql, QVariantList *firstRow = nullptr);

// One statement as the administrator; empty on success, otherwise the error text.
QString exec(const QString &sql, const QString &database = {});

// A new empty database named <prefix>_<pid>_<n>; empty on failure, with the reason in `error`.
QString fresh_database(const QString &prefix, QString *error = nullptr);

// A fresh database that is dropped again when the guard goes.
class ScopedDatabase {
public:
    explicit ScopedDatabase(const QString &prefix);
    ~ScopedDatabase();
    ScopedDatabase(const ScopedDatabase &) = delete;
    ScopedDatabase &operator=(const ScopedDatabase &) = delete;

    const QString &name() const { return fName; } // empty when it could not be created
    const QString &error() const { return fError; }

private:
    QString fName;
    QString fError;
};

// (Re)creates the account `name` with `password` for every host, with the privileges of each
// GRANT clause in `grants` ("INSERT, SELECT ON db.*"); empty on success, otherwise the error.
QString create_user(const QString &name, const QString &password, const QStringList &grants);

// Stop and start the server through the control script; they return once it is down, or
// answers again (where it was, unless its port had been taken meanwhile).
bool stop(QString *why = nullptr);
bool start(QString *why = nullptr);

} // namespace mariadb_server

#define ZORBIT_MARIADB_GUARD_(control)                                                             \
    do {                                                                                           \
        const QString zorbitMariadbWhy_ = ::mariadb_server::unavailable_reason(control);           \
        if (!zorbitMariadbWhy_.isEmpty()) {                                                        \
            if (::mariadb_server::required())                                                      \
                FAIL() << "CI=true, so this fails instead of skipping: " << zorbitMariadbWhy_.toStdString(); \
            GTEST_SKIP() << zorbitMariadbWhy_.toStdString();                                       \
        }                                                                                          \
    } while (false)

// First statement of a test that needs the server: skips without one, fails under CI=true.
#define ZORBIT_REQUIRE_MARIADB() ZORBIT_MARIADB_GUARD_(false)
// The same for a test that also stops and starts it.
#define ZORBIT_REQUIRE_MARIADB_CONTROL() ZORBIT_MARIADB_GUARD_(true)
