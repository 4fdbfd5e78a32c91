// The options dialog's database panel: what it shows and stores, and its connection test.
#include "options_fixture.h"
#include "dialog_driver.h"
#include "qt_printers.h"
#include "wait_until.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>

TEST_F(Options, ServerConnectionIsShownAndStoredOnOk)
{
    ini->Set_dbHost(QStringLiteral("db.lab"));
    ini->Set_dbPort(3307);
    ini->Set_dbTimeout(12);
    ini->Set_dbName(QStringLiteral("runs"));
    ini->Set_dbLoginName(QStringLiteral("bench"));
    ini->Set_dbRequireTLS(true);
    // A password kept in the settings file is moved into the secret store when the dialog is
    // shown. This is why the file's copy reads empty afterwards.
    ini->Set_dbPassword(QStringLiteral("from-file")); // moves into the secret store when shown
    dialog->show();
    auto *type = child<QComboBox>("db_type_combo");
    EXPECT_EQ(type->currentData().toString(), QStringLiteral("mysql"));
    EXPECT_EQ(type->currentText(), QStringLiteral("MySQL / MariaDB"));
    EXPECT_EQ(child<QLineEdit>("db_host_edit")->text(), QStringLiteral("db.lab"));
    EXPECT_EQ(child<QSpinBox>("db_port_spin")->value(), 3307);
    EXPECT_EQ(child<QSpinBox>("db_timeout_spin")->value(), 12);
    EXPECT_EQ(child<QLineEdit>("db_name_edit")->text(), QStringLiteral("runs"));
    EXPECT_EQ(child<QLineEdit>("db_user_edit")->text(), QStringLiteral("bench"));
    EXPECT_TRUE(child<QCheckBox>("db_tls_check")->isChecked());
    auto *password = child<QLineEdit>("db_password_edit");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), QStringLiteral("from-file"));
    EXPECT_EQ(ini->Get_dbPassword(), QString());
    dialog->hide();

    // Cancel comes first, so the Ok case starts from the unchanged values. After Cancel the secret
    // store still holds "from-file", since the move happened at showing.
    const CloseCase cases[] = {{"cancel_btn", QDialog::Rejected, false}, {"ok_btn", QDialog::Accepted, true}};
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.button);
        // The driver runs this callback while exec is modal, edits every field, and then closes
        // with the case's button.
        DialogDriver<Toption_Form> driver([&](Toption_Form &shown) {
            const auto edit = [&shown](const char *name) { return shown.findChild<QLineEdit *>(QString::fromLatin1(name)); };
            const auto spin = [&shown](const char *name) { return shown.findChild<QSpinBox *>(QString::fromLatin1(name)); };
            edit("db_host_edit")->setText(QStringLiteral("  db2.lab "));
            spin("db_port_spin")->setValue(3306);
            spin("db_timeout_spin")->setValue(5);
            edit("db_name_edit")->setText(QStringLiteral("journal"));
            edit("db_user_edit")->setText(QStringLiteral("line7"));
            edit("db_password_edit")->setText(QStringLiteral("n3w"));
            shown.findChild<QCheckBox *>(QStringLiteral("db_tls_check"))->setChecked(false);
            shown.findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(dialog->exec(), c.result);
        ASSERT_TRUE(driver.ran());
        // The host is stored trimmed: "  db2.lab " becomes "db2.lab".
        EXPECT_EQ(ini->Get_dbHost(), c.stored ? QStringLiteral("db2.lab") : QStringLiteral("db.lab"));
        EXPECT_EQ(ini->Get_dbPort(), c.stored ? 3306 : 3307);
        EXPECT_EQ(ini->Get_dbTimeout(), c.stored ? 5 : 12);
        EXPECT_EQ(ini->Get_dbName(), c.stored ? QStringLiteral("journal") : QStringLiteral("runs"));
        EXPECT_EQ(ini->Get_dbLoginName(), c.stored ? QStringLiteral("line7") : QStringLiteral("bench"));
        EXPECT_EQ(ini->Get_dbRequireTLS(), !c.stored);
        EXPECT_EQ(secrets->stored.value(TPasswordStore::Key), c.stored ? QStringLiteral("n3w") : QStringLiteral("from-file"));
        EXPECT_EQ(ini->Get_dbPassword(), QString()) << "never in the file beside the secret store";
    }

    // An unchanged password is not written again.
    const int calls = secrets->calls;
    // The password field is left as shown, so Ok must add only the one read made when the dialog
    // opened and no write.
    DialogDriver<Toption_Form> ok([](Toption_Form &shown) { shown.findChild<QPushButton *>(QStringLiteral("ok_btn"))->click(); });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(secrets->calls, calls + 1) << "the read at showing only";
}

TEST_F(Options, StoredTypeThisProgramDoesNotOfferIsKept)
{
    // "postgres" is not among the offered types, yet it stays selected and is written back
    // unchanged on Ok.
    ini->Set_dbType(QStringLiteral("postgres"));
    dialog->show();
    auto *type = child<QComboBox>("db_type_combo");
    EXPECT_EQ(type->currentData().toString(), QStringLiteral("postgres"));
    child<QPushButton>("ok_btn")->click();
    EXPECT_EQ(ini->Get_dbType(), QStringLiteral("postgres"));
}

namespace {

// Shown in the result label once the test is over.
bool testOver(Toption_Form &dialog)
{
    // The test counts as over only when it has stopped running and the button is enabled again, so
    // a test that has stopped but not yet re-enabled its button is still waited for.
    return !dialog.testRunning() && dialog.findChild<QPushButton *>(QStringLiteral("db_test_btn"))->isEnabled();
}

} // namespace

