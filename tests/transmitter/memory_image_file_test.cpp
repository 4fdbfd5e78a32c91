// Memory images as text: the memory map window's copy layout, read back word for word, and a
// saved image taken for a write only whole, unchanged since it was saved and without a memory
// error; a file of the earlier release only with the checksum it was always taken with.
#include "transmitter/OrvelMemory.h"
#include "transmitter/memory_image_file.h"
#include "qt_printers.h"
#include "sim_control.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using memory_image_file::MemoryState;

namespace {

// Its Checksum word 0x889F is no rule's result: a saved file never judges it.
T_DeviceMemory sample()
{
    // Word a is 0x1111 × (a % 15) + a. Word 0 is 0x0000, word 7 (Tcg) is 0x777E, and word 0x17
    // (Checksum) is 0x8888 + 0x17 = 0x889F.
    T_DeviceMemory image;
    for (int a = 0; a < T_DeviceMemory::RegisterCount; ++a)
        image.at(a).setValue(uint16_t(0x1111 * (a % 15) + a));
    // Marked as read whole, so files saved from it can be taken for a write.
    image.Set_complete(true);
    return image;
}

// The sample with the checksum as the simulated chip's default rule computes it.
T_DeviceMemory valid()
{
    T_DeviceMemory image = sample();
    // A simulator that fails to load is reported but does not stop the test; the sample then comes
    // back with its own Checksum.
    zorbit_test::SimControl sim;
    EXPECT_TRUE(sim.loaded()) << sim.error();
    // iowsim_checksum takes a plain array of words, so the image is copied into one.
    unsigned short words[T_DeviceMemory::RegisterCount] = {};
    for (int a = 0; a < T_DeviceMemory::RegisterCount; ++a)
        words[a] = image.at(a).value();
    if (sim.loaded())
        image.at(OrvelWords::Checksum).setValue(sim.iowsim_checksum(words));
    return image;
}

// The integrity line for these lines as the file format defines it: zlib's CRC-32 over every
// line, each ended by one LF.
QString integrity_line(const QStringList &lines)
{
    // Every line gets an LF, the last included, whatever line ends the file itself uses.
    QByteArray covered;
    for (const QString &line : lines)
        covered += line.toUtf8() + '\n';
    // crc32(0, Z_NULL, 0) gives zlib's start value, and the CRC then runs over all covered bytes
    // at once.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(covered.constData()), uInt(covered.size()));
    // Upper-case hex padded to eight digits, e.g. a CRC of 0x1A2B gives "CRC-32\t0x00001A2B".
    return QStringLiteral("CRC-32\t0x") + QString::number(quint32(crc), 16).toUpper().rightJustified(8, u'0');
}

// A saved text edited and given a fresh, matching integrity line: only the checks beyond the
// integrity line can refuse it.
QString resealed(const QString &text)
{
    // Splitting on CR LF while skipping empty parts drops the empty part after the final CR LF.
    // removeLast then drops the old integrity line, and a fresh one is computed over the lines
    // that remain.
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines.removeLast();
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + integrity_line(lines) + QStringLiteral("\r\n");
}

} // namespace

TEST(MemoryImageFile, TextIsTheMemoryMapCopyLayout)
{
    // The split keeps the empty part after the final CR LF.
    const QStringList lines = memory_image_file::text(sample()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 26); // header, 24 words, nothing after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("Name\tAddress\tValue\t\tVerify"));
    EXPECT_EQ(lines[1], QStringLiteral("Cust_ID0\t0x00\t0x0000\t\t"));
    // Address 0x17 is word 23, and the line shows the sample's value 0x889F.
    EXPECT_EQ(lines[24], QStringLiteral("Checksum\t0x17\t0x889F\t\t"));
    EXPECT_EQ(lines[25], QString());
}

namespace {

struct FileTextCase {
    const char *name;
    MemoryState memory;
    bool complete;
    QStringList state; // the lines between the words and the integrity line
};

class FileText : public ::testing::TestWithParam<FileTextCase>
{
};

// An unknown memory state writes no state line. An image not read whole adds a "Read completely"
// line after the memory error line.
const FileTextCase FileTextCases[] = {
    {"Sound", MemoryState::Sound, true, {QStringLiteral("Memory error\tno")}},
    {"MemoryError", MemoryState::Error, true, {QStringLiteral("Memory error\tyes")}},
    {"MemoryStateUnknown", MemoryState::Unknown, true, {}},
    {"NotReadWhole", MemoryState::Sound, false, {QStringLiteral("Memory error\tno"), QStringLiteral("Read completely\tno")}},
};

} // namespace

