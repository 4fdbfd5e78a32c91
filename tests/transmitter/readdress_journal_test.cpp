// The journal of re-addressing attempts against the simulated adapter: one row per attempt with
// its outcome and failed step, the images before and after, a folder that cannot be written, an
// attempt put on disk before its write and one that never got its end.
#include "readdress_fixture.h"
#include "transmitter/memory_image_file.h"
#include "transmitter/readdress_journal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using readdress::Step;
namespace journal = readdress_journal;

namespace {

constexpr uint8_t OldAddress = 0x28;
constexpr uint8_t NewAddress = 0x30;

// Each test gets its own temporary directory with the journal folder inside it, so no test sees
// the rows or images of another.
class Journal : public ReaddressOnSim
{
protected:
    // One attempt as the window and the command line make it: journal written before the outcome
    // is used.
    readdress::Outcome attempt(bool yes, QString *error = nullptr)
    {
        // The attempt is begun before readdress runs, so it takes the state of the scanned
        // transmitter before anything is written; the before image that the row later names must
        // match the page read by the scan.
        const journal::Attempt a = journal::begin(*handler, NewAddress, journal::Procedure::Readdress);
        // The confirmation callback gives the same answer to every prompt; with false the
        // procedure stops at Confirm and the row says cancel, as in the Cancel case.
        const readdress::Outcome outcome =
            readdress::readdress(*handler, NewAddress, [yes](uint8_t) { return yes; });
        // record returns an empty string when the row and images were written, otherwise a reason;
        // the outcome is returned either way, so a journal that cannot be written never hides what
        // happened to the transmitter.
        const QString why = journal::record(folder(), a, outcome, *handler);
        // Only a caller that asks for the reason may see a non-empty one, as with the unwritable
        // folder; anywhere else any reason fails the test.
        if (error)
            *error = why;
        else
            EXPECT_EQ(why, QString());
        return outcome;
    }
    // The folder does not exist until the journal writes to it, which lets one test put a plain
    // file at this path first.
    QString folder() const { return fDir.filePath(QStringLiteral("Orvel_IIC_Zorbit")); }
    // read returns the rows without the header, newest first, one row per attempt even when the
    // file holds a started line and an end line for it.
    QList<QStringList> lines() { return journal::read(folder()); }
    // A saved image, read as restore reads it.
    T_DeviceMemory image(const QString &relative)
    {
        T_DeviceMemory out;
        // load checks the file as a restore would and returns a reason for an image the
        // transmitter flagged with a memory error, so this helper passes only for images fit to be
        // written back.
        EXPECT_EQ(memory_image_file::load(QDir(folder()).filePath(relative), out), QString());
        return out;
    }
    // A saved image as a record of what the transmitter held, broken or not.
    T_DeviceMemory record(const QString &relative)
    {
        QFile file(QDir(folder()).filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        T_DeviceMemory out;
        // parse reads the words without that check, so an image refused by load still yields what
        // the transmitter held.
        EXPECT_EQ(memory_image_file::parse(QString::fromUtf8(file.readAll()), out), QString());
        return out;
    }

    QTemporaryDir fDir;
};

// One row of the outcome table: the fault armed before the attempt and what the journal row and
// after image must then show.
struct AttemptCase {
    const char *name;
    int fault; // armed at once, 0 none
    // The fault's argument for the simulator: a command byte for a refused command, the word index
    // for a write the chip ignores.
    int value;
    bool yes;
    const char *outcome;
    const char *failed_step;
    // PageAfter is "1" when the attempt opened a page and "0" when it stopped before any page was
    // opened, as with Cancel, PageNotOpened and CommandModeRefused.
    const char *page_after;
    bool after_image;
    bool after_taken; // fit to be written back: the transmitter reported no memory error with it
};

class Attempts : public Journal, public ::testing::WithParamInterface<AttemptCase>
{
};

// clang-format off
const AttemptCase AttemptCases[] = {
    {"Success", 0, 0, true, "success", "", "1", true, true},
    {"Cancel", 0, 0, false, "cancel", "Confirm", "0", true, true},
    {"ChecksumRefused", IOWSIM_FAULT_NACK_COMMAND, 0xAA, true, "failure", "Checksum", "1", true, false},
    {"WordLost", IOWSIM_FAULT_IGNORE_WRITE, 0x07, true, "failure", "Verify", "1", true, false},
    // The transmitter refused to open a page: nothing written, it holds its image as before.
    {"PageNotOpened", IOWSIM_FAULT_NACK_COMMAND, 0x5E, true, "failure", "Write", "0", true, true},
    {"CommandModeRefused", IOWSIM_FAULT_NACK_COMMAND, 0xA9, true, "failure", "CommandMode", "0", true, true},
};
// clang-format on

} // namespace

TEST_P(Attempts, OneLineWithItsOutcomeAndTheImages)
{
    const AttemptCase &c = GetParam();
    // The scan comes first because the before image in the journal must equal the page it reads.
    ASSERT_NO_FATAL_FAILURE(scan());
    const T_DeviceMemory before = handler->Get_Device().Get_memory_page();
    // The fault is armed after the scan so the scan's own traffic is untouched; a fault of 0 arms
    // nothing.
    if (c.fault) {
        ASSERT_TRUE(sim.iowsim_set_fault(0, iowsim_fault(c.fault), c.value));
    }
    attempt(c.yes);
    // Faults are cleared before the chip is queried below, so reading its state is not hit by
    // them.
    sim.iowsim_clear_faults();

    const QList<QStringList> all = lines();
    ASSERT_EQ(all.size(), 1);
    const QStringList &line = all.first();
    ASSERT_EQ(line.size(), journal::ColumnCount);
    EXPECT_TRUE(QDateTime::fromString(line[journal::Time], Qt::ISODateWithMs).isValid()) << line[journal::Time].toStdString();
    EXPECT_EQ(line[journal::AdapterSerial], QStringLiteral("0000C0DE"));
    EXPECT_EQ(line[journal::ProductCode], QStringLiteral("F01234E07P0056"));
    EXPECT_EQ(line[journal::OldAddress], QStringLiteral("0x28"));
    EXPECT_EQ(line[journal::NewAddress], QStringLiteral("0x30"));
    // The default transmitter starts on page 0, so every case records "0" before.
    EXPECT_EQ(line[journal::PageBefore], QStringLiteral("0"));
    EXPECT_EQ(line[journal::PageAfter], QLatin1String(c.page_after));
    EXPECT_EQ(line[journal::Outcome], QLatin1String(c.outcome));
    EXPECT_EQ(line[journal::FailedStep], QLatin1String(c.failed_step));
    EXPECT_EQ(line[journal::ProcedureColumn], QStringLiteral("readdress"));

    // Image paths are relative to the journal folder, under images/, named after the product code
    // and ending in _before.txt.
    EXPECT_TRUE(line[journal::BeforeImage].startsWith(QStringLiteral("images/F01234E07P0056_")));
    EXPECT_TRUE(line[journal::BeforeImage].endsWith(QStringLiteral("_before.txt")));
    EXPECT_EQ(words(image(line[journal::BeforeImage])), words(before));
    EXPECT_EQ(!line[journal::AfterImage].isEmpty(), c.after_image);
    if (c.after_image) {
        const iowsim_transmitter_info chip = transmitter();
        // The words on the chip's current page, 0x17 of them, must be exactly what the after
        // record holds, whether or not that image is fit to be written back.
        const std::vector<uint16_t> held(chip.pages[chip.current_page], chip.pages[chip.current_page] + 0x17);
        EXPECT_EQ(words(record(line[journal::AfterImage])), held) << "what the transmitter holds";
        // Fit for a write back only where the transmitter, powered up with that page, reports no
        // memory error: its own judgement, whatever rule its checksum follows.
        EXPECT_EQ(!chip.memory_error, c.after_taken) << "the chip's own account";
        T_DeviceMemory checked;
        // The after image loads without a reason exactly when the chip reports no memory error;
        // for ChecksumRefused and WordLost it is kept as a record but refused.
        const QString why = memory_image_file::load(QDir(folder()).filePath(line[journal::AfterImage]), checked);
        EXPECT_EQ(why.isEmpty(), c.after_taken) << why.toStdString();
        if (!c.after_taken) {
            EXPECT_TRUE(why.endsWith(QStringLiteral("the transmitter reported a memory error when it was read")))
                << why.toStdString();
        }
        EXPECT_TRUE(line[journal::AfterImage].endsWith(QStringLiteral("_after.txt")));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Attempts, ::testing::ValuesIn(AttemptCases),
                         [](const ::testing::TestParamInfo<AttemptCase> &info) { return std::string(info.param.name); });

namespace {

// A transmitter whose chip keeps another checksum than the earlier release's files carry.
class JournalOfASum16Chip : public Journal
{
protected:
    // A chip following the sum16 checksum rule, which the test shows differs from the earlier
    // release's rule for these images.
    std::string scenario() override { return scenarioFile("[transmitter.main]\naddress = 0x28\nchecksum_rule = sum16\n"); }
};

} // namespace

TEST_F(JournalOfASum16Chip, ItsImagesAreTakenByWhatTheTransmitterReports)
{
    ASSERT_NO_FATAL_FAILURE(scan());
    ASSERT_TRUE(attempt(true).succeeded());
    const QList<QStringList> all = lines();
    ASSERT_EQ(all.size(), 1);
    for (const int column : {int(journal::BeforeImage), int(journal::AfterImage)}) {
        SCOPED_TRACE(all[0][column].toStdString());
        const T_DeviceMemory saved = image(all[0][column]);
        EXPECT_TRUE(saved.Get_complete());
        // The stored checksum differs from what the earlier release computes, yet image() loaded
        // it, so acceptance follows the transmitter's own report and not that rule.
        EXPECT_NE(saved.at(OrvelWords::Checksum).value(), memory_image_file::earlier_release_checksum(saved))
            << "the earlier release's rule would have refused it";
    }
    // After a success the after image equals the page the handler holds once the change is in
    // place.
    EXPECT_EQ(words(image(all[0][journal::AfterImage])), words(handler->Get_Device().Get_memory_page()));
}

namespace {

class JournalOfAChipWithAMemoryError : public Journal
{
protected:
    // With checksum = bad the chip reports a memory error from the start.
    std::string scenario() override { return scenarioFile("[transmitter.main]\naddress = 0x28\nchecksum = bad\n"); }
};

} // namespace

TEST_F(JournalOfAChipWithAMemoryError, ItsImagesAreKeptAsRecordsButNeverTaken)
{
    ASSERT_NO_FATAL_FAILURE(scan());
    attempt(true);
    const QList<QStringList> all = lines();
    ASSERT_EQ(all.size(), 1);
    // The failed step is written as the step name, a colon and the refusal, here the memory error
    // found in the check.
    EXPECT_EQ(all[0][journal::FailedStep], QStringLiteral("Check: MemoryError"));
    for (const int column : {int(journal::BeforeImage), int(journal::AfterImage)}) {
        SCOPED_TRACE(all[0][column].toStdString());
        ASSERT_FALSE(all[0][column].isEmpty());
        T_DeviceMemory checked;
        const QString why = memory_image_file::load(QDir(folder()).filePath(all[0][column]), checked);
        EXPECT_TRUE(why.endsWith(QStringLiteral("the transmitter reported a memory error when it was read")))
            << why.toStdString();
        // Both images are still written and complete, so the journal keeps what the chip held even
        // though neither may be written back.
        EXPECT_TRUE(record(all[0][column]).Get_complete()) << "still a record of what it held";
    }
}

TEST_F(Journal, EveryAttemptAddsALineNewestFirst)
{
    ASSERT_NO_FATAL_FAILURE(scan());
    attempt(false);
    // A second scan between the attempts; the second attempt then succeeds and the file holds both
    // rows.
    ASSERT_NO_FATAL_FAILURE(scan());
    attempt(true);
    const QList<QStringList> all = lines();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0][journal::Outcome], QStringLiteral("success"));
    EXPECT_EQ(all[1][journal::Outcome], QStringLiteral("cancel"));
    QFile file(journal::journal_file(folder()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Two attempts but only one header line at the top of the file.
    EXPECT_EQ(file.readLine().trimmed(), journal::columns().join(u',').toUtf8()) << "one header line";
}

TEST_F(Journal, ARefusalIsJournalledWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(scan());
    // Changing a register of the scanned image makes it no longer match the chip, so the procedure
    // refuses and the row says refused with the reason.
    handler->Get_Device().Get_memory_page().Get_Tcg().setValue(0x1234);
    attempt(true);
    const QList<QStringList> all = lines();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0][journal::Outcome], QStringLiteral("refused"));
    EXPECT_EQ(all[0][journal::FailedStep], QStringLiteral("Check: OtherImage"));
}

