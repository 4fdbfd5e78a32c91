/*
 * Runs the command-line subcommands, each returning an exit status. Every command that uses the
 * adapter builds a Bench, which takes the single-copy guard and then reports journal attempts that
 * were cut off. Bench then powers the bus up, scans it and selects the transmitter; at the first
 * step that fails it prints the reason and the command returns Failed. readdress and restore
 * install a confirm callback that either asks the user or accepts --yes, and then holds signals
 * until the procedure ends. finish turns the session's ProcedureEnded into JSON or text and an
 * exit status. measure loops over session cycles with interruptible waits and a cap on failures in
 * a row.
 */
#include "cli/cli_commands.h"

#include "cli/cli_commands_runs.h"

#include <optional>

#include "cli/cli_output.h"
#include "cli/cli_signals.h"
#include "services/settings/IniHandler.h"
#include "services/settings/password_store.h"
#include "session/server_settings.h"
#include "services/utils/single_instance.h"
#include "session/session.h"
#include "transmitter/iowkit.h"
#include "transmitter/memory_image_file.h"
#include "transmitter/readdress_journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QThread>
#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli_commands {

using namespace cli_output;

namespace {

// Tells once of every attempt that a kill or a power loss cut off while it wrote; only while no
// other copy runs, whose own write may be under way.
void announce_interrupted(const QString &folder)
{
    // Each unannounced attempt becomes one notice, and all of them are marked together in a single
    // call once every notice has been printed.
    const QList<QStringList> found = readdress_journal::unannounced(folder);
    for (const QStringList &attempt : found)
        notice(Kind::Journal, interrupted_notice(folder, attempt));
    // A non-empty text is the reason the mark could not be written. It is told as a journal notice
    // and does not change the exit status.
    if (const QString why = readdress_journal::mark_announced(folder, found); !why.isEmpty())
        notice(Kind::Journal, QStringLiteral("Journal not written: ") + why);
}

// On POSIX the descriptor comes from standard_input(), which may be negative when there is no
// input. A negative descriptor counts as no terminal.
bool input_is_terminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return standard_input() >= 0 && isatty(standard_input()) != 0;
#endif
}

// One line of standard input, without its end; false at the end of the input.
bool read_answer(char (&answer)[64])
{
#ifdef _WIN32
    // fgets keeps the line end when the line fits in 63 characters. A longer line is cut, and its
    // rest stays in stdin for a later read.
    return std::fgets(answer, sizeof answer, stdin) != nullptr;
#else
    // Descriptor 0 belongs to the adapter library's closes; the input was moved aside.
    const int fd = standard_input();
    size_t n = 0;
    // Reads one byte at a time so nothing past the line end is taken from the descriptor. It stops
    // at a newline, at the end, on an error, or after 63 bytes, which leaves room for the
    // terminator. For example, "yes\n" gives n = 4.
    for (char c = 0; fd >= 0 && n + 1 < sizeof answer;) {
        const ssize_t got = ::read(fd, &c, 1);
        // A read interrupted by a signal is retried rather than taken as the end of the input.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        answer[n++] = c;
        if (c == '\n')
            break;
    }
    // A lone "\n" gives n = 1 and true, but the empty answer that results is still No. Only n = 0
    // means the end of the input.
    answer[n] = 0;
    return n > 0;
#endif
}

// Asks on standard error (with --json as one object with "question") and reads the answer
// from standard input; anything but "y" or "yes", and the end of the input, is No.
bool ask(const QString &question)
{
    // In --json mode the question goes out as a JSON object on standard error, and no line end is
    // added after it.
    if (json_mode())
        err(json({{QStringLiteral("question"), question}, {QStringLiteral("answers"), QStringLiteral("y/N")}}));
    else
        std::fputs((question + QStringLiteral(" [y/N] ")).toLocal8Bit().constData(), stderr);
    // Flushed so the question is visible before the read blocks.
    std::fflush(stderr);
    char answer[64] = {};
    const bool read = read_answer(answer);
    // A terminal echoes the answer with its line end; the end of the input or a pipe does not,
    // and what follows must not land on the question's line.
    if (!json_mode() && (!read || !input_is_terminal())) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (!read)
        return false;
    // Trimmed and lowered, so " YES\n" becomes "yes" and counts as Yes. "yeah" or an empty line
    // counts as No.
    const QString a = QString::fromLocal8Bit(answer).trimmed().toLower();
    return a == QLatin1String("y") || a == QLatin1String("yes");
}