TEST_P(FileText, TheWordsThenTheMemoryStateThenTheIntegrityLineLast)
{
    T_DeviceMemory image = sample();
    image.Set_complete(GetParam().complete);
    const QString text = memory_image_file::file_text(image, GetParam().memory);
    // file_text must begin with exactly the copy text, so a copy pasted from the window and a
    // saved file agree word for word.
    ASSERT_TRUE(text.startsWith(memory_image_file::text(image))) << "the memory map's copy layout first";
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    // 25 copy-layout lines, then the state lines, then the integrity line; NotReadWhole gives 25 +
    // 2 + 1 = 28.
    ASSERT_EQ(lines.size(), 25 + GetParam().state.size() + 1);
    EXPECT_EQ(lines.mid(25, GetParam().state.size()), GetParam().state);
    // The integrity line covers every line before it, state lines included.
    EXPECT_EQ(lines.last(), integrity_line(lines.mid(0, lines.size() - 1)));
}

INSTANTIATE_TEST_SUITE_P(States, FileText, ::testing::ValuesIn(FileTextCases),
                         [](const ::testing::TestParamInfo<FileTextCase> &info) { return std::string(info.param.name); });

TEST(MemoryImageFile, SavedImageReadsBackCompleteAndEqual)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image.txt"));
    // Whatever rule gave the Checksum word: the sample's is none, valid()'s the simulated CRC-16.
    for (const T_DeviceMemory &written : {sample(), valid()}) {
        // save and load both return an empty string on success and a message otherwise.
        ASSERT_EQ(memory_image_file::save(file, written, MemoryState::Sound), QString());
        T_DeviceMemory read;
        ASSERT_EQ(memory_image_file::load(file, read), QString());
        EXPECT_TRUE(read.Get_complete());
        for (int a = 0; a < T_DeviceMemory::RegisterCount; ++a)
            EXPECT_EQ(read.at(a).value(), written.at(a).value()) << a;
    }
}

namespace {

struct ParseCase {
    const char *name;
    bool saved;     // the whole saved file, else the copy text
    int drop;       // line of a word left out, -1 none
    int twice;      // line of a word given twice, -1 none
    bool complete;
};

class ParseImage : public ::testing::TestWithParam<ParseCase>
{
};

const ParseCase ParseCases[] = {
    {"Whole", false, -1, -1, true},
    {"WholeSavedFile", true, -1, -1, true},
    {"WithoutTheChecksum", false, 24, -1, true}, // the chip computes it
    {"WithoutTcg", false, 8, -1, false},
    {"ComConfigTwice", false, -1, 3, false},
};

} // namespace