TEST_F(Journal, AFolderThatCannotBeWrittenIsReportedAndTheChangeStillHappens)
{
    ASSERT_NO_FATAL_FAILURE(scan());
    QFile blocker(folder());
    // A file where the folder should be makes the folder impossible to create.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a plain file where the folder should be
    blocker.close();
    QString error;
    const readdress::Outcome outcome = attempt(true, &error);
    // The change still happens and the reason comes back, but the journal has no rows at all.
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(transmitter().address, NewAddress);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(lines().isEmpty());
}

namespace {

// A write-ahead case: whether the end was recorded and what the raw file and the read rows must
// then show.
struct WriteAheadCase {
    const char *name;
    bool ended;          // the procedure's end was recorded; else it was cut off after the write began
    const char *outcome; // the attempt's row
    // Ended has the header, the started line and the end line; CutOff only the first two, yet each
    // reads as one row.
    int file_lines;      // header included
    // How many started attempts without an end have not yet been marked as told.
    int unannounced;
};

class WriteAhead : public Journal, public ::testing::WithParamInterface<WriteAheadCase>
{
};

const WriteAheadCase WriteAheadCases[] = {
    {"Ended", true, "success", 3, 0},
    {"CutOff", false, "interrupted", 2, 1},
};

QStringList fileLines(const QString &folder)
{
    QFile file(journal::journal_file(folder));
    // SkipEmptyParts drops the empty piece after the final line break, so the count is of real
    // lines only.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

} // namespace

TEST_P(WriteAhead, TheAttemptIsOnDiskBeforeTheWriteAndOneRowAfterwards)
{
    const WriteAheadCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(scan());
    const T_DeviceMemory before = handler->Get_Device().Get_memory_page();
    // The attempt is begun here and not through attempt(), so the confirmation callback can call
    // start on it.
    journal::Attempt a = journal::begin(*handler, NewAddress, journal::Procedure::Readdress);
    QStringList atConfirm;
    const readdress::Outcome outcome = readdress::readdress(*handler, NewAddress, [&](uint8_t) {
        // Confirm comes before Write, so calling start here puts the started line on disk before
        // the first word is sent.
        EXPECT_EQ(journal::start(folder(), a), QString());
        atConfirm = fileLines(folder());
        return true;
    });
    ASSERT_TRUE(outcome.succeeded());
    ASSERT_EQ(atConfirm.size(), 2) << "header and the started line, before the first word";
    EXPECT_EQ(journal::csv_fields(atConfirm[1]).value(journal::Outcome), journal::Started);
    EXPECT_TRUE(a.started);
    // Only Ended records the end; CutOff stops after start, as if the program had ended during the
    // write.
    if (c.ended) {
        EXPECT_EQ(journal::record(folder(), a, outcome, *handler), QString());
    }

    EXPECT_EQ(fileLines(folder()).size(), c.file_lines);
    const QList<QStringList> all = lines();
    ASSERT_EQ(all.size(), 1) << "one row per attempt";
    EXPECT_EQ(all[0][journal::Outcome], QLatin1String(c.outcome));
    EXPECT_EQ(all[0][journal::OldAddress], QStringLiteral("0x28"));
    // The row names the before image saved when the attempt started; recording the end does not
    // save another.
    EXPECT_EQ(all[0][journal::BeforeImage], a.before_image) << "saved once, before the write";
    EXPECT_EQ(words(image(a.before_image)), words(before));
    // PageAfter stays empty for an attempt whose end was never recorded.
    EXPECT_EQ(all[0][journal::PageAfter].isEmpty(), !c.ended);
    const QList<QStringList> untold = journal::unannounced(folder());
    ASSERT_EQ(untold.size(), c.unannounced);
    if (!c.ended) {
        // In the raw unannounced rows the outcome is still Started, while read shows the same
        // attempt as interrupted.
        EXPECT_EQ(untold[0][journal::Outcome], journal::Started);
        EXPECT_EQ(untold[0][journal::BeforeImage], a.before_image);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, WriteAhead, ::testing::ValuesIn(WriteAheadCases),
                         [](const ::testing::TestParamInfo<WriteAheadCase> &info) { return std::string(info.param.name); });

TEST_F(Journal, AnInterruptedAttemptIsToldOnceAndStaysInterrupted)
{
    ASSERT_NO_FATAL_FAILURE(scan());
    journal::Attempt cut = journal::begin(*handler, NewAddress, journal::Procedure::Readdress);
    ASSERT_EQ(journal::start(folder(), cut), QString());
    ASSERT_EQ(journal::unannounced(folder()).size(), 1);

    // mark_announced takes the rows unannounced returned and returns an empty string on success;
    // after that, nothing is left to tell.
    EXPECT_EQ(journal::mark_announced(folder(), journal::unannounced(folder())), QString());
    EXPECT_TRUE(journal::unannounced(folder()).isEmpty()) << "told once";
    attempt(false); // a later attempt, with its end
    const QList<QStringList> all = lines();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0][journal::Outcome], QStringLiteral("cancel")) << "newest first";
    // A later attempt with an end does not change the cut one: it still reads as interrupted and
    // keeps its before image.
    EXPECT_EQ(all[1][journal::Outcome], journal::Interrupted);
    EXPECT_EQ(all[1][journal::BeforeImage], cut.before_image);
    EXPECT_TRUE(journal::unannounced(folder()).isEmpty());
}