// Names the step the adapter failed at, for the "failed while" message. Any step not listed,
// including DetectDongle and None, reads as powering up.
QString step_text(readdress::Step step)
{
    using readdress::Step;
    switch (step) {
    case Step::DisableSpi: return QStringLiteral("switching SPI off");
    case Step::DisableI2c: return QStringLiteral("switching I2C off");
    case Step::SwitchOff: return QStringLiteral("switching the supply off");
    case Step::SwitchOn: return QStringLiteral("switching the supply on");
    case Step::EnableI2c: return QStringLiteral("switching I2C on");
    default: return QStringLiteral("powering up");
    }
}

// Two upper-case hex digits per byte, separated by spaces. For example, {0x0A, 0xFF} gives "0A
// FF".
QString hex_bytes(const uint8_t *bytes, size_t length)
{
    QString text;
    for (size_t i = 0; i < length; ++i)
        text += (i ? QStringLiteral(" ") : QString()) + QString::number(bytes[i], 16).toUpper().rightJustified(2, u'0');
    return text;
}

// Padded to at least four hex digits, so 0x12 gives "0x0012". Longer ids are not cut.
QString product_id_hex(uint32_t id)
{
    return QStringLiteral("0x") + QString::number(id, 16).toUpper().rightJustified(4, u'0');
}

// The window's event log is its own: the command line's session lines go nowhere, or with
// --verbose to standard error, beside every report on the bus.
void bench_log(TCategory, TMode mode, const QString &text)
{
    // The category is dropped. Only the mode picks the prefix.
    err((mode == lError ? QStringLiteral("log error: ") : QStringLiteral("log: ")) + text);
}

// written is true for a report sent and false for one received. The pipe number and the report
// bytes in hex follow.
void bench_traffic(bool written, unsigned long pipe, const uint8_t *report, size_t length)
{
    err((written ? QStringLiteral(">> pipe ") : QStringLiteral("<< pipe ")) + QString::number(pipe) +
        QStringLiteral(": ") + hex_bytes(report, length));
}

// What the session tells of recording and forwarding while a command works.
void told(const session::Record &record)
{
    // Kinds of record other than these three are ignored here.
    if (const auto *problem = std::get_if<session::RecordingProblem>(&record))
        notice(Kind::Recording, problem->text);
    else if (const auto *removed = std::get_if<session::RunsRemoved>(&record))
        notice(Kind::Recording, removed->text);
    else if (const auto *server = std::get_if<session::ServerReachable>(&record))
        notice(Kind::Server, server->text);
}

// Whose is the guard another copy holds: the window's, unless a command line's wrote its name.
QString guard_holder_text(const QString &holder)
{
    // A holder equal to this program's name means another command-line copy holds the adapter. Any
    // other text, the empty one included, is taken as the window.
    if (holder == QCoreApplication::applicationName())
        return QStringLiteral("Another ") + holder + QStringLiteral(" holds the adapter; wait until it has ended");
    return QStringLiteral("Orvel I2C Zorbit is already running and holds the adapter; close it first");
}