TEST_P(ParseImage, CompleteOnlyWithEveryWritableWordOnce)
{
    // A saved file with a memory error still parses; parse judges only the words, and refusing
    // such files is load's job.
    const QString text = GetParam().saved ? memory_image_file::file_text(sample(), MemoryState::Error)
                                          : memory_image_file::text(sample());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // No case both doubles and drops a line, so the two edits never shift each other's line
    // numbers.
    if (GetParam().twice >= 0)
        lines.insert(GetParam().twice, lines[GetParam().twice]);
    if (GetParam().drop >= 0)
        lines.removeAt(GetParam().drop);
    T_DeviceMemory image;
    // The lines are joined with LF alone, and parse still succeeds. An incomplete image is not a
    // parse error.
    EXPECT_EQ(memory_image_file::parse(lines.join(u'\n'), image), QString());
    EXPECT_EQ(image.Get_complete(), GetParam().complete);
    // Word 0x10 (0x1111 + 0x10 = 0x1121) is read in every case, whole or not.
    EXPECT_EQ(image.at(0x10).value(), sample().at(0x10).value());
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseImage, ::testing::ValuesIn(ParseCases),
                         [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(MemoryImageFile, TextWithoutWordsIsNoImage)
{
    T_DeviceMemory image;
    // Each text gives a message and leaves the image incomplete: an empty text, a header alone, a
    // word without a value, Tcg at an address other than its own 0x07, and a value that is not
    // hex.
    for (const char *text : {"", "Name\tAddress\tValue\t\tVerify", "Tcg\t0x07", "Tcg\t0x08\t0x1234\t\t",
                             "Tcg\t0x07\tabc\t\t"}) {
        EXPECT_NE(memory_image_file::parse(QString::fromLatin1(text), image), QString()) << text;
        EXPECT_FALSE(image.Get_complete());
    }
    EXPECT_NE(memory_image_file::load(QStringLiteral("/nonexistent/image.txt"), image), QString());
}

// The files of the earlier release were written from transmitters whose checksum was the
// simulator's default rule.
TEST(MemoryImageFile, EarlierReleaseChecksumIsTheSimulatorsDefaultRule)
{
    zorbit_test::SimControl sim;
    ASSERT_TRUE(sim.loaded()) << sim.error();
    T_DeviceMemory image;
    for (uint16_t seed : {0x0000, 0x0001, 0x8000, 0xFFFF, 0x1C38}) {
        unsigned short words[T_DeviceMemory::RegisterCount] = {};
        for (int a = 0; a < T_DeviceMemory::RegisterCount; ++a) {
            // Truncated to 16 bits; e.g. seed 0xFFFF and a = 1 give 0x1FFFE + 0x0101 = 0x200FF, so
            // 0x00FF.
            words[a] = uint16_t(seed * (a + 1) + a * 0x0101);
            image.at(a).setValue(words[a]);
        }
        // The same image is reused, but every word is overwritten for each seed.
        EXPECT_EQ(memory_image_file::earlier_release_checksum(image), sim.iowsim_checksum(words)) << seed;
    }
}

namespace {

// What a case starts from.
enum class Source {
    Earlier,         // the words alone, with the CRC-16 Checksum of the earlier release
    Saved,           // a saved file of the sample, memory sound
    SavedError,      // ... the transmitter reported a memory error
    SavedUnknown,    // ... memory state not known
    SavedIncomplete, // ... of an image not read whole
};

// A case edits the text of its source, writes it to a file and loads it. An empty why means the
// file must be taken; otherwise load's message must begin with the path and that reason.
struct ReadCase {
    const char *name;
    Source source;
    // Changes the text.
    QString (*edit)(QString text);
    const char *why; // empty: taken
};

QString unchanged(QString text) { return text; }
// Removes the Checksum line up to and including its CR LF, so it needs CR LF line ends.
QString withoutChecksum(QString text) { return text.remove(QRegularExpression(QStringLiteral("Checksum\t[^\r]*\r\n"))); }
// 0xC0F3 is valid()'s Checksum, so this changes only the text of the earlier release.
QString wrongChecksum(QString text) { return text.replace(QStringLiteral("0xC0F3"), QStringLiteral("0xC0F4")); }
QString alteredWord(QString text) { return text.replace(QStringLiteral("Tcg\t0x07\t0x777E"), QStringLiteral("Tcg\t0x07\t0x777F")); }
QString alteredChecksumWord(QString text) { return text.replace(QStringLiteral("0x889F"), QStringLiteral("0x889E")); }
QString truncated(QString text) { return text.left(text.indexOf(QStringLiteral("scaling2"))); }
// "Checksum" is 8 characters, so 14 keeps "Checksum\t0x17\t" and cuts the line just before its
// value.
QString cutInAWord(QString text) { return text.left(text.indexOf(QStringLiteral("Checksum")) + 14); }
// Appends AUX (address 0x11) at the end: after the words in the copy text, after the CRC-32 line
// in a saved file.
QString wordTwice(QString text) { return text + QStringLiteral("AUX\t0x11\t0x0000\t\t\r\n"); }
QString garbage(QString) { return QStringLiteral("\x01\x7f{\"not\": \"an image\"}\n\t\t\n0x17"); }
QString empty(QString) { return {}; }
QString lfOnly(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
QString mixedEnds(QString text) { return text.replace(text.indexOf(QStringLiteral("\r\n")), 2, QStringLiteral("\n")); }
QString emptyLinesAfter(QString text) { return text + QStringLiteral("\r\n  \r\n"); }
QString crcWrong(QString text)
{
    // The last "0x" in a saved file is the CRC-32 line's, so this changes the CRC's first digit.
    const qsizetype digit = text.lastIndexOf(QStringLiteral("0x")) + 2;
    // A becomes B and any other digit becomes A, so the digit always changes.
    return text.replace(digit, 1, text[digit] == u'A' ? QStringLiteral("B") : QStringLiteral("A"));
}
QString withoutCrcLine(QString text) { return text.left(text.indexOf(QStringLiteral("CRC-32"))); }
// "CRC-32\t0x" is 9 characters, so 12 keeps only the CRC's first three hex digits.
QString cutInCrcLine(QString text) { return text.left(text.indexOf(QStringLiteral("CRC-32")) + 12); }
QString errorToldAsNone(QString text) { return text.replace(QStringLiteral("Memory error\tyes"), QStringLiteral("Memory error\tno")); }
QString wordTwiceResealed(QString text)
{
    // AUX is inserted before the state line and the file is then resealed, so only the check for
    // duplicate words can refuse it.
    return resealed(text.insert(text.indexOf(QStringLiteral("Memory error")), QStringLiteral("AUX\t0x11\t0x0000\t\t\r\n")));
}
QString withoutChecksumResealed(QString text) { return resealed(withoutChecksum(text)); }

// clang-format off
const ReadCase ReadCases[] = {
    {"Saved", Source::Saved, unchanged, ""},
    {"SavedWithLineFeedsOnly", Source::Saved, lfOnly, ""},
    {"SavedWithMixedLineEnds", Source::Saved, mixedEnds, ""},
    {"SavedWithEmptyLinesAfter", Source::Saved, emptyLinesAfter, ""},
    {"SavedMemoryStateUnknown", Source::SavedUnknown, unchanged, ""},
    {"SavedWordChanged", Source::Saved, alteredWord, "it was changed after it was saved"},
    {"SavedChecksumWordChanged", Source::Saved, alteredChecksumWord, "it was changed after it was saved"},
    {"SavedCrcWrong", Source::Saved, crcWrong, "it was changed after it was saved"},
    {"SavedLinesAppended", Source::Saved, wordTwice, "it was changed after it was saved: lines follow its CRC-32 line"},
    {"SavedCutInTheWords", Source::Saved, truncated, "the word scaling2 is missing"},
    {"SavedCutBeforeItsCrcLine", Source::Saved, withoutCrcLine, "it was cut short"},
    {"SavedCutInItsCrcLine", Source::Saved, cutInCrcLine, "its CRC-32 line is damaged"},
    {"SavedWordTwiceResealed", Source::Saved, wordTwiceResealed, "the word AUX is in it twice"},
    {"SavedWithoutChecksumResealed", Source::Saved, withoutChecksumResealed, "it has no Checksum line"},
    {"SavedWithAMemoryError", Source::SavedError, unchanged, "the transmitter reported a memory error when it was read"},
    {"SavedMemoryErrorToldAsNone", Source::SavedError, errorToldAsNone, "it was changed after it was saved"},
    {"SavedNotReadWhole", Source::SavedIncomplete, unchanged, "the transmitter's memory was not read completely"},
    {"Earlier", Source::Earlier, unchanged, ""},
    {"EarlierWithLineFeedsOnly", Source::Earlier, lfOnly, ""},
    {"EarlierNoChecksumLine", Source::Earlier, withoutChecksum, "it has no Checksum line"},
    {"EarlierWrongChecksum", Source::Earlier, wrongChecksum, "its Checksum 0xC0F4 does not match its words (0xC0F3), and it has no CRC-32 line"},
    {"EarlierAWordAltered", Source::Earlier, alteredWord, "its Checksum 0xC0F3 does not match its words"},
    {"EarlierTruncated", Source::Earlier, truncated, "the word scaling2 is missing"},
    {"EarlierCutInTheChecksumLine", Source::Earlier, cutInAWord, "it has no Checksum line"},
    {"EarlierAWordTwice", Source::Earlier, wordTwice, "the word AUX is in it twice"},
    {"Garbage", Source::Earlier, garbage, "no memory words in it"},
    {"Empty", Source::Earlier, empty, "no memory words in it"},
};
// clang-format on

class ReadImage : public ::testing::TestWithParam<ReadCase>
{
protected:
    static T_DeviceMemory image(Source source)
    {
        // Files of the earlier release are taken only with a matching checksum, so their source is
        // valid(). The saved sources use sample(), whose Checksum follows no rule.
        if (source == Source::Earlier)
            return valid();
        T_DeviceMemory image = sample();
        image.Set_complete(source != Source::SavedIncomplete);
        return image;
    }
    static QString text(Source source)
    {
        switch (source) {
        case Source::Earlier: return memory_image_file::text(valid());
        case Source::Saved: return memory_image_file::file_text(sample(), MemoryState::Sound);
        case Source::SavedError: return memory_image_file::file_text(sample(), MemoryState::Error);
        case Source::SavedUnknown: return memory_image_file::file_text(sample(), MemoryState::Unknown);
        // image(source) gives the sample marked not read whole.
        case Source::SavedIncomplete: return memory_image_file::file_text(image(source), MemoryState::Sound);
        }
        return {};
    }
};

} // namespace

TEST_P(ReadImage, TakenOnlyWholeAndAsSaved)
{
    const ReadCase &c = GetParam();
    // valid()'s Checksum appears exactly once, so wrongChecksum edits that word and nothing else.
    ASSERT_EQ(memory_image_file::text(valid()).count(QStringLiteral("0xC0F3")), 1) << "the valid sample's checksum";
    // The sample's Checksum is not the earlier rule's, so a saved sample that loads proves saved
    // files are not judged by their Checksum.
    ASSERT_NE(memory_image_file::earlier_release_checksum(sample()), 0x889F) << "the sample's Checksum is no CRC-16";
    const QString edited = c.edit(text(c.source));
    // Every edit except unchanged must alter the text; an edit that matched nothing would pass
    // only by chance.
    ASSERT_TRUE(edited != text(c.source) || c.edit == unchanged) << "the edit must change the text";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written as UTF-8 bytes without changing line ends, so the edited line ends reach load as
        // they are.
        f.write(edited.toUtf8());
    }
    T_DeviceMemory image;
    const QString why = memory_image_file::load(file, image);
    // An empty why means the file is taken, complete and equal to its source.
    if (!*c.why) {
        EXPECT_EQ(why, QString());
        EXPECT_TRUE(image.Get_complete());
        const T_DeviceMemory expected = ReadImage::image(c.source);
        for (int a = 0; a < T_DeviceMemory::RegisterCount; ++a)
            EXPECT_EQ(image.at(a).value(), expected.at(a).value()) << a;
        return;
    }
    // The message is the path, ": " and the reason on a single line; the reason may go on, as in
    // "it was cut short".
    EXPECT_TRUE(why.startsWith(file + QStringLiteral(": ") + QLatin1String(c.why))) << why.toStdString();
    EXPECT_FALSE(why.contains(u'\n'));
    // A refused file leaves the image incomplete, so it is never written back.
    EXPECT_FALSE(image.Get_complete()) << "never written back";
}

INSTANTIATE_TEST_SUITE_P(Files, ReadImage, ::testing::ValuesIn(ReadCases),
                         [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(MemoryImageFile, AFileTooLargeForAnImageIsRefused)
{
    // Both the copy text of the earlier release and a saved file are within the limit on their
    // own.
    for (QByteArray bytes : {memory_image_file::text(valid()).toUtf8(),
                             memory_image_file::file_text(sample(), MemoryState::Sound).toUtf8()}) {
        T_DeviceMemory image;
        EXPECT_EQ(memory_image_file::read(bytes, image), QString());
        // Adding MaxFileSize LFs puts any text over the limit, whatever its own size.
        bytes += QByteArray(memory_image_file::MaxFileSize, '\n');
        // read works on bytes, so its message names no file.
        EXPECT_EQ(memory_image_file::read(bytes, image), QStringLiteral("too large for a memory image"));
        EXPECT_FALSE(image.Get_complete());
    }
}
