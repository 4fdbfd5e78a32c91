/*
 * Lets tests reach the MariaDB server named by the ZORBIT_TEST_MARIADB_* environment variables.
 * admin() turns those variables into connection parameters. exec, exec_as, fresh_database and
 * create_user all go through run(), which registers a connection under a new name, runs its
 * statements in order and removes the connection again. unavailable_reason checks the variables
 * and then tries a login as the administrator. stop and start run the control script, and copy any
 * ZORBIT_TEST_MARIADB_ lines it prints back into the environment, so later admin() calls see a
 * changed port; the atomic serial counter is the only other shared state.
 */
#include "mariadb_server.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace mariadb_server {

namespace {

// Names of the variables read here; control() may overwrite any variable with this prefix from the
// script's output.
const char kHost[] = "ZORBIT_TEST_MARIADB_HOST";
const char kPort[] = "ZORBIT_TEST_MARIADB_PORT";
const char kUser[] = "ZORBIT_TEST_MARIADB_USER";
const char kPassword[] = "ZORBIT_TEST_MARIADB_PASSWORD";
const char kDir[] = "ZORBIT_TEST_MARIADB_DIR";
const char kCtl[] = "ZORBIT_TEST_MARIADB_CTL";

// Shared by nextConnectionName and fresh_database; fetch_add hands each caller, on any thread, a
// number no other caller got.
std::atomic<unsigned> gSerial{0};

QString nextConnectionName()
{
    // The first call gives mariadb_server_0 and the next gives mariadb_server_1; QSqlDatabase
    // keeps connections in a process-wide registry by name, so two threads must never use the same
    // name.
    return QStringLiteral("mariadb_server_%1").arg(gSerial.fetch_add(1));
}

// A string literal for a statement: the server reads backslashes as escapes.
QString literal(QString text)
{
    // Backslashes are doubled and quotes doubled, then the whole is quoted: the password r'p\w
    // becomes 'r''p\\w'.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString describe(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // Appends the server's error number when there is one, as in "... [1049]"; the tests look for
    // these numbers in the text.
    return code.isEmpty() ? error.text() : error.text() + QStringLiteral(" [") + code + QLatin1Char(']');
}

// Statements one after the other on one connection, up to the first that fails.
QSqlError run(const server_failure::Params &params, const QStringList &statements, QVariantList *firstRow)
{
    const QString name = nextConnectionName();
    QSqlError error;
    {
        // The connection lives only inside this block, because removeDatabase below must come
        // after every QSqlDatabase and QSqlQuery using it has gone, or Qt reports the connection
        // as still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setDatabaseName(params.database);
        db.setUserName(params.user);
        db.setPassword(params.password);
        // Short to connect, so that a server that is down is told at once; longer to answer, for
        // statements that write.
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=60;"
                                            "MYSQL_OPT_WRITE_TIMEOUT=60")
                                 .arg(qMax(1, params.timeoutSeconds)));
        // A failed open runs no statement and returns the open error; for a server that is down
        // the restart test expects its type to be ConnectionError.
        if (!db.open()) {
            error = db.lastError();
        } else {
            for (const QString &statement : statements) {
                QSqlQuery query(db);
                // Stops at the first statement that fails, so for example the GRANTs after a
                // failed CREATE USER are not run, and the error returned is that statement's.
                if (!query.exec(statement)) {
                    error = query.lastError();
                    break;
                }
                // Only a SELECT that yields a row overwrites firstRow; with several such
                // statements the last one wins, and with no row firstRow stays as the caller
                // passed it.
                if (firstRow && query.isSelect() && query.next()) {
                    firstRow->clear();
                    for (int i = 0; i < query.record().count(); ++i)
                        firstRow->append(query.value(i));
                }
            }
            db.close();
        }
    }
    // Runs after db has left scope; since a name is never reused, removing it keeps the registry
    // from growing with each call.
    QSqlDatabase::removeDatabase(name);
    return error;
}

// Runs `ctl action dir` and waits; false, with the reason in why when given, if a variable is
// missing, the script cannot run, it outlasts 120 s, or it ends abnormally or nonzero (then its
// standard error is the reason).
bool control(const QString &action, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString ctl = qEnvironmentVariable(kCtl);
    const QString dir = qEnvironmentVariable(kDir);
    if (ctl.isEmpty() || dir.isEmpty())
        return fail(QStringLiteral("%1 and %2 name no control script and server folder").arg(kCtl, kDir));

    QProcess process;
    process.start(ctl, {action, dir});
    // A first start sets the server up, which takes a few seconds; the script itself gives up
    // after 30 s of waiting.
    if (!process.waitForFinished(120000)) {
        const QString reason = process.error() == QProcess::FailedToStart
                                   ? QStringLiteral("%1 could not be run: %2").arg(ctl, process.errorString())
                                   : QStringLiteral("%1 %2 did not end within 120 s").arg(ctl, action);
        // After a timeout the script is killed and waited for before returning, so it does not
        // keep running behind the test.
        process.kill();
        process.waitForFinished();
        return fail(reason);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("%1 %2 failed: %3")
                        .arg(ctl, action, QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
    // The server may have had to move to another port.
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    // A line such as ZORBIT_TEST_MARIADB_PORT=3307 is put into this process's environment, with
    // everything after the first '=' as the value; lines with another prefix or nothing before '='
    // are skipped.
    for (const QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith("ZORBIT_TEST_MARIADB_") && equals > 0)
            qputenv(line.left(equals).constData(), line.mid(equals + 1));
    }
    return true;
}

} // namespace