// The command line's hold on the adapter: the single-copy guard and a session without workers.
class Bench
{
public:
    // The journal records what the command line changes; with --record the runs go where the
    // window records them, kept and forwarded as the window does.
    explicit Bench(const Options &o)
        : fSession(o.verbose ? TSession::EventSink(bench_log) : [](TCategory, TMode, const QString &) {},
                   o.verbose ? TSession::TrafficSink(bench_traffic) : nullptr),
          fSerial(o.serial)
    {
        // The settings instance is released once the digits and, with --record, the recording
        // settings have been read. That happens before the adapter is chosen.
        TIniHandler *ini = TIniHandler::getInstance();
        fSession.set_digits(ini->Get_pressure_digits(), ini->Get_temperature_digits());
        // Routes every record the session publishes to told, so notices on recording and
        // forwarding reach standard error while the command runs.
        QObject::connect(&fSession, &TSession::published, &fSession, &told);
        // Recording and forwarding are set up only with --record. Otherwise the session records
        // nothing.
        if (o.record) {
            TPasswordStore passwords;
            fSession.configure_recording(server_settings::recording(*ini, passwords));
        }
        TIniHandler::release();
        // The serial from --serial. An empty one picks the first adapter.
        fSession.choose_adapter(o.serial);
    }

    TSession &session() { return fSession; }

    // Takes the guard: opening the adapters claims them, whoever else uses them. Prints why not.
    bool hold()
    {
        // The guard carries this program's name, so a copy that finds it taken can tell the window
        // from another command line.
        if (!fGuard.tryAcquire(QCoreApplication::applicationName())) {
            error(Kind::Busy, guard_holder_text(fGuard.holder()), Failed);
            return false;
        }
        // Interrupted attempts are announced only after the guard is taken, because a running copy
        // may still be writing its journal.
        announce_interrupted(fSession.journal_folder());
        return true;
    }

    // Takes the guard, powers the bus up, scans it and selects the transmitter at `address`
    // (none for -1); prints why not.
    bool open(int address)
    {
        if (!hold())
            return false;
        // open returns the step it failed at, or None once power-up and scan have both worked.
        const readdress::Step failed = fSession.open();
        // A serial was asked for but is not attached. The serials that were found are listed so
        // the user can pick one.
        if (failed == readdress::Step::DetectDongle && fSession.chosen_adapter_missing()) {
            QStringList found;
            for (const TSession::AdapterInfo &adapter : fSession.adapters_found())
                found.append(adapter.serial);
            error(Kind::NoAdapter,
                  QStringLiteral("No IO-Warrior adapter with serial ") + fSerial + QStringLiteral(" attached; found: ") +
                      found.join(QStringLiteral(", ")),
                  Failed);
            return false;
        }
        // No adapter at all was found.
        if (failed == readdress::Step::DetectDongle) {
            error(Kind::NoAdapter, QStringLiteral("No IO-Warrior 56 adapter found"), Failed);
            return false;
        }
        // The adapter was found but failed at a later power-up step, which step_text names.
        if (failed != readdress::Step::None) {
            error(Kind::AdapterSilent, QStringLiteral("The adapter failed while ") + step_text(failed), Failed);
            return false;
        }
        // Only a scan the bus answered throughout tells an empty bus.
        if (const std::optional<session::ScanFailed> &scan = fSession.scan_failed()) {
            // Lost arbitration while the adapter still answers means another master holds the bus.
            // Every other scan failure, the adapter lost included, is reported as a silent
            // adapter.
            if (scan->arbitration_lost && !scan->adapter_lost)
                error(Kind::BusHeld, QStringLiteral("The I2C bus is held: the IO-Warrior adapter loses arbitration on it"),
                      Failed);
            else
                error(Kind::AdapterSilent, QStringLiteral("The IO-Warrior adapter does not answer"), Failed);
            return false;
        }
        // An address of -1 skips selection, as scan uses it. A given address that does not answer
        // ends the command.
        if (address >= 0 && !fSession.select(address)) {
            error(Kind::NoTransmitter, QStringLiteral("No transmitter answers at ") + T_SlaveAddr::hex_text(address),
                  Failed);
            return false;
        }
        return true;
    }

private:
    // Declared before fSession, so the guard is built before the session and destroyed after it.
    // The adapter stays claimed through the session's teardown.
    TSingleInstance fGuard;
    TSession fSession;
    QString fSerial;
};

