// The database server that collects the runs and re-addressing journals of several benches. The
// program only adds rows and reads them: every statement is prepared, and a row sent again is
// ignored by the server (a run's uid and a row's number, a journal line's hash, are unique).
// Threading: one thread uses an instance, from open to close; instances on several threads are
// independent (each has a connection of its own).
#pragma once

#include "services/recording/run_database.h"
#include "services/recording/server_failure.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace server_database {

// The statements that create the program's tables on the server, from the file the README shows.
QStringList schema_statements();

// A run as the server holds it.
struct Run {
    run_database::Run run; // its id is -1; `rows` counts the rows the server holds
    QString bench;
};

// What one upload of a run carries; empty parts are left out.
struct RunPart {
    const run_database::Run *head = nullptr; // the run itself, sent with its first rows
    std::vector<run_database::Row> rows;
    std::vector<std::int64_t> breaks;
    QDateTime ended;           // valid once the run ended and all its rows are in this part or sent
    std::int64_t row_count = 0; // with `ended`: the rows of the whole run
};

} // namespace server_database

class TServerDatabase
{
public:
    TServerDatabase();
    ~TServerDatabase();
    TServerDatabase(const TServerDatabase &) = delete;
    TServerDatabase &operator=(const TServerDatabase &) = delete;

    server_failure::Outcome open(const server_failure::Params &params);
    void close();
    bool is_open() const;

    // One transaction: stored whole or not at all.
    server_failure::Outcome put(const QString &uid, const QString &bench, const server_database::RunPart &part);
    // Journal lines (the fields of readdress_journal::columns()), one transaction.
    server_failure::Outcome put_journal(const QString &bench, const QList<QStringList> &lines);

    // Newest first.
    QList<server_database::Run> runs(server_failure::Outcome *failure = nullptr);
    server_failure::Outcome read(const QString &uid, std::vector<run_database::Row> &rows,
                                 std::vector<std::int64_t> &breaks);
    // The journal lines of `bench` (all benches when empty), oldest first, without the bench.
    server_failure::Outcome read_journal(const QString &bench, QList<QStringList> &lines);

private:
    // A statement prepared once per connection.
    QSqlQuery *prepared(std::unique_ptr<QSqlQuery> &slot, const QString &sql, server_failure::Outcome &failure);
    // Runs `statements` in one transaction, committed when they succeed, else rolled back.
    server_failure::Outcome in_transaction(const std::function<server_failure::Outcome()> &statements);
    server_failure::Outcome put_rows(const QString &uid, const std::vector<run_database::Row> &rows);

    QString f_name; // the connection's, unique per instance
    bool f_open = false;
    std::unique_ptr<QSqlQuery> f_full_rows; // a whole chunk of rows
    std::unique_ptr<QSqlQuery> f_run, f_end, f_break, f_journal;
};