TEST_F(Journal, AJournalOfOneLinePerAttemptStillLoads)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile file(journal::journal_file(folder()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A journal with one line per attempt, CRLF line ends and a quoted field that contains a comma
    // must still load.
    file.write(journal::columns().join(u',').toUtf8() + "\r\n"
               "2024-03-01T10:00:00.000+01:00,anna,bench,0000C0DE,F01234E07P0056,0x28,0x30,0,1,success,,readdress,"
               "images/a_before.txt,images/a_after.txt\r\n"
               "2024-03-02T11:00:00.000+01:00,\"o'neil, j\",bench,0000C0DE,F01234E07P0056,0x30,0x31,1,1,failure,"
               "Verify,readdress,images/b_before.txt,images/b_after.txt\r\n");
    file.close();
    const QList<QStringList> all = lines();
    ASSERT_EQ(all.size(), 2);
    // The quotes are removed and the comma kept; the later line comes first.
    EXPECT_EQ(all[0][journal::User], QStringLiteral("o'neil, j"));
    EXPECT_EQ(all[0][journal::Outcome], QStringLiteral("failure"));
    EXPECT_EQ(all[0][journal::AfterImage], QStringLiteral("images/b_after.txt"));
    EXPECT_EQ(all[1][journal::Outcome], QStringLiteral("success"));
    // Lines with a final outcome leave nothing unannounced.
    EXPECT_TRUE(journal::unannounced(folder()).isEmpty());
}

TEST(JournalCsv, FieldsWithCommasQuotesAndLineBreaksStayOneLine)
{
    const QStringList fields = {QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("two\nlines"),
                                QString(), QStringLiteral("plain")};
    // Fields with commas or quotes are quoted with inner quotes doubled, and a line break becomes
    // a space, so each row stays on one line.
    const QString line = journal::csv_line(fields);
    EXPECT_FALSE(line.contains(u'\n'));
    EXPECT_EQ(line, QStringLiteral("\"a,b\",\"say \"\"hi\"\"\",two lines,,plain"));
    QStringList expected = fields;
    // Reading the line back gives every field unchanged except the line break, which stays a
    // space.
    expected[2] = QStringLiteral("two lines");
    EXPECT_EQ(journal::csv_fields(line), expected);
}
