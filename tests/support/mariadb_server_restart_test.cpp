// Stopping and starting the test command's MariaDB server, as the forwarding tests do in the
// middle of their work: down means no connection, and it comes back where it was with its data.
#include "mariadb_server.h"
#include "qt_printers.h"

namespace {

// Brings the server back should an assertion end the test while it is down.
class ServerBack {
public:
    ServerBack() = default;
    ServerBack(const ServerBack &) = delete;
    ServerBack &operator=(const ServerBack &) = delete;
    ~ServerBack()
    {
        if (fArmed)
            mariadb_server::start();
    }
    void disarm() { fArmed = false; }

private:
    bool fArmed = true;
};

} // namespace

TEST(MariadbServerRestart, ComesBackWhereItWasWithItsData)
{
    ZORBIT_REQUIRE_MARIADB_CONTROL();
    const mariadb_server::ScopedDatabase db(QStringLiteral("zorbit_restart"));
    ASSERT_FALSE(db.name().isEmpty()) << db.error().toStdString();
    ASSERT_EQ(mariadb_server::exec(QStringLiteral("CREATE TABLE t (v INT)"), db.name()), QString());
    ASSERT_EQ(mariadb_server::exec(QStringLiteral("INSERT INTO t VALUES (42)"), db.name()), QString());
    // Kept as it was, as a client keeps its settings.
    const server_failure::Params before = mariadb_server::admin(db.name());
    const QString select = QStringLiteral("SELECT v FROM t");

    QString why;
    ASSERT_TRUE(mariadb_server::stop(&why)) << why.toStdString();
    ServerBack back;
    const QSqlError down = mariadb_server::exec_as(before, select);
    EXPECT_EQ(down.type(), QSqlError::ConnectionError) << down.text().toStdString();
    EXPECT_FALSE(mariadb_server::available());
    EXPECT_TRUE(mariadb_server::stop(&why)) << "stopping it again is no failure: " << why.toStdString();

    ASSERT_TRUE(mariadb_server::start(&why)) << why.toStdString();
    back.disarm();
    QVariantList row;
    const QSqlError up = mariadb_server::exec_as(before, select, &row);
    ASSERT_EQ(up.type(), QSqlError::NoError) << "on the port it had: " << up.text().toStdString();
    EXPECT_EQ(row.value(0).toInt(), 42);

    EXPECT_TRUE(mariadb_server::start(&why)) << "a start finds it running: " << why.toStdString();
    EXPECT_EQ(mariadb_server::admin().port, before.port);
    EXPECT_EQ(mariadb_server::exec_as(before, select).type(), QSqlError::NoError);
}
