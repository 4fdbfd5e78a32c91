/*
 * Keeps a CSV journal of transmitter re-addressing and restore attempts, with memory images saved
 * beside it under "images/". begin() takes the device's address, page and last-read image from the
 * handler into an Attempt. start() then saves the before-image and appends a line with outcome
 * Started, and record() appends a second line for the same attempt with the outcome and the
 * after-image. Each image and line is synced to disk together with its folder. When the file is
 * read, lines that share the time text, adapter serial and old address merge into one row that
 * holds the fields of the last such line. Any attempt whose last line is still Started shows as
 * Interrupted.
 */
#include "transmitter/readdress_journal.h"

#include "transmitter/OrvelHandler.h"
#include "services/utils/ZUtils.h"
#include "services/utils/file_commit.h"
#include "transmitter/memory_image_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <algorithm>
#include <utility>

namespace readdress_journal {

namespace {

// Gives the text of the failed-step column. None yields an empty text, so a successful attempt
// leaves the column blank; the return after the switch covers any value the switch does not name.
const char *step_name(readdress::Step step)
{
    using readdress::Step;
    switch (step) {
    case Step::None: return "";
    case Step::DetectDongle: return "DetectDongle";
    case Step::DisableI2c: return "DisableI2c";
    case Step::DisableSpi: return "DisableSpi";
    case Step::SwitchOff: return "SwitchOff";
    case Step::SwitchOn: return "SwitchOn";
    case Step::EnableI2c: return "EnableI2c";
    case Step::CommandMode: return "CommandMode";
    case Step::Check: return "Check";
    case Step::Confirm: return "Confirm";
    case Step::Write: return "Write";
    case Step::Verify: return "Verify";
    case Step::Checksum: return "Checksum";
    case Step::SwitchOffAfter: return "SwitchOffAfter";
    case Step::SwitchOnAfter: return "SwitchOnAfter";
    case Step::NewAddress: return "NewAddress";
    }
    return "";
}

// Gives the reason text that failed_step_text appends after ": ", which it does only when the
// refusal is not None.
const char *refusal_name(readdress::Refusal why)
{
    using readdress::Refusal;
    switch (why) {
    case Refusal::None: return "";
    case Refusal::AddressInUse: return "AddressInUse";
    case Refusal::Incomplete: return "Incomplete";
    case Refusal::NotCalibrated: return "NotCalibrated";
    case Refusal::NoChangeLeft: return "NoChangeLeft";
    case Refusal::MemoryError: return "MemoryError";
    case Refusal::OtherImage: return "OtherImage";
    case Refusal::OtherProduct: return "OtherProduct";
    case Refusal::NotOnBus: return "NotOnBus";
    case Refusal::TwoMatch: return "TwoMatch";
    }
    return "";
}

QString address_text(int address)
{
    // The default -1, or any negative address, gives an empty field, so an unknown address stays
    // blank in the CSV.
    return address >= 0 ? T_SlaveAddr::hex_text(address) : QString();
}

QString number_text(int n)
{
    // A value of -1 means not known. For example, start() passes page_after as -1, so the started
    // line has an empty page_after field.
    return n >= 0 ? QString::number(n) : QString();
}

QString user_name()
{
    // Uses USER, or USERNAME when USER is unset; the system is asked only when both are empty.
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    // The system's answer is used only when the call returns 0; otherwise the name stays empty.
    if (user.isEmpty() && ZUser::GetLoggedOnUserNameEx(ZUser::NameSamCompatible, user) == 0)
        user = user.section(u'\\', -1); // domain or host, a backslash, the login
    return user;
}

QString time_text(const QDateTime &time)
{
    // Converting the time to a fixed offset equal to its own offset from UTC makes the ISO text
    // carry that offset. This text is also the first part of the key that joins an attempt's two
    // lines.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString image_name(const Attempt &attempt, const char *which)
{
    // With the test's product PA10 at 09:31:00.000 on 2026-03-02, the name is
    // "images/PA10_20260302T093100000_before.txt". The before and after images of one attempt
    // differ only in `which`.
    const QString stamp = attempt.time.toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    return QStringLiteral("images/") + attempt.product_code + u'_' + stamp + u'_' + QLatin1String(which) +
           QStringLiteral(".txt");
}

// The line of the attempt; what the end adds comes as the later fields.
QStringList fields(const Attempt &attempt, int page_after, const QString &outcome, const QString &failed_step,
                   const QString &before, const QString &after)
{
    // The order must match columns() and the Column enum, because attempts(), read() and the tests
    // index rows by Column.
    return {time_text(attempt.time),
            attempt.user,
            attempt.host,
            attempt.adapter_serial,
            attempt.product_code,
            address_text(attempt.old_address),
            address_text(attempt.new_address),
            number_text(attempt.page_before),
            number_text(page_after),
            outcome,
            failed_step,
            procedure_text(attempt.procedure),
            before,
            after};
}

// The images' folder, made when missing; false when it cannot be had.
bool images_folder(const QDir &dir, QStringList &errors)
{
    // mkpath also succeeds when the folder already exists, so this is called on every start and
    // record.
    if (dir.mkpath(QStringLiteral("images")))
        return true;
    errors << QStringLiteral("cannot create ") + dir.filePath(QStringLiteral("images"));
    return false;
}

// Saves the image under `name` with its folder entry on the disk; the name, or empty when it
// could not be saved.
QString save_image(const QDir &dir, const QString &name, const T_DeviceMemory &image,
                   memory_image_file::MemoryState memory, QStringList &errors)
{
    const QString path = dir.filePath(name);
    // Each step runs only if the previous one succeeded: save, sync the file, then sync its folder
    // so the new entry survives a crash. The first failure ends the chain and is added to errors.
    QString why = memory_image_file::save(path, image, memory);
    if (why.isEmpty())
        why = file_commit::sync(path);
    if (why.isEmpty())
        why = file_commit::sync(QFileInfo(path).path());
    if (!why.isEmpty())
        errors << why;
    return why.isEmpty() ? name : QString();
}

// Appends the lines, the header first into a new journal, and has them on the disk.
QString append(const QString &folder, const QList<QStringList> &lines)
{
    const QString file = journal_file(folder);
    // A header is written only into a missing or empty file. An existing file with content gets
    // none, even if its first line is not a header.
    const bool fresh = !QFile::exists(file) || QFile(file).size() == 0;
    QByteArray bytes;
    if (fresh)
        bytes += csv_line(columns()).toUtf8() + '\n';
    for (const QStringList &line : lines)
        bytes += csv_line(line).toUtf8() + '\n';
    // The header and all lines go out in one append, so a new journal never has lines without its
    // header.
    QString why = file_commit::append_lines(file, bytes);
    if (why.isEmpty())
        why = file_commit::sync(file);
    // The folder is synced only when the file may have just been created; appending to an existing
    // file changes no folder entry.
    if (why.isEmpty() && fresh)
        why = file_commit::sync(folder);
    return why;
}

QString key(const QStringList &line)
{
    // Both lines of one attempt are built from the same Attempt, so they produce the same key. Two
    // attempts in the same millisecond on the same adapter and old address would merge.
    return line.value(Time) + u'\x1f' + line.value(AdapterSerial) + u'\x1f' + line.value(OldAddress);
}

// Every attempt once, in the order they began, with the fields of its last line.
QList<QStringList> attempts(const QString &folder, QString *error)
{
    QList<QStringList> rows;
    QFile file(journal_file(folder));
    // A missing journal is not an error: the result is an empty list and `error` is left
    // untouched.
    if (!file.exists())
        return rows;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.fileName() + QStringLiteral(": ") + file.errorString();
        return rows;
    }
    // Maps each key to the index of its row, so a later line can find and overwrite the row of its
    // attempt.
    QHash<QString, qsizetype> at;
    // A field never holds a line break: every line of the file is one attempt or its end.
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        // Only the first non-empty line is checked. It is skipped as the header when it starts
        // with "time,".
        if (std::exchange(header, false) && line.startsWith(columns().first() + u','))
            continue;
        QStringList row = csv_fields(line);
        const auto found = at.constFind(key(row));
        if (found != at.constEnd()) {
            // The row keeps the position of the attempt's first line but takes the fields of its
            // latest line, so rows stay in the order the attempts began.
            rows[*found] = std::move(row);
        } else {
            at.insert(key(row), rows.size());
            rows.append(std::move(row));
        }
    }
    return rows;
}

} // namespace