// What a command that shows the transmitter says of what it could not read.
void warn_unread(const session::Transmitter &t)
{
    // Each unread piece is its own notice. None of them stops the command or changes its status.
    const QString at = T_SlaveAddr::hex_text(t.address);
    if (!t.identity_read)
        notice(Kind::Incomplete, QStringLiteral("The identity of the transmitter at ") + at +
                                     QStringLiteral(" (range, calibration date, product code) was not read"));
    if (!t.image_complete)
        notice(Kind::Incomplete, QStringLiteral("The memory image at ") + at + QStringLiteral(" was not read completely"));
    if (t.memory_error())
        notice(Kind::MemoryError, QStringLiteral("The transmitter at ") + at +
                                      QStringLiteral(" reports a memory error: its memory may be half written; ") +
                                      way_back_text(QString(), t.address));
}

// Confirmed: from here on a signal waits for the procedure's end, the outcome of which the
// program then exits with.
bool write_begins()
{
    // Runs only after a Yes, or with --yes, because it ends the && chain. It returns true so the
    // chain's result stays Yes.
    cli_signals::hold_for_write();
    return true;
}

// Tells the outcome, which the session has journalled before it ended.
int finish(const Options &o, const session::ProcedureEnded &ended, const QString &what)
{
    // A journal write error is told, but the status follows the outcome alone.
    if (!ended.journal_error.isEmpty())
        notice(Kind::Journal, QStringLiteral("Journal not written: ") + ended.journal_error);
    const readdress::Outcome &outcome = ended.outcome;
    // The JSON object is printed for success and failure alike. answers_at is null when it is
    // negative, recovered_from is null for None, and before_image is null when empty.
    if (o.json) {
        const bool restore = ended.procedure == session::Procedure::Restore;
        out(json({{QStringLiteral("procedure"), restore ? QStringLiteral("restore") : QStringLiteral("readdress")},
                  {QStringLiteral("outcome"), readdress_journal::outcome_text(outcome)},
                  {QStringLiteral("failed_step"), readdress_journal::failed_step_text(outcome)},
                  {QStringLiteral("old_address"), T_SlaveAddr::hex_text(ended.from)},
                  {QStringLiteral("new_address"), T_SlaveAddr::hex_text(ended.to)},
                  {QStringLiteral("answers_at"), outcome.answers_at >= 0
                                                     ? QJsonValue(T_SlaveAddr::hex_text(outcome.answers_at))
                                                     : QJsonValue(QJsonValue::Null)},
                  {QStringLiteral("written"), outcome.written},
                  {QStringLiteral("late"), outcome.late},
                  {QStringLiteral("recovered_from"), outcome.recovered_from == readdress::Step::None
                                                         ? QJsonValue(QJsonValue::Null)
                                                         : QJsonValue(step_words(outcome.recovered_from))},
                  {QStringLiteral("before_image"), ended.before_image.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                                : QJsonValue(ended.before_image)}}));
    }
    // In JSON mode the object above already told the success, so only text mode prints the line.
    if (outcome.succeeded()) {
        const QString late = late_text(outcome);
        if (!o.json)
            out(what + QStringLiteral(" done: the transmitter answers at ") + T_SlaveAddr::hex_text(outcome.answers_at) +
                (late.isEmpty() ? QString() : QStringLiteral(" (") + late + u')'));
        return Ok;
    }
    // A failure at Confirm means the question was answered No. One at Check is a refusal before
    // anything was written. Every failure branch returns Failed.
    if (outcome.failed == readdress::Step::Confirm)
        error(Kind::Cancelled, QStringLiteral("Cancelled: nothing was written"), Failed);
    else if (outcome.failed == readdress::Step::Check)
        error(Kind::Refused, refusal_text(outcome.refusal, ended.to), Failed);
    else
        error(Kind::Failed, failure_text(outcome, what, ended.before_image), Failed);
    return Failed;
}

} // namespace

