// Memory image files through the command line: what `dump` prints, `restore` takes back, on a
// transmitter whatever rule its chip keeps its checksum by; a file of the earlier release is taken
// where its checksum is the one those files were always taken with.
#include "cli_fixture.h"
#include "transmitter/OrvelMemory.h"
#include "transmitter/memory_image_file.h"
#include "transmitter/readdress_journal.h"

namespace {

struct RoundTrip {
    const char *name;
    const char *rule;
    bool earlier;     // the file as the earlier release's dump printed it: the words alone
    int status;       // of the restore
    const char *says; // on standard error, when refused
};

const RoundTrip RoundTrips[] = {
    {"Sum16ChipFromItsDump", "sum16", false, 0, ""},
    {"Crc16ChipFromItsDump", "crc16", false, 0, ""},
    {"Crc16ChipFromAnEarlierReleaseFile", "crc16", true, 0, ""},
    // Such a file has nothing but the earlier release's checksum to vouch for it.
    {"Sum16ChipFromAnEarlierReleaseFile", "sum16", true, 2, "does not match its words"},
};

class DumpThenRestore : public Cli, public ::testing::WithParamInterface<RoundTrip>
{
};

} // namespace

TEST_P(DumpThenRestore, BringsTheTransmitterBackToItsAddressAndImage)
{
    const RoundTrip &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(useScenario(QStringLiteral("[transmitter.main]\naddress = 0x28\nchecksum_rule = ") +
                                        QLatin1String(c.rule) + u'\n'));
    const Result dump = run({QStringLiteral("dump"), QStringLiteral("--address"), QStringLiteral("0x28")});
    ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
    T_DeviceMemory saved;
    ASSERT_EQ(memory_image_file::parse(dump.out, saved), QString());
    ASSERT_TRUE(saved.Get_complete());
    ASSERT_EQ(saved.at(OrvelWords::Checksum).value() == memory_image_file::earlier_release_checksum(saved),
              QByteArray(c.rule) == "crc16")
        << "the chip's own rule gave its Checksum";
    const QString file = fHome.filePath(QStringLiteral("image.txt"));
    {
        QFile f(file); // dump > image.txt
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((c.earlier ? dump.out.left(dump.out.indexOf(QStringLiteral("Memory error"))) : dump.out).toUtf8());
    }

    const Result moved = run({QStringLiteral("readdress"), QStringLiteral("--address"), QStringLiteral("0x28"),
                              QStringLiteral("--to"), QStringLiteral("0x31"), QStringLiteral("--yes")});
    ASSERT_EQ(moved.status, 0) << moved.err.toStdString();
    ASSERT_EQ(chip().current_page, 1);

    const Result restored = run({QStringLiteral("restore"), QStringLiteral("--address"), QStringLiteral("0x31"),
                                 QStringLiteral("--image"), file, QStringLiteral("--yes")});
    EXPECT_EQ(restored.status, c.status) << restored.err.toStdString();
    const iowsim_transmitter_info after = chip();
    if (c.status != 0) {
        EXPECT_TRUE(restored.err.contains(QLatin1String(c.says))) << restored.err.toStdString();
        EXPECT_EQ(after.current_page, 1) << "nothing written";
        EXPECT_EQ(scannedAddresses(), QStringList{QStringLiteral("0x31")});
        return;
    }
    EXPECT_FALSE(after.memory_error);
    EXPECT_EQ(after.current_page, 2);
    for (int a = 0; a < T_DeviceMemory::RegisterCount; ++a)
        EXPECT_EQ(after.pages[after.current_page][a], saved.at(a).value()) << a;
    EXPECT_EQ(scannedAddresses(), QStringList{QStringLiteral("0x28")});
    const QList<QStringList> journal = readdress_journal::read(journalFolder());
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[0][readdress_journal::ProcedureColumn], QStringLiteral("restore"));
    EXPECT_EQ(journal[0][readdress_journal::Outcome], QStringLiteral("success"));
}

INSTANTIATE_TEST_SUITE_P(Files, DumpThenRestore, ::testing::ValuesIn(RoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.name); });
