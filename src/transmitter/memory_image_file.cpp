/*
 * Turns a memory image into tab-separated text and back. file_text writes a header, one row per
 * register, optional memory-error and incomplete-read lines, and then a closing CRC-32 line over
 * all earlier lines with LF line ends. read finds that line, checks the checksum, the words and
 * the state lines, and fills the image. A file without a CRC-32 line is accepted only when it
 * holds every word and a Checksum word that matches earlier_release_checksum. Each reading path
 * clears the image's complete flag first and sets it only when the returned reason is empty.
 */
#include "transmitter/memory_image_file.h"

#include "transmitter/OrvelMemory.h"
#include "services/utils/file_commit.h"
#include "transmitter/memory_map_text.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <zlib.h>

namespace memory_image_file {

namespace {

const QLatin1String SealKey("CRC-32");
const QLatin1String MemoryErrorKey("Memory error");
const QLatin1String ReadKey("Read completely");

// The words of `text` found by their address column, and which of them were given.
struct Words {
    QSet<int> given;
    // Stays -1 when no address repeats; later duplicates still overwrite the stored value.
    int twice = -1; // the first word given more than once
};

QStringList cells_of(const QString &line)
{
    return line.trimmed().split(QLatin1Char('\t'));
}

// A line counts only if it has at least three cells: a hex address of 1 to 4 digits, a hex value,
// and a first cell equal to the name of the register at that address. For example,
// "Name\t0x05\t0x1A2B" stores 0x1A2B at 5 when register 5 is called Name. Lines that fail any of
// these tests are skipped without complaint. The image is written even when the caller later
// rejects the file.
Words parse_words(const QString &text, T_DeviceMemory &image)
{
    static const QRegularExpression hex(QStringLiteral("^0[xX]([0-9A-Fa-f]{1,4})$"));
    Words words;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList cells = cells_of(line);
        if (cells.size() < 3)
            continue;
        const QRegularExpressionMatch address = hex.match(cells[1].trimmed());
        const QRegularExpressionMatch value = hex.match(cells[2].trimmed());
        if (!address.hasMatch() || !value.hasMatch())
            continue; // the header, or no word
        const int a = address.captured(1).toInt(nullptr, 16);
        if (a >= T_DeviceMemory::RegisterCount || image.at(a).Get_name() != cells[0].trimmed())
            continue;
        if (words.twice < 0 && words.given.contains(a))
            words.twice = a;
        words.given.insert(a);
        image.at(a).setValue(uint16_t(value.captured(1).toUInt(nullptr, 16)));
    }
    // Complete needs no repeated address and every address below the Checksum. The Checksum word
    // itself is not required here.
    bool complete = words.twice < 0 && !words.given.isEmpty();
    for (int a = 0; a < OrvelWords::Checksum; ++a)
        complete = complete && words.given.contains(a);
    image.Set_complete(complete);
    return words;
}

QString hex4(uint16_t value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(4, u'0');
}

QString hex8(quint32 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(8, u'0');
}

// zlib's CRC-32, started from its initial value.
quint32 crc32_of(const QByteArray &bytes)
{
    const uLong start = ::crc32(0L, Z_NULL, 0);
    return quint32(::crc32(start, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// A file's lines without their ends, CR LF or LF alike: the integrity line survives a change of
// line ends, which the command line's output and a move between systems make.
QList<QByteArray> lines_of(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QString key_of(const QByteArray &line)
{
    return cells_of(QString::fromUtf8(line)).value(0).trimmed();
}

// What the integrity line covers: every line before it, each ended by one LF.
QByteArray covered(const QList<QByteArray> &lines, qsizetype seal)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < seal; ++i)
        bytes += lines[i] + '\n';
    return bytes;
}

// Every word 0x00 to 0x17 exactly once; the reason otherwise.
QString whole(const Words &words, const T_DeviceMemory &image)
{
    if (words.given.isEmpty())
        return QStringLiteral("no memory words in it");
    if (words.twice >= 0)
        return QStringLiteral("the word ") + image.at(words.twice).Get_name() + QStringLiteral(" is in it twice");
    for (int a = 0; a < OrvelWords::Checksum; ++a)
        if (!words.given.contains(a))
            return QStringLiteral("the word ") + image.at(a).Get_name() + QStringLiteral(" is missing");
    // Without its checksum nothing tells a file altered or cut short from the image it was.
    if (!words.given.contains(OrvelWords::Checksum))
        return QStringLiteral("it has no Checksum line");
    return {};
}

// The CRC-32 line must have exactly two cells and eight hex digits, and only blank lines may
// follow it. The checksum is checked before any word is parsed. The state lines above the seal are
// checked last. A Memory error of "yes" rejects the file, and any value other than "yes" or "no"
// is damage.
QString read_sealed(const QList<QByteArray> &lines, qsizetype seal, T_DeviceMemory &image)
{
    static const QRegularExpression crc(QStringLiteral("^0[xX]([0-9A-Fa-f]{8})$"));
    const QStringList cells = cells_of(QString::fromUtf8(lines[seal]));
    const QRegularExpressionMatch stated = crc.match(cells.value(1).trimmed());
    if (cells.size() != 2 || !stated.hasMatch())
        return QStringLiteral("its CRC-32 line is damaged");
    for (qsizetype i = seal + 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            return QStringLiteral("it was changed after it was saved: lines follow its CRC-32 line");
    const QByteArray text = covered(lines, seal);
    if (crc32_of(text) != stated.captured(1).toUInt(nullptr, 16))
        return QStringLiteral("it was changed after it was saved: its lines do not match its CRC-32 line");

    if (const QString why = whole(parse_words(QString::fromUtf8(text), image), image); !why.isEmpty())
        return why;
    bool memory_error = false;
    for (qsizetype i = 0; i < seal; ++i) {
        const QStringList state = cells_of(QString::fromUtf8(lines[i]));
        const QString key = state.value(0).trimmed();
        const QString value = state.value(1).trimmed();
        if (key == ReadKey && value != QLatin1String("yes"))
            return QStringLiteral("the transmitter's memory was not read completely when it was saved");
        if (key == MemoryErrorKey && value != QLatin1String("no") && value != QLatin1String("yes"))
            return QStringLiteral("its Memory error line says neither yes nor no");
        memory_error = memory_error || (key == MemoryErrorKey && value == QLatin1String("yes"));
    }
    if (memory_error)
        return QStringLiteral("the transmitter reported a memory error when it was read");
    return {};
}

// A file written before the integrity line.
QString read_earlier(const QByteArray &bytes, T_DeviceMemory &image)
{
    if (const QString why = whole(parse_words(QString::fromUtf8(bytes), image), image); !why.isEmpty())
        return why;
    const uint16_t expected = earlier_release_checksum(image);
    if (image.at(OrvelWords::Checksum).value() != expected)
        return QStringLiteral("its Checksum ") + hex4(image.at(OrvelWords::Checksum).value()) +
               QStringLiteral(" does not match its words (") + hex4(expected) +
               QStringLiteral("), and it has no CRC-32 line");
    return {};
}

} // namespace

// A header row, then one row per register, with labels numbered from 1.
QString text(const T_DeviceMemory &image)
{
    QList<QStringList> rows;
    QStringList header;
    for (int column = 0; column < memory_map_text::ColumnCount; ++column)
        header << memory_map_text::header_text(column);
    rows << header;
    for (int address = 0; address < T_DeviceMemory::RegisterCount; ++address) {
        const memory_map_text::RegisterRow row = memory_map_text::register_row(image.at(address));
        rows << QStringList{memory_map_text::row_label(address + 1), row.name, row.address, row.value, QString(), QString()};
    }
    return memory_map_text::clipboard_text(rows);
}

QString file_text(const T_DeviceMemory &image, MemoryState memory)
{
    QString body = text(image);
    if (memory != MemoryState::Unknown)
        body += QString(MemoryErrorKey) + QLatin1Char('\t') +
                (memory == MemoryState::Error ? QStringLiteral("yes") : QStringLiteral("no")) + QStringLiteral("\r\n");
    // The words of an image not read whole may be left from an earlier read.
    if (!image.Get_complete())
        body += QString(ReadKey) + QStringLiteral("\tno\r\n");
    // The number of LFs is the number of lines, so the CRC covers every line of the body. lines_of
    // strips the CR, so the CRC matches what read_sealed computes from the same lines.
    const quint32 crc = crc32_of(covered(lines_of(body.toUtf8()), body.count(u'\n')));
    return body + QString(SealKey) + QLatin1Char('\t') + hex8(crc) + QStringLiteral("\r\n");
}

// Less strict than read: one valid word is enough, and the complete flag is left as parse_words
// set it.
QString parse(const QString &text, T_DeviceMemory &image)
{
    if (parse_words(text, image).given.isEmpty())
        return QStringLiteral("no memory words in it");
    return {};
}

// A bitwise CRC, high bit first, with polynomial 0x1021, starting at 0xFFFF and with no final
// inversion. It runs over the high byte, then the low byte, of each word below the Checksum.
uint16_t earlier_release_checksum(const T_DeviceMemory &image)
{
    uint16_t crc = 0xFFFF;
    for (int a = 0; a < OrvelWords::Checksum; ++a) {
        for (const uint8_t byte : {image.at(a).Get_hByte(), image.at(a).Get_lByte()}) {
            crc ^= uint16_t(byte << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

// The size is checked before any splitting. The scan stops at the first CRC-32 line, so state
// lines are looked for only above it.
QString read(const QByteArray &bytes, T_DeviceMemory &image)
{
    image.Set_complete(false);
    if (bytes.size() > MaxFileSize)
        return QStringLiteral("too large for a memory image");
    const QList<QByteArray> lines = lines_of(bytes);
    qsizetype seal = -1;
    bool state = false;
    for (qsizetype i = 0; i < lines.size() && seal < 0; ++i) {
        const QString key = key_of(lines[i]);
        if (key == SealKey)
            seal = i;
        state = state || key == MemoryErrorKey || key == ReadKey;
    }
    QString why;
    if (seal >= 0)
        why = read_sealed(lines, seal, image);
    else if (state) // only a file of this program has these, always above its integrity line
        why = QStringLiteral("it was cut short: its CRC-32 line is missing");
    else
        why = read_earlier(bytes, image);
    // Overrides whatever flag parse_words set: the image is complete only when the file was
    // accepted.
    image.Set_complete(why.isEmpty());
    return why;
}

QString save(const QString &fileName, const T_DeviceMemory &image, MemoryState memory)
{
    return file_commit::replace(fileName, file_text(image, memory).toUtf8());
}

// One more byte than MaxFileSize is read so that read can tell an oversized file. Every reason
// returned starts with the file name.
QString load(const QString &fileName, T_DeviceMemory &image)
{
    image.Set_complete(false);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fileName + QStringLiteral(": ") + file.errorString();
    // One byte more than taken, so that a larger file is told, not cut.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return fileName + QStringLiteral(": ") + file.errorString();
    const QString why = read(bytes, image);
    return why.isEmpty() ? why : fileName + QStringLiteral(": ") + why;
}

} // namespace memory_image_file