TEST_F(Options, ConnectionTestSaysWhatFailedWithoutFreezing)
{
    // Accepted by the system, never greeted: the test lasts its whole time-out.
    QTcpServer silent;
    // Port 0 lets the system pick a free port. The server accepts connections but never sends
    // anything, so a connection test against it lasts its whole time-out.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const struct {
        const char *host;
        int port;
        bool lasts; // for the whole time-out
        const char *expected;
    } cases[] = {{"no-such-host.invalid", 3306, false, "The server name no-such-host.invalid is not known: check the host name. ["},
                 {"127.0.0.1", silent.serverPort(), true, "The server 127.0.0.1 did not answer within 1 seconds."}};
    dialog->show();
    auto *button = child<QPushButton>("db_test_btn");
    auto *result = child<QLabel>("db_test_result_lbl");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        child<QLineEdit>("db_host_edit")->setText(QString::fromLatin1(c.host));
        child<QSpinBox>("db_port_spin")->setValue(c.port);
        child<QSpinBox>("db_timeout_spin")->setValue(1);
        bool servedMeanwhile = false;
        // The timer fires only when the event loop runs, so finding the test still running proves
        // that events were served during it. The quick-failing case may already be over when the
        // timer fires, so only the lasting case checks this.
        QTimer::singleShot(0, [&] { servedMeanwhile = dialog->testRunning(); });
        button->click();
        // The button is disabled and the label changes as soon as the click is made, before any
        // result arrives.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(result->text(), QStringLiteral("Testing the connection …"));
        ASSERT_TRUE(wait_until::pumping([&] { return testOver(*dialog); }, 30000));
        if (c.lasts) {
            EXPECT_TRUE(servedMeanwhile) << "the dialog's events were served while the test ran";
        }
        EXPECT_TRUE(result->text().startsWith(QString::fromLatin1(c.expected))) << result->text().toStdString();
        EXPECT_TRUE(result->styleSheet().contains(QLatin1String("#c62828"))) << "red";
        // The full result text also goes into the label's tooltip.
        EXPECT_EQ(result->toolTip(), result->text());
    }
    // A connection test reads the fields but writes nothing to the settings store.
    EXPECT_EQ(ini->Get_dbHost(), QString()) << "a test stores nothing";
}

TEST_F(Options, ClosedWhileATestRuns)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    dialog->show();
    child<QLineEdit>("db_host_edit")->setText(QStringLiteral("127.0.0.1"));
    child<QSpinBox>("db_port_spin")->setValue(silent.serverPort());
    child<QSpinBox>("db_timeout_spin")->setValue(1);

    // Hidden: the test is let go, the next opening starts clean.
    child<QPushButton>("db_test_btn")->click();
    ASSERT_TRUE(dialog->testRunning());
    // Cancel lets go of the running test, and testRunning turns false at once.
    child<QPushButton>("cancel_btn")->click();
    EXPECT_FALSE(dialog->testRunning());
    // Waiting for the global thread pool lets the abandoned test finish. The short pumping then
    // delivers any result it queued, which must not show up after reopening.
    QThreadPool::globalInstance()->waitForDone();
    wait_until::pumping([] { return false; }, 100);
    dialog->show();
    EXPECT_EQ(child<QLabel>("db_test_result_lbl")->text(), QString());
    EXPECT_TRUE(child<QPushButton>("db_test_btn")->isEnabled());

    // Destroyed: the result finds no dialog.
    child<QLineEdit>("db_host_edit")->setText(QStringLiteral("127.0.0.1"));
    child<QPushButton>("db_test_btn")->click();
    ASSERT_TRUE(dialog->testRunning());
    // Destroying the dialog mid-test must leave the late result nothing to touch. TearDown then
    // resets an already empty pointer.
    dialog.reset();
    QThreadPool::globalInstance()->waitForDone();
    wait_until::pumping([] { return false; }, 100);
}

TEST_F(Options, OkWithTheServerUntouchedWritesNoServerSettings)
{
    dialog->show();
    child<QPushButton>("ok_btn")->click();
    // The section is written only when a server value differs from the shown defaults.
    EXPECT_FALSE(ini->hasSection(QStringLiteral("dbconfig")))
        << "the defaults shown are not written: retention 0, type mysql, port 3306, time-out 30";
}

TEST_F(Options, ConnectionTestAgainstTheTestServerSaysConnectedInGreen)
{
    const QString host = qEnvironmentVariable("ZORBIT_TEST_MARIADB_HOST");
    // This test runs only when the environment names a MariaDB server to try.
    if (host.isEmpty())
        GTEST_SKIP() << "no MariaDB server given (ZORBIT_TEST_MARIADB_HOST)";
    const int port = qEnvironmentVariableIntValue("ZORBIT_TEST_MARIADB_PORT");
    dialog->show();
    child<QLineEdit>("db_host_edit")->setText(host);
    // An unset or zero port from the environment falls back to 3306, and the user falls back to
    // root.
    child<QSpinBox>("db_port_spin")->setValue(port > 0 ? port : 3306);
    child<QLineEdit>("db_user_edit")->setText(qEnvironmentVariable("ZORBIT_TEST_MARIADB_ROOT_USER", QStringLiteral("root")));
    child<QLineEdit>("db_password_edit")->setText(qEnvironmentVariable("ZORBIT_TEST_MARIADB_ROOT_PASSWORD"));
    child<QPushButton>("db_test_btn")->click();
    ASSERT_TRUE(wait_until::pumping([&] { return testOver(*dialog); }, 30000));
    auto *result = child<QLabel>("db_test_result_lbl");
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("Connected to ") + host + QStringLiteral(" (server version ")))
        << result->text().toStdString();
    // Success is shown in green, where failures use red.
    EXPECT_TRUE(result->styleSheet().contains(QLatin1String("#1b7a2e"))) << "green";
}