Attempt begin(T_Orvel_Handler &h, int new_address, Procedure procedure)
{
    T_OrvelDevice &device = h.Get_Device();
    Attempt a;
    a.procedure = procedure;
    a.time = QDateTime::currentDateTime();
    a.user = user_name();
    a.host = QSysInfo::machineHostName();
    a.adapter_serial = h.Get_serial_no();
    a.product_code = h.Get_ProductString();
    a.old_address = device.Get_slave_addr();
    a.new_address = new_address;
    // Without a complete image there is no page to trust, so page_before stays -1 and
    // before_memory stays Unknown.
    a.page_before = device.Get_memory_page().Get_complete() ? device.Get_memory_status().current_page : -1;
    a.before = device.Get_memory_page();
    // Every answer carries the memory-error bit; the last one came with the read of this image.
    using memory_image_file::MemoryState;
    if (a.before.Get_complete())
        a.before_memory = (device.Get_status() & readdress::StatusMemoryError) != 0 ? MemoryState::Error
                                                                                   : MemoryState::Sound;
    return a;
}

const QStringList &columns()
{
    // The first name, "time", is also what attempts() uses to recognise the header line.
    static const QStringList names = {
        QStringLiteral("time"),        QStringLiteral("user"),        QStringLiteral("host"),
        QStringLiteral("adapter_serial"), QStringLiteral("product_code"), QStringLiteral("old_address"),
        QStringLiteral("new_address"), QStringLiteral("page_before"), QStringLiteral("page_after"),
        QStringLiteral("outcome"),     QStringLiteral("failed_step"), QStringLiteral("procedure"),
        QStringLiteral("before_image"), QStringLiteral("after_image")};
    return names;
}

