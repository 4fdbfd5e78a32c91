/*
 * Line output, error reporting and the texts of the command line. out and err write one line each
 * and flush it at once. The process-wide json_on switch, set by set_json before a command runs,
 * decides whether error and notice write plain lines or JSON objects, which json() always prefixes
 * with the schema version. The remaining functions only build strings or JSON from values they are
 * given: transmitter rows and objects, sentences for refused or failed procedures, journal rows,
 * and parsing of hexadecimal addresses with the matching usage message.
 */
#include "cli/cli_output.h"

#include "services/utils/ZUtils.h"
#include "transmitter/OrvelHandler.h"
#include "transmitter/readdress_journal.h"

#include <QDate>

#include <QJsonDocument>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>

namespace cli_output {

// The line end is added before the conversion to the local 8-bit encoding, so text and line end go
// out in one fputs, and the flush writes them straight away.
void out(const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void err(const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

namespace {

// Atomic because, as the header says, the signal watcher may print errors and notices from its own
// thread while reading this switch.
std::atomic<bool> json_on{false};

} // namespace

// These names are the "kind" values scripts see in JSON errors and notices, one for each Kind.
const char *kind_name(Kind kind)
{
    switch (kind) {
    case Kind::Usage: return "usage";
    case Kind::Image: return "image";
    case Kind::Busy: return "busy";
    case Kind::NoAdapter: return "no_adapter";
    case Kind::AdapterSilent: return "adapter_silent";
    case Kind::BusHeld: return "bus_held";
    case Kind::NoTransmitter: return "no_transmitter";
    case Kind::Incomplete: return "incomplete";
    case Kind::Measurement: return "measurement";
    case Kind::Refused: return "refused";
    case Kind::Cancelled: return "cancelled";
    case Kind::Failed: return "failed";
    case Kind::MemoryError: return "memory_error";
    case Kind::Journal: return "journal";
    case Kind::Interrupted: return "interrupted";
    case Kind::Recording: return "recording";
    case Kind::Server: return "server";
    case Kind::NoRun: return "no_run";
    case Kind::Export: return "export";
    }
    // Reached only for a value outside the enum, which is reported as "failed".
    return "failed";
}

void set_json(bool on)
{
    json_on = on;
}

bool json_mode()
{
    return json_on;
}

// In JSON mode the object goes through json(), and QJsonObject sorts the other keys, so a usage
// error looks like {"schema":1,"error":"...","exit":2,"kind":"usage"}, taking Usage as 2 per the
// program's stated exit status.
void error(Kind kind, const QString &text, int exit)
{
    if (!json_on) {
        err(text);
        return;
    }
    err(json({{QStringLiteral("error"), text},
              {QStringLiteral("kind"), QLatin1String(kind_name(kind))},
              {QStringLiteral("exit"), exit}}));
}

// Like error but with no exit field: {"schema":1,"kind":...,"notice":...}.
void notice(Kind kind, const QString &text)
{
    if (!json_on) {
        err(text);
        return;
    }
    err(json({{QStringLiteral("notice"), text}, {QStringLiteral("kind"), QLatin1String(kind_name(kind))}}));
}

// The header sets the number of columns; row cells past that count do not widen any column.
QString table(const QStringList &header, const QList<QStringList> &rows)
{
    QList<qsizetype> widths;
    for (const QString &cell : header)
        widths.append(cell.size());
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    // Every cell but the last is padded to its column's width plus two blanks; the last is left as
    // it is, so lines carry no trailing blanks. A column whose widest cell has 5 characters gets
    // 7.
    auto line = [&](const QStringList &cells) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c)
            text += c + 1 < cells.size() ? cells[c].leftJustified(widths[c] + 2) : cells[c];
        return text;
    };
    QStringList lines{line(header)};
    for (const QStringList &row : rows)
        lines.append(line(row));
    return lines.join(u'\n');
}

// Any "schema" key the caller put in is dropped, so the version written is always SchemaVersion
// and appears once.
QString json(const QJsonObject &object)
{
    QJsonObject versioned = object;
    versioned.remove(QStringLiteral("schema"));
    const QByteArray fields = QJsonDocument(versioned).toJson(QJsonDocument::Compact);
    // QJsonObject sorts its keys; the version leads, so a reader meets it first.
    const QByteArray head = "{\"schema\":" + QByteArray::number(SchemaVersion);
    // The leading brace of the compact text is replaced by the version: {"a":1} becomes
    // {"schema":1,"a":1}, and an empty object becomes {"schema":1}.
    return QString::fromUtf8(fields == "{}" ? head + '}' : head + ',' + fields.mid(1));
}

double rounded(double value, int digits)
{
    return QString::number(value, 'f', digits).toDouble();
}

QString number_text(double value, int digits)
{
    return ZString::FormatFixed(value, digits, 12, u'.');
}

// Any text that does not parse as dd.MM.yyyy, the empty string included, gives an empty result,
// which info_json turns into null.
QString iso_date(const QString &calibration_date)
{
    const QDate date = QDate::fromString(calibration_date, QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QStringList info_header()
{
    return {QStringLiteral("Address"), QStringLiteral("Range"),  QStringLiteral("Calibration date"),
            QStringLiteral("Product"), QStringLiteral("Status"), QStringLiteral("Changes left")};
}

namespace {

// An uncalibrated transmitter says so whatever its count is; a negative count reads "unknown".
QString changes_text(const session::Transmitter &info)
{
    if (!info.calibrated)
        return QStringLiteral("not calibrated");
    return info.changes_left() >= 0 ? QString::number(info.changes_left()) : QStringLiteral("unknown");
}

} // namespace

namespace {

// The device panel's scaling text, with a point: empty for an unknown pressure mode.
QString range_text(const session::Transmitter &info, int digits)
{
    // Without a known pressure mode the whole range text is empty, not just the mode.
    const QString mode = T_OrvelDevice::pressure_mode_text(info.pressure_mode);
    if (mode.isEmpty())
        return {};
    return number_text(info.pmin, digits) + QStringLiteral("...") + number_text(info.pmax, digits) + u' ' + mode;
}

// An empty text becomes JSON null, so scripts see a missing value rather than "".
QJsonValue or_null(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

// The cells follow the column order of info_header.
QStringList info_row(const session::Transmitter &info, int digits)
{
    return {T_SlaveAddr::hex_text(info.address), range_text(info, digits), info.calibration_date, info.product_code,
            T_OrvelDevice::status_text(info.status), changes_text(info)};
}

QJsonObject info_json(const session::Transmitter &info, int digits)
{
    // The identity words the range, date and product code are decoded from.
    QJsonValue words(QJsonValue::Null);
    // The identity words are shown only from a complete memory image; otherwise the field stays
    // null. The image is copied to a local before its registers are listed.
    if (info.image_complete) {
        T_DeviceMemory image = info.memory;
        QJsonObject identity;
        // Each identity register becomes one field, keyed by its name and holding its value.
        for (const T_32Bit *reg : image.identity_registers())
            identity.insert(reg->Get_name(), reg->value());
        words = identity;
    }
    // The same test as range_text: with an unknown mode the numeric range bounds are null as well,
    // matching the empty "range" text.
    const bool known = !T_OrvelDevice::pressure_mode_text(info.pressure_mode).isEmpty();
    return {{QStringLiteral("address"), T_SlaveAddr::hex_text(info.address)},
            {QStringLiteral("address_number"), info.address},
            {QStringLiteral("range"), range_text(info, digits)},
            {QStringLiteral("range_low"), known ? QJsonValue(rounded(info.pmin, digits)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("range_high"), known ? QJsonValue(rounded(info.pmax, digits)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("unit"), QStringLiteral("bar")},
            {QStringLiteral("mode"), or_null(T_OrvelDevice::pressure_mode_text(info.pressure_mode))},
            {QStringLiteral("mode_number"), info.pressure_mode},
            {QStringLiteral("calibration_date"), or_null(iso_date(info.calibration_date))},
            {QStringLiteral("product_code"), info.product_code},
            {QStringLiteral("status"), T_OrvelDevice::status_text(info.status)},
            {QStringLiteral("status_byte"), info.status},
            // A page with a memory error holds no calibration to trust, whatever its words are.
            {QStringLiteral("calibrated"), info.calibrated && !info.memory_error()},
            {QStringLiteral("memory_error"), info.memory_error()},
            {QStringLiteral("changes_left"),
             info.changes_left() >= 0 ? QJsonValue(info.changes_left()) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("identity_words"), words},
            {QStringLiteral("identity_read"), info.identity_read},
            {QStringLiteral("image_complete"), info.image_complete}};
}

// Every text ends with " Nothing was written."; Refusal::None and any value not listed fall
// through to a bare "Refused.".
QString refusal_text(readdress::Refusal why, int new_address)
{
    using readdress::Refusal;
    const QString nothing = QStringLiteral(" Nothing was written.");
    switch (why) {
    case Refusal::AddressInUse:
        return QStringLiteral("Refused: the address ") + T_SlaveAddr::hex_text(new_address) +
               QStringLiteral(" is in use on the bus.") + nothing;
    case Refusal::Incomplete:
        return QStringLiteral("Refused: the memory image was not read completely.") + nothing;
    case Refusal::NotCalibrated:
        return QStringLiteral("Refused: Device NOT calibrated! Change of address not possible.") + nothing;
    case Refusal::NoChangeLeft:
        return QStringLiteral("Refused: no change of address left.") + nothing;
    case Refusal::MemoryError:
        return QStringLiteral("Refused: the transmitter reports a memory error; restore a saved memory image instead.") +
               nothing;
    case Refusal::OtherImage:
        return QStringLiteral("Refused: the transmitter no longer holds the memory image that was read.") + nothing;
    case Refusal::OtherProduct:
        return QStringLiteral("Refused: the saved memory image belongs to another product code.") + nothing;
    case Refusal::NotOnBus:
        return QStringLiteral("Refused: no transmitter on the bus carries the saved memory image's identity.") + nothing;
    case Refusal::TwoMatch:
        return QStringLiteral("Refused: more than one transmitter on the bus carries the saved memory image's identity.") +
               nothing;
    case Refusal::None: break;
    }
    return QStringLiteral("Refused.") + nothing;
}

// Every step not named here, Step::None included, is worded as "power-up".
QString step_words(readdress::Step step)
{
    using readdress::Step;
    switch (step) {
    case Step::DisableSpi: return QStringLiteral("SPI off");
    case Step::SwitchOff: return QStringLiteral("supply off");
    case Step::SwitchOn: return QStringLiteral("supply on");
    case Step::EnableI2c: return QStringLiteral("I2C on");
    case Step::CommandMode: return QStringLiteral("command mode");
    case Step::Write: return QStringLiteral("write");
    case Step::Verify: return QStringLiteral("verify");
    case Step::Checksum: return QStringLiteral("checksum");
    case Step::SwitchOffAfter: return QStringLiteral("supply off after writing");
    case Step::SwitchOnAfter: return QStringLiteral("supply on after writing");
    case Step::NewAddress: return QStringLiteral("answer at the new address");
    default: return QStringLiteral("power-up");
    }
}

// A negative address puts the placeholder ADDRESS in the command, and an empty image puts FILE
// there and points the user to the journal command to find the before-image.
QString way_back_text(const QString &before_image, int address)
{
    const QString command = QStringLiteral("`orvel-zorbit-cli restore --address ") +
                            (address >= 0 ? T_SlaveAddr::hex_text(address) : QStringLiteral("ADDRESS")) +
                            QStringLiteral(" --image ") + (before_image.isEmpty() ? QStringLiteral("FILE") : before_image) +
                            u'`';
    if (before_image.isEmpty())
        return QStringLiteral("`orvel-zorbit-cli journal` lists the changes with their images from before, and ") +
               command + QStringLiteral(" writes one back");
    return QStringLiteral("its image from before the change is ") + before_image + QStringLiteral(", and ") + command +
           QStringLiteral(" writes it back");
}

// A recovered failed step outranks a merely late answer; an outcome with neither gives an empty
// text.
QString late_text(const readdress::Outcome &outcome)
{
    if (outcome.recovered_from != readdress::Step::None)
        return QStringLiteral("the step \"") + step_words(outcome.recovered_from) +
               QStringLiteral("\" failed first (an answer of the adapter came late or not at all), but the transmitter "
                              "was read back and holds exactly the change");
    if (outcome.late)
        return QStringLiteral("an answer of the adapter came late");
    return {};
}

// answers_at chooses the place: zero or more is the address now answering, AnswersUnknown means
// the adapter could not search, and any other value means no answer.
QString failure_text(const readdress::Outcome &outcome, const QString &what, const QString &before_image)
{
    QString where = QStringLiteral("the transmitter does not answer on the bus");
    if (outcome.answers_at >= 0)
        where = QStringLiteral("the transmitter now answers at ") + T_SlaveAddr::hex_text(outcome.answers_at);
    else if (outcome.answers_at == readdress::AnswersUnknown)
        where = QStringLiteral("the adapter could not look for the transmitter");
    QString text = what + QStringLiteral(" failed at step ") + step_words(outcome.failed) + QStringLiteral("; ") + where;
    // Only a procedure that wrote gets the way back; answers_at goes to the restore command, so a
    // transmitter that no longer answers gets the ADDRESS placeholder.
    if (outcome.written)
        text += QStringLiteral("; the memory was written and may be damaged: ") +
                way_back_text(before_image, outcome.answers_at);
    else
        text += QStringLiteral("; nothing was written");
    return text;
}

QStringList journal_header()
{
    return {QStringLiteral("Time"),        QStringLiteral("Procedure"),  QStringLiteral("Adapter"),
            QStringLiteral("Product"),     QStringLiteral("Old"),        QStringLiteral("New"),
            QStringLiteral("Page before"), QStringLiteral("Page after"), QStringLiteral("Outcome"),
            QStringLiteral("Failed step"), QStringLiteral("Image before")};
}

// value() gives an empty cell for a column the attempt lacks; the cells follow journal_header, and
// only the before-image is turned into a full path.
QStringList journal_row(const QString &folder, const QStringList &attempt)
{
    using namespace readdress_journal;
    return {attempt.value(Time),       attempt.value(ProcedureColumn), attempt.value(AdapterSerial),
            attempt.value(ProductCode), attempt.value(OldAddress),     attempt.value(NewAddress),
            attempt.value(PageBefore), attempt.value(PageAfter),       attempt.value(Outcome),
            attempt.value(FailedStep), file_path(folder, attempt.value(BeforeImage))};
}

// Every one of ColumnCount columns is written, keyed by columns(): the pages as numbers, or null
// when not a whole number, and the image files as full paths, or null when empty; all the rest
// stay strings.
QJsonObject journal_json(const QString &folder, const QStringList &attempt)
{
    using namespace readdress_journal;
    QJsonObject object;
    for (int column = 0; column < ColumnCount; ++column) {
        const QString value = attempt.value(column);
        QJsonValue json = value;
        if (column == PageBefore || column == PageAfter) {
            bool ok = false;
            const int page = value.toInt(&ok);
            json = ok ? QJsonValue(page) : QJsonValue(QJsonValue::Null);
        } else if (column == BeforeImage || column == AfterImage) {
            json = value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(file_path(folder, value));
        }
        object.insert(columns().at(column), json);
    }
    return object;
}

QString interrupted_notice(const QString &folder, const QStringList &attempt)
{
    using namespace readdress_journal;
    // Any procedure other than "restore" is worded as a re-addressing.
    const bool restore = attempt.value(ProcedureColumn) == QLatin1String("restore");
    const QString image = file_path(folder, attempt.value(BeforeImage));
    return QStringLiteral("Interrupted: the ") + (restore ? QStringLiteral("restore") : QStringLiteral("re-addressing")) +
           QStringLiteral(" of ") + attempt.value(OldAddress) + QStringLiteral(" to ") + attempt.value(NewAddress) +
           QStringLiteral(" begun ") + attempt.value(Time) +
           QStringLiteral(" was cut off while it wrote the transmitter; journal: ") + journal_file(folder) +
           (image.isEmpty() ? QStringLiteral("; no before-image was saved")
                            : QStringLiteral("; before-image: ") + image +
                                  QStringLiteral(" (orvel-zorbit-cli restore --image writes it back)"));
}

int parse_address(const QString &text)
{
    // Both the prefix and one or two digits are required: "0x28" gives 40, while "28", "0x" and
    // "0x128" give -1.
    static const QRegularExpression hex(QStringLiteral("^0[xX]([0-9A-Fa-f]{1,2})$"));
    const QRegularExpressionMatch m = hex.match(text);
    if (!m.hasMatch())
        return -1;
    const int value = m.captured(1).toInt(nullptr, 16);
    // Two hex digits can reach 0xFF; anything above 0x7F, such as "0x80" (128), is refused.
    return value <= 0x7F ? value : -1;
}

// The tests run in this order: a bare number such as "40" gets the decimal warning, well-formed
// hex out of range such as "0xFF" gets the range message, and anything else, such as "x28", the
// general message.
QString address_error(const QString &option, const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^0[xX][0-9A-Fa-f]{1,2}$"));
    const QString quoted = u'"' + text + u'"';
    if (digits.match(text).hasMatch())
        return option + QStringLiteral(" takes a hexadecimal address such as 0x28; ") + quoted +
               QStringLiteral(" would be read as decimal");
    if (hex.match(text).hasMatch())
        return option + QStringLiteral(" takes 0x00 to 0x7F, not ") + quoted;
    return option + QStringLiteral(" takes a hexadecimal address such as 0x28, not ") + quoted;
}

} // namespace cli_output