int scan(const Options &o)
{
    Bench bench(o);
    if (!bench.open(-1))
        return Failed;
    TSession &s = bench.session();
    QList<QStringList> rows;
    // Iterates a copy of the address list, so selecting each transmitter does not walk the
    // session's own list.
    for (int address : QList<int>(s.addresses())) {
        // select's result is not checked. Each address is shown as the session holds it, with
        // notices for what was not read.
        s.select(address);
        const session::Transmitter &i = s.transmitter();
        warn_unread(i);
        if (o.json) {
            QJsonObject line = info_json(i, s.pressure_digits());
            line.insert(QStringLiteral("adapter_serial"), s.adapter_serial());
            out(json(line));
        } else {
            // Text rows are gathered and printed as one table, so the columns line up across
            // transmitters.
            rows.append(info_row(i, s.pressure_digits()));
        }
    }
    if (!o.json)
        out(table(info_header(), rows));
    return Ok;
}

int info(const Options &o)
{
    Bench bench(o);
    if (!bench.open(o.address))
        return Failed;
    const session::Transmitter &i = bench.session().transmitter();
    const int digits = bench.session().pressure_digits();
    warn_unread(i);
    if (o.json)
        out(json(info_json(i, digits)));
    else
        out(table(info_header(), {info_row(i, digits)}));
    return Ok;
}

int dump(const Options &o)
{
    Bench bench(o);
    if (!bench.open(o.address))
        return Failed;
    const session::Transmitter &t = bench.session().transmitter();
    // A copy of the image, which the dump and file_text read.
    T_DeviceMemory image = t.memory;
    // Nothing is dumped from an incomplete image. The command fails with the same wording
    // warn_unread uses.
    if (!image.Get_complete()) {
        error(Kind::Incomplete,
              QStringLiteral("The memory image at ") + T_SlaveAddr::hex_text(o.address) +
                  QStringLiteral(" was not read completely"),
              Failed);
        return Failed;
    }
    if (o.json) {
        QJsonArray words;
        // One object per register, with its name, its hex address and its value.
        for (const T_32Bit *reg : image.full_image())
            words.append(QJsonObject{{QStringLiteral("name"), reg->Get_name()},
                                     {QStringLiteral("address"), T_SlaveAddr::hex_text(reg->Get_addr())},
                                     {QStringLiteral("value"), reg->value()}});
        out(json({{QStringLiteral("address"), T_SlaveAddr::hex_text(o.address)},
                  {QStringLiteral("current_page"), t.memory_status.current_page},
                  {QStringLiteral("data_corrected"), t.memory_status.data_corrected},
                  {QStringLiteral("image_complete"), true},
                  {QStringLiteral("words"), words}}));
    } else {
        // A file to restore from, on a transmitter of any checksum rule: the memory state the
        // read came with, and the integrity line, which a change of line ends keeps valid.
        const memory_image_file::MemoryState memory =
            t.memory_error() ? memory_image_file::MemoryState::Error : memory_image_file::MemoryState::Sound;
        // Every CRLF becomes LF on standard output. For example, a line ending "\r\n" is written
        // as "\n".
        std::fputs(memory_image_file::file_text(image, memory)
                       .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                       .toLocal8Bit(),
                   stdout);
    }
    return Ok;
}

int readdress(const Options &o)
{
    Bench bench(o);
    if (!bench.open(o.address))
        return Failed;
    TSession &s = bench.session();
    // The callback runs inside s.readdress with the addresses the session reports. Its false
    // result is what finish later sees as a failure at Confirm.
    s.set_confirm([&](const session::ProcedureStarted &started) {
        return (o.yes || ask(QStringLiteral("Do you wish to continue with assigning new slave address: ") +
                             T_SlaveAddr::hex_text(started.to) + QStringLiteral(" to device at ") +
                             T_SlaveAddr::hex_text(started.from) + QStringLiteral(" ?"))) &&
               write_begins();
    });
    return finish(o, s.readdress(o.to), QStringLiteral("Re-addressing"));
}