QString default_folder()
{
    return ZFile::Get_known_Folder(QStringLiteral("local"), QStringLiteral("\\Orvel_IIC_Zorbit"));
}

QString journal_file(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("readdress_journal.csv"));
}

QString outcome_text(const readdress::Outcome &outcome)
{
    using readdress::Step;
    // The checks run in this order. A failure at Confirm counts as "cancel"; a Check failure
    // counts as "refused" only when it carries a refusal; a Check failure without one is
    // "failure".
    if (outcome.succeeded())
        return QStringLiteral("success");
    if (outcome.failed == Step::Confirm)
        return QStringLiteral("cancel");
    if (outcome.failed == Step::Check && outcome.refusal != readdress::Refusal::None)
        return QStringLiteral("refused");
    return QStringLiteral("failure");
}

QString procedure_text(Procedure procedure)
{
    // Any value other than Restore is written as "readdress".
    return procedure == Procedure::Restore ? QStringLiteral("restore") : QStringLiteral("readdress");
}

QString failed_step_text(const readdress::Outcome &outcome)
{
    // For example, a failure at Check with the refusal NoChangeLeft gives "Check: NoChangeLeft"; a
    // success gives an empty text.
    QString text = QString::fromLatin1(step_name(outcome.failed));
    if (outcome.refusal != readdress::Refusal::None)
        text += QStringLiteral(": ") + QString::fromLatin1(refusal_name(outcome.refusal));
    return text;
}

QString start(const QString &folder, Attempt &attempt)
{
    QStringList errors;
    const QDir dir(folder);
    // If the image cannot be saved, the started line is still appended with an empty image name,
    // and record() tries to save the before-image again.
    if (images_folder(dir, errors)) {
        attempt.before_image =
            save_image(dir, image_name(attempt, "before"), attempt.before, attempt.before_memory, errors);
        if (const QString why = file_commit::sync(folder); !why.isEmpty())
            errors << why; // the images' folder itself may be new
    }
    const QString why = append(folder, {fields(attempt, -1, Started, QString(), attempt.before_image, QString())});
    // started is set only once the line is on disk. Errors from the image and from the line are
    // joined with "; ".
    if (why.isEmpty())
        attempt.started = true;
    else
        errors << why;
    return errors.join(QStringLiteral("; "));
}