// Checks host, port and user, then with control the script and folder, and only then tries a
// login, so a missing variable is reported without any network access; an empty password is
// accepted.
QString unavailable_reason(bool control)
{
    for (const char *name : {kHost, kPort, kUser})
        if (qEnvironmentVariableIsEmpty(name))
            return QStringLiteral("no test MariaDB server: %1 is not set (scripts/test starts one)").arg(name);
    if (control)
        for (const char *name : {kCtl, kDir})
            if (qEnvironmentVariableIsEmpty(name))
                return QStringLiteral("the test MariaDB server cannot be stopped and started: %1 is not set").arg(name);
    const server_failure::Params params = admin();
    const server_failure::Outcome outcome = server_failure::probe(params);
    if (!outcome.connected())
        return QStringLiteral("the test MariaDB server at %1:%2 does not let %3 in: %4")
            .arg(params.host)
            .arg(params.port)
            .arg(params.user, outcome.serverText);
    return {};
}

bool available(QString *why)
{
    const QString reason = unavailable_reason();
    if (why)
        *why = reason;
    return reason.isEmpty();
}

bool required()
{
    // Only the exact value "true" counts; CI=1 or CI=TRUE does not.
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

server_failure::Params admin(const QString &database)
{
    server_failure::Params p;
    p.type = QStringLiteral("mysql");
    p.host = qEnvironmentVariable(kHost);
    // A missing or non-numeric port gives 0.
    p.port = uint16_t(qEnvironmentVariableIntValue(kPort));
    p.user = qEnvironmentVariable(kUser);
    p.password = qEnvironmentVariable(kPassword);
    p.database = database;
    // Short, so that a server that is down is reported within a few seconds.
    p.timeoutSeconds = 5;
    return p;
}

QSqlError exec_as(const server_failure::Params &params, const QString &sql, QVariantList *firstRow)
{
    return run(params, {sql}, firstRow);
}

QString exec(const QString &sql, const QString &database)
{
    const QSqlError error = run(admin(database), {sql}, nullptr);
    return error.type() == QSqlError::NoError ? QString() : describe(error);
}

QString fresh_database(const QString &prefix, QString *error)
{
    // Prefix zorbit_helper in process 4242 gives zorbit_helper_4242_7: the pid keeps parallel test
    // processes apart, the serial keeps one process's databases apart, and numbers skip because
    // connection names draw from the same counter.
    const QString name = QStringLiteral("%1_%2_%3")
                             .arg(prefix)
                             .arg(QCoreApplication::applicationPid())
                             .arg(gSerial.fetch_add(1));
    const QString failure = exec(QStringLiteral("CREATE DATABASE `%1`").arg(name));
    if (error)
        *error = failure;
    return failure.isEmpty() ? name : QString();
}

ScopedDatabase::ScopedDatabase(const QString &prefix)
{
    // fError stays empty when the database was created.
    fName = fresh_database(prefix, &fError);
}

ScopedDatabase::~ScopedDatabase()
{
    // Only a created database is dropped; the drop's result is ignored, and IF EXISTS lets it pass
    // when the test dropped it already.
    if (!fName.isEmpty())
        exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(fName));
}

QString create_user(const QString &name, const QString &password, const QStringList &grants)
{
    // One account for '%' only: a client on 127.0.0.1 is known to the server as 'localhost', and
    // an account of that host left from earlier would take its logins.
    const QString account = literal(name) + QStringLiteral("@'%'");
    // Dropping both host forms first means a second call starts from a new account, with none of
    // the earlier password or rights; IF EXISTS lets the first call pass.
    QStringList statements = {
        QStringLiteral("DROP USER IF EXISTS %1, %2@'localhost'").arg(account, literal(name)),
        QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(account, literal(password)),
    };
    // Each clause goes in as given: "SELECT ON `db`.*" becomes GRANT SELECT ON `db`.* TO
    // 'name'@'%'.
    for (const QString &grant : grants)
        statements << QStringLiteral("GRANT %1 TO %2").arg(grant, account);
    // All statements share one administrator connection; a failure part way leaves the account as
    // far as it got.
    const QSqlError error = run(admin(), statements, nullptr);
    return error.type() == QSqlError::NoError ? QString() : describe(error);
}

bool stop(QString *why)
{
    return control(QStringLiteral("stop"), why);
}

bool start(QString *why)
{
    return control(QStringLiteral("start"), why);
}

} // namespace mariadb_server