int restore(const Options &o)
{
    // The image file is loaded before the adapter is touched. A bad file gives the Usage status
    // without the guard being taken.
    T_DeviceMemory saved;
    if (const QString why = memory_image_file::load(o.image, saved); !why.isEmpty()) {
        error(Kind::Image, QStringLiteral("No memory image: ") + why, Usage);
        return Usage;
    }
    Bench bench(o);
    if (!bench.open(o.address))
        return Failed;
    TSession &s = bench.session();
    // Read before the question. A negative count leaves the number out, so 3 gives "one of the 3
    // changes left" and -1 gives "one of the changes left".
    const int changes = s.transmitter().changes_left();
    s.set_confirm([&](const session::ProcedureStarted &started) {
        const int to = started.to;
        return (o.yes ||
                ask(QStringLiteral("Write the saved memory image back to the transmitter at ") +
                    T_SlaveAddr::hex_text(o.address) + QStringLiteral(" (it then answers at ") +
                    T_SlaveAddr::hex_text(to) + QStringLiteral(")? This uses up one of the ") +
                    (changes >= 0 ? QString::number(changes) + u' ' : QString()) + QStringLiteral("changes left."))) &&
               write_begins();
    });
    return finish(o, s.restore(saved), QStringLiteral("Restore"));
}

int measure(const Options &o)
{
    Bench bench(o);
    if (!bench.open(o.address))
        return Failed;
    TSession &s = bench.session();
    // From here the loop polls stop_requested instead of relying on the signal to end the process.
    cli_signals::stop_softly();
    const QString at = T_SlaveAddr::hex_text(o.address);
    const QStringList header = {QStringLiteral("Time"), QStringLiteral("Pressure/bar"),
                                QStringLiteral("Temperature/°C"), QStringLiteral("Pressure raw"),
                                QStringLiteral("Temperature raw")};
    // Only text mode has a header. JSON lines are self-describing.
    if (!o.json)
        out(header.join(u'\t'));
    // The run starts with the interval and is ended by end_run after the loop, which is not
    // reached when a return inside the loop ends the command.
    s.begin_run(o.interval);
    int failures = 0; // in a row
    // A count of -1 runs until a stop is requested. n counts only delivered measurements, so
    // failed cycles do not use up --count.
    for (int n = 0; (o.count < 0 || n < o.count) && !cli_signals::stop_requested();) {
        // There is no wait before the first attempt. After a failure the loop waits one interval
        // before trying again.
        if (n > 0 || failures > 0) {
            // Short slices, so Ctrl-C ends the run within a few milliseconds.
            for (qint64 waited = 0; waited < o.interval && !cli_signals::stop_requested(); waited += 10)
                QThread::msleep(unsigned(std::min<qint64>(10, o.interval - waited)));
            if (cli_signals::stop_requested())
                break;
        }
        // Told before the search, as it happens.
        const run_cycle::Cycle cycle = s.next_cycle([&] {
            // No notice on the failure that reaches the limit. With a limit of 10 and failures at
            // 9, the error below follows instead.
            if (failures + 1 < MeasureFailuresLimit)
                notice(Kind::Measurement,
                       QStringLiteral("Measurement failed at ") + at + QStringLiteral("; looking for the transmitter again"));
        });
        // A notice of the recorder is printed as it comes.
        QCoreApplication::processEvents();
        // An empty cycle.taken means no measurement was delivered this cycle.
        if (!cycle.taken) {
            // What the transmitter did not deliver is never printed as a measurement.
            if (++failures >= MeasureFailuresLimit) {
                error(Kind::Measurement,
                      QStringLiteral("Measurement failed at ") + at + QStringLiteral(" ") +
                          QString::number(MeasureFailuresLimit) + QStringLiteral(" times in a row; giving up"),
                      Failed);
                return Failed;
            }
            // A missing or silent adapter ends the command at once, however few failures came
            // before.
            if (cycle.search == run_cycle::Search::NoAdapter) {
                error(Kind::NoAdapter, QStringLiteral("No IO-Warrior 56 adapter found"), Failed);
                return Failed;
            }
            if (cycle.search == run_cycle::Search::AdapterSilent) {
                error(Kind::AdapterSilent, QStringLiteral("The IO-Warrior adapter does not answer"), Failed);
                return Failed;
            }
            // Retries without advancing n, so the count still asks for the same number of
            // measurements.
            continue;
        }
        failures = 0;
        ++n;
        const session::Measurement *m = &*cycle.taken;
        const QDateTime &now = m->time;
        // Converted to a fixed offset equal to its own, so the ISO text carries that offset
        // explicitly, with milliseconds.
        const QString time = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs);
        if (o.json)
            out(json({{QStringLiteral("address"), at},
                      {QStringLiteral("time"), time},
                      {QStringLiteral("pressure"), rounded(m->pressure, s.pressure_digits())},
                      {QStringLiteral("temperature"), rounded(m->temperature, s.temperature_digits())},
                      {QStringLiteral("pressure_raw"), m->pressure_raw},
                      {QStringLiteral("temperature_raw"), m->temperature_raw}}));
        else
            out(QStringList{time, number_text(m->pressure, s.pressure_digits()),
                            number_text(m->temperature, s.temperature_digits()), QString::number(m->pressure_raw),
                            QString::number(m->temperature_raw)}
                    .join(u'\t'));
    }
    s.end_run();
    // Lets the recorder's last notices out after end_run.
    QCoreApplication::processEvents();
    // Stopped by a signal: the status tells the script the run did not end by itself.
    if (const int signal = cli_signals::stop_signal())
        return 128 + signal;
    return Ok;
}

