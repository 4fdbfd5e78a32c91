// A change of address through the command line when an answer of the adapter comes late, or a
// write leaves the transmitter damaged: what it prints, its exit status, and the way back.
#include "cli_fixture.h"
#include "transmitter/readdress_journal.h"

namespace {

const QString Single = QStringLiteral("[transmitter.t]\naddress = 0x28\n");

QStringList change(const QStringList &more = {})
{
    return QStringList{QStringLiteral("readdress"), QStringLiteral("--address"), QStringLiteral("0x28"),
                       QStringLiteral("--to"), QStringLiteral("0x31"), QStringLiteral("--yes")} +
           more;
}

// The number of the I2C request (counted from 1, as the simulation counts) that writes `command`,
// in the traffic a verbose run printed.
int request_number(const QString &verbose, const QString &command)
{
    int n = 0;
    for (const QString &line : verbose.split(u'\n')) {
        if (!line.startsWith(QStringLiteral(">> pipe 1: 02 ")) && !line.startsWith(QStringLiteral(">> pipe 1: 03 ")))
            continue;
        ++n;
        const QStringList bytes = line.mid(int(qstrlen(">> pipe 1: "))).split(u' ');
        if (bytes.value(0) == QStringLiteral("02") && bytes.value(3) == command)
            return n;
    }
    return 0;
}

} // namespace

TEST_F(Cli, ALateChecksumAcknowledgementIsASuccessThatSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(useScenario(Single));
    const Result clean = run(change({QStringLiteral("-v")}));
    ASSERT_EQ(clean.status, 0) << clean.err.toStdString();
    const int nth = request_number(clean.err, QStringLiteral("AA"));
    ASSERT_GT(nth, 0);

    QFile::remove(statePath());
    ASSERT_NO_FATAL_FAILURE(useScenario(QStringLiteral("[adapter]\nlate_answer = %1 1200\n").arg(nth) + Single));
    const Result r = run(change({QStringLiteral("--json")}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject ended = object(r.out.trimmed());
    EXPECT_EQ(ended[QStringLiteral("outcome")].toString(), QStringLiteral("success"));
    EXPECT_EQ(ended[QStringLiteral("late")].toBool(), true);
    EXPECT_EQ(ended[QStringLiteral("answers_at")].toString(), QStringLiteral("0x31"));
    const iowsim_transmitter_info t = chip();
    EXPECT_EQ(t.current_page, 1) << "one change used";
    EXPECT_EQ(t.memory_error, 0);

    const Result text = run({QStringLiteral("scan")});
    EXPECT_EQ(text.status, 0);
    EXPECT_TRUE(text.out.contains(QStringLiteral("0x31"))) << text.out.toStdString();
}

TEST_F(Cli, AFailedWriteNamesTheWayBackAndScanWarnsOfTheMemoryError)
{
    // The address word is refused: the new page comes up half written at 0x00.
    ASSERT_NO_FATAL_FAILURE(useScenario(Single + QStringLiteral("nack = 0x42\n")));
    const Result r = run(change());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the memory was written and may be damaged"))) << r.err.toStdString();
    const QList<QStringList> journal = readdress_journal::read(journalFolder());
    ASSERT_EQ(journal.size(), 1);
    const QString before = readdress_journal::file_path(journalFolder(), journal[0][readdress_journal::BeforeImage]);
    EXPECT_TRUE(r.err.contains(QStringLiteral("`orvel-zorbit-cli restore --address 0x00 --image ") + before + u'`'))
        << r.err.toStdString();

    const Result scan = run({QStringLiteral("scan"), QStringLiteral("--json")});
    EXPECT_EQ(scan.status, 0);
    EXPECT_TRUE(scan.err.contains(QStringLiteral("reports a memory error"))) << scan.err.toStdString();
    const QList<QJsonObject> found = objects(scan.out);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][QStringLiteral("memory_error")].toBool(), true);
    EXPECT_EQ(found[0][QStringLiteral("calibrated")].toBool(), false) << "a damaged page holds no calibration to trust";

    // The way back the message names, on a transmitter that takes its address word again.
    ASSERT_NO_FATAL_FAILURE(useScenario(Single));
    const Result back = run({QStringLiteral("restore"), QStringLiteral("--address"), QStringLiteral("0x00"),
                             QStringLiteral("--image"), before, QStringLiteral("--yes")});
    EXPECT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_EQ(scannedAddresses(), QStringList{QStringLiteral("0x28")});
}