QString record(const QString &folder, const Attempt &attempt, const readdress::Outcome &outcome, T_Orvel_Handler &h)
{
    QStringList errors;
    const QDir dir(folder);
    // Without the folder the line tells that no image was written.
    const bool images = images_folder(dir, errors);
    auto save = [&](const char *which, const T_DeviceMemory &image, memory_image_file::MemoryState memory) {
        return images ? save_image(dir, image_name(attempt, which), image, memory, errors) : QString();
    };

    T_OrvelDevice &device = h.Get_Device();
    const QString before = attempt.before_image.isEmpty() ? save("before", attempt.before, attempt.before_memory)
                                                          : attempt.before_image;
    QString after;
    int page_after = -1;
    // If nothing was written, the transmitter still holds the before-image, so that image and page
    // also serve as the after-state. If it was written but held_read is false, both the
    // after-image and page_after stay empty.
    if (!outcome.written) {
        after = save("after", attempt.before, attempt.before_memory);
        page_after = attempt.page_before;
    } else if (outcome.held_read) {
        // Whether the page may be written back again is the transmitter's word, not a checksum
        // of ours: its rule is its own.
        after = save("after", device.Get_verify_memory_page(),
                     outcome.held_memory_error ? memory_image_file::MemoryState::Error
                                               : memory_image_file::MemoryState::Sound);
        page_after = device.Get_memory_status().current_page;
    }

    if (const QString why = append(folder, {fields(attempt, page_after, outcome_text(outcome),
                                                   failed_step_text(outcome), before, after)});
        !why.isEmpty())
        errors << why;
    // A folder sync that fails for both images would otherwise report the same reason twice.
    errors.removeDuplicates();
    return errors.join(QStringLiteral("; "));
}

QString csv_line(const QStringList &fields)
{
    QStringList out;
    // Each field is taken by value, so the replacements do not touch the caller's list. For
    // example, a"b,c becomes "a""b,c".
    for (QString field : fields) {
        // One attempt, one line.
        field.replace(u'\n', u' ').replace(u'\r', u' ');
        if (field.contains(u',') || field.contains(u'"')) {
            field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            field = u'"' + field + u'"';
        }
        out << field;
    }
    return out.join(u',');
}

QStringList csv_fields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // This is the inverse of csv_line. A quote opens quoted mode anywhere in a field, a doubled
    // quote inside it yields one quote, and a carriage return outside quotes is dropped. An empty
    // line gives one empty field.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QList<QStringList> read(const QString &folder, QString *error)
{
    // attempts() returns rows in the order they began, so reversing them puts the newest first.
    // Started is shown as Interrupted only in the returned rows; the file is left unchanged.
    QList<QStringList> rows = attempts(folder, error);
    std::reverse(rows.begin(), rows.end());
    for (QStringList &row : rows)
        if (row.value(Outcome) == Started && row.size() > Outcome)
            row[Outcome] = Interrupted;
    return rows;
}

QList<QStringList> unannounced(const QString &folder, QString *error)
{
    QList<QStringList> found;
    // Only rows whose last line is still Started are returned, oldest first.
    for (const QStringList &row : attempts(folder, error))
        if (row.value(Outcome) == Started)
            found << row;
    return found;
}

QString mark_announced(const QString &folder, const QList<QStringList> &attempts)
{
    // An empty list writes nothing, not even a header.
    if (attempts.isEmpty())
        return {};
    QList<QStringList> lines = attempts;
    for (QStringList &line : lines) {
        // Short rows are padded so that the Outcome index exists. The key fields are kept, so
        // attempts() merges the new Interrupted line into the same row and unannounced() no longer
        // returns it.
        while (line.size() < ColumnCount)
            line << QString();
        line[Outcome] = Interrupted;
    }
    return append(folder, lines);
}

QString file_path(const QString &folder, const QString &name)
{
    // An empty name yields an empty path rather than the folder itself.
    return name.isEmpty() ? QString() : QDir(folder).filePath(name);
}

} // namespace readdress_journal