int adapters(const Options &o)
{
    Bench bench(o);
    // Only the guard is taken. The bus is neither powered nor scanned to list the adapters.
    if (!bench.hold())
        return Failed;
    const QList<TSession::AdapterInfo> found = bench.session().list_adapters();
    if (found.isEmpty()) {
        error(Kind::NoAdapter, QStringLiteral("No IO-Warrior 56 adapter found"), Failed);
        return Failed;
    }
    QList<QStringList> rows;
    for (const TSession::AdapterInfo &adapter : found) {
        // The product id is compared with the session's IO-Warrior 56 id. Other adapters are
        // listed with "no".
        const bool iow56 = adapter.product_id == TSession::ProductIdIow56;
        if (o.json)
            out(json({{QStringLiteral("serial"), adapter.serial},
                      {QStringLiteral("product_id"), qint64(adapter.product_id)},
                      {QStringLiteral("product_id_hex"), product_id_hex(adapter.product_id)},
                      {QStringLiteral("iow56"), iow56}}));
        else
            rows.append({adapter.serial, product_id_hex(adapter.product_id),
                         iow56 ? QStringLiteral("yes") : QStringLiteral("no")});
    }
    if (!o.json)
        out(table({QStringLiteral("Serial"), QStringLiteral("Product id"), QStringLiteral("IO-Warrior 56")}, rows));
    return Ok;
}

int journal(const Options &o)
{
    // No adapter is needed. The guard is tried only to know whether interrupted attempts may be
    // announced.
    const QString folder = readdress_journal::default_folder();
    TSingleInstance guard;
    // The guard is taken without a name. When another copy runs, announcing is skipped, but the
    // journal is still read.
    if (guard.tryAcquire())
        announce_interrupted(folder);
    QString why;
    // A non-empty reason from read ends the command with Failed, and nothing is listed.
    const QList<QStringList> attempts = readdress_journal::read(folder, &why);
    if (!why.isEmpty()) {
        error(Kind::Journal, QStringLiteral("The journal cannot be read: ") + why, Failed);
        return Failed;
    }
    // One JSON object per attempt, in the order read returns them.
    if (o.json) {
        for (const QStringList &attempt : attempts)
            out(json(journal_json(folder, attempt)));
        return Ok;
    }
    QList<QStringList> rows;
    for (const QStringList &attempt : attempts)
        rows.append(journal_row(folder, attempt));
    out(table(journal_header(), rows));
    return Ok;
}

} // namespace cli_commands
