// The session against a scripted simulated bus, without any window: the records it publishes,
// in order, with and without its workers, and how it guards a write.
#include "session/session.h"

#include "session/run_recorder.h"

#include "qt_printers.h"
#include "run_files.h"
#include "sim_control.h"
#include "transmitter/readdress_journal.h"
#include "wait_until.h"

#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>

namespace {

// Each record as one short line, so a sequence reads as a list.
struct Describe {
    // Lists every address the scan found, comma-joined, then the selected one, so two transmitters
    // read like "bus 0x20,0x28 selected 0x28".
    QString operator()(const session::BusFound &r) const
    {
        QStringList found;
        for (int a : r.addresses)
            found << T_SlaveAddr::hex_text(a);
        return QStringLiteral("bus ") + found.join(u',') + QStringLiteral(" selected ") + T_SlaveAddr::hex_text(r.address);
    }
    QString operator()(const session::IdentityRead &r) const { return QStringLiteral("identity ") + r.transmitter.range; }
    QString operator()(const session::StatusRead &r) const
    {
        // The status is printed in hex without a prefix; the first test's transmitter gives
        // "status 40 left 3".
        return QStringLiteral("status %1 left %2").arg(r.transmitter.status, 0, 16).arg(r.transmitter.changes_left());
    }
    QString operator()(const session::MemoryRead &) const { return QStringLiteral("memory"); }
    QString operator()(const session::ScanFailed &) const { return QStringLiteral("scan failed"); }
    QString operator()(const session::Measurement &m) const
    {
        // The raw words go out in decimal, so the simulated 0x4000 and 0x6000 read "16384 24576",
        // prefixed "run" inside a run and "single" outside.
        return QStringLiteral("%1 %2 %3").arg(m.in_run ? "run" : "single").arg(m.pressure_raw).arg(m.temperature_raw);
    }
    QString operator()(const session::MeasurementFailed &) const { return QStringLiteral("measurement failed"); }
    QString operator()(const session::RunTransmitter &r) const
    {
        return (r.answers ? QStringLiteral("run transmitter back ") : QStringLiteral("run transmitter missing ")) +
               T_SlaveAddr::hex_text(r.address);
    }
    QString operator()(const session::RunStarted &) const { return QStringLiteral("run started"); }
    // by_user separates a run stopped from the session's side ("run stopped") from one that ended
    // by itself ("run ended").
    QString operator()(const session::RunEnded &r) const { return r.by_user ? QStringLiteral("run stopped") : QStringLiteral("run ended"); }
    QString operator()(const session::WorkerFailed &r) const { return QStringLiteral("worker failed ") + r.message; }
    QString operator()(const session::ProcedureStarted &r) const
    {
        return QStringLiteral("procedure %1 -> %2").arg(T_SlaveAddr::hex_text(r.from), T_SlaveAddr::hex_text(r.to));
    }
    QString operator()(const session::ProcedureStep &r) const
    {
        // The step is printed as its enum's integer, so procedureSteps must format steps the same
        // way to compare equal.
        return QStringLiteral("step %1 %2").arg(int(r.step)).arg(r.ok ? "ok" : "failed");
    }
    QString operator()(const session::ProcedureEnded &r) const
    {
        // The outcome's text then the address that answered at the end, e.g. "ended success at
        // 0x31" or "ended cancel at 0x28".
        return QStringLiteral("ended ") + readdress_journal::outcome_text(r.outcome) + QStringLiteral(" at ") +
               T_SlaveAddr::hex_text(r.outcome.answers_at);
    }
    QString operator()(const session::RecordingProblem &r) const
    {
        return (r.ok ? QStringLiteral("recording again ") : QStringLiteral("recording failed ")) + r.text;
    }
    QString operator()(const session::RunsRemoved &r) const { return QStringLiteral("runs removed ") + r.text; }
    QString operator()(const session::ServerReachable &r) const { return QStringLiteral("server ") + r.text; }
    QString operator()(const session::ServerWaiting &r) const
    {
        return QStringLiteral("server waiting %1").arg(r.waiting);
    }
    QString operator()(const session::ProcedureNotStarted &r) const
    {
        return r.why == session::ProcedureNotStarted::Why::AdapterInUse ? QStringLiteral("not started: adapter in use")
                                                                        : QStringLiteral("not started: no address");
    }
};

// Each test gets a running simulator with its default bus, an empty journal folder and a session
// whose published records are collected both as variants and as one-line descriptions.
class Session : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        std::string error;
        // An empty first argument starts the simulator's default configuration; tests that need
        // another bus call start again with their own file.
        ASSERT_TRUE(sim.start({}, &error)) << error;
        ASSERT_TRUE(journal.isValid());
        // The handler's callback ignores every message, so logging has no effect on what the tests
        // see.
        s = std::make_unique<TSession>(std::make_unique<T_Orvel_Handler>([](TCategory, TMode, const QString &) {}));
        s->set_digits(3, 2);
        s->set_journal_folder(journal.path());
        // The confirm callback reads `answer` when the procedure asks, so a test can flip it to
        // false before calling readdress.
        s->set_confirm([this](const session::ProcedureStarted &) { return answer; });
        // The context object is the session, so a record emitted from a worker thread is queued to
        // the session's thread and reaches these lists only while events are processed; this is
        // why the waits below pump events. Records and lines stay index for index.
        QObject::connect(s.get(), &TSession::published, s.get(), [this](const session::Record &r) {
            records.append(r);
            lines.append(std::visit(Describe{}, r));
        });
        // Transmitter 0 delivers raw pressure 0x4000 and temperature 0x6000, which every expected
        // "16384 24576" line comes from.
        ASSERT_TRUE(sim.iowsim_set_signal(0, 1, 0x4000, 0x6000));
    }
    // The session goes before the other members, so no worker can publish into lambdas that
    // capture this once the fixture is torn down.
    void TearDown() override { s.reset(); }

    template <typename T>
    int count() const
    {
        // Counts over every record published since SetUp, or since a test last cleared records.
        return int(std::count_if(records.begin(), records.end(), [](const session::Record &r) {
            return std::holds_alternative<T>(r);
        }));
    }
    // Waits for `n` more records of type T than there are now.
    template <typename T>
    bool waitForMore(int n, int timeoutMs = 5000)
    {
        // The target is relative: with 3 such records now and n = 2, it waits until there are 5,
        // so earlier records never satisfy it.
        const int target = count<T>() + n;
        return wait_until::pumping([&] { return count<T>() >= target; }, timeoutMs);
    }
    // The lines from the first that starts with `first`.
    QStringList from(const QString &first) const
    {
        // Only the first matching line counts; no match gives an empty list, which callers check
        // before indexing.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(first))
                return lines.mid(i);
        return {};
    }

    zorbit_test::SimControl sim;
    // The journal folder lives only as long as the fixture, so every test starts with no journal
    // rows.
    QTemporaryDir journal;
    std::unique_ptr<TSession> s;
    // Starts as true, so a procedure is confirmed unless a test says otherwise.
    bool answer = true;
    QList<session::Record> records;
    QStringList lines;
};

// Recording into `folder`, with retention limits and a server.
TRecordingSettings recording(const QString &folder, int days = 0, int megabytes = 0,
                             std::optional<server_failure::Params> server = std::nullopt)
{
    // Zero days and zero megabytes are the defaults when a test passes no limits.
    TRecordingSettings settings;
    settings.folder = folder;
    settings.retention_days = days;
    settings.retention_megabytes = megabytes;
    settings.server = std::move(server);
    settings.bench = QStringLiteral("bench-1");
    return settings;
}

// Steps of a change of address as the procedure reports them: power-up into command mode,
// the write, its verification, the checksum and the power cycle.
QStringList procedureSteps()
{
    using readdress::Step;
    // Only the six steps before the write: the first test compares them with the six lines that
    // follow the procedure line.
    QStringList steps;
    for (Step step : {Step::DisableI2c, Step::DisableSpi, Step::SwitchOff, Step::SwitchOn, Step::EnableI2c,
                      Step::CommandMode})
        steps << QStringLiteral("step %1 ok").arg(int(step));
    return steps;
}

} // namespace

TEST_F(Session, WithoutWorkersEachCallPublishesWhatItRead)
{
    // Step::None from open means no step failed.
    ASSERT_EQ(s->open(), readdress::Step::None);
    ASSERT_TRUE(s->select(0x28));
    s->begin_run(10);
    const std::optional<session::Measurement> m = s->next_cycle().taken;
    ASSERT_TRUE(m.has_value());
    s->end_run();
    // Without workers the order is what each call read: scan, identity, memory image, status, then
    // the run's start, its one measurement and the stop.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("bus 0x28 selected 0x28"), QStringLiteral("identity ") +
                                                                                   s->transmitter().range,
                                  QStringLiteral("memory"), QStringLiteral("status 40 left 3"),
                                  QStringLiteral("run started"), QStringLiteral("run 16384 24576"),
                                  QStringLiteral("run stopped")}));
    EXPECT_FALSE(m->pressure_text.isEmpty()) << "with its texts";
    // Record 5 is the run's measurement, so the published record carries the same texts as the
    // returned value.
    EXPECT_EQ(std::get<session::Measurement>(records[5]).pressure_text, m->pressure_text);
    EXPECT_EQ(m->pressure_raw, 0x4000);
    EXPECT_EQ(m->temperature_raw, 0x6000);
    // The converted values are the model's rules applied to the delivered words.
    T_OrvelDevice model;
    model.Set_pmin(s->transmitter().pmin);
    model.Set_pmax(s->transmitter().pmax);
    model.Set_pressure_U16_raw(0x4000);
    model.Set_temperature_U16_raw(0x6000);
    EXPECT_DOUBLE_EQ(m->pressure, model.Get_pressure());
    EXPECT_DOUBLE_EQ(m->temperature, model.Get_temperature());
    // With the range it was converted with, as the device model passes it on.
    EXPECT_EQ(m->range_min, float(s->transmitter().pmin));
    EXPECT_EQ(m->range_max, float(s->transmitter().pmax));
    EXPECT_NE(m->range_min, m->range_max);
    // Selecting an address where no transmitter answers fails.
    EXPECT_FALSE(s->select(0x31)) << "nobody answers there";
}

TEST_F(Session, ARefusedMeasureCommandIsAFailureRecordNotAValue)
{
    ASSERT_EQ(s->open(), readdress::Step::None);
    ASSERT_TRUE(s->select(0x28));
    // The simulator now refuses command 0xAC on transmitter 0, so each measurement in the run
    // fails.
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_NACK_COMMAND, 0xAC));
    s->begin_run(10);
    // Cleared after begin_run, so only the cycles' records are compared.
    lines.clear();
    // It answers the search, so it is measured again, and refuses again: missing once.
    for (int i = 0; i < 2; ++i) {
        const run_cycle::Cycle cycle = s->next_cycle();
        EXPECT_FALSE(cycle.taken.has_value());
        EXPECT_EQ(cycle.search, run_cycle::Search::Found);
    }
    const QStringList search = {QStringLiteral("measurement failed"), QStringLiteral("bus 0x28 selected 0x28"),
                                QStringLiteral("identity ") + s->transmitter().range};
    // The missing record comes once, ahead of the first failure; each cycle then publishes the
    // failure and a search that finds the transmitter again at 0x28.
    EXPECT_EQ(lines, QStringList{QStringLiteral("run transmitter missing 0x28")} + search + search);
}

TEST_F(Session, AChangeOfAddressPublishesItsStepsThenItsJournalledOutcome)
{
    ASSERT_EQ(s->open(), readdress::Step::None);
    ASSERT_TRUE(s->select(0x28));
    lines.clear();
    // Without workers readdress runs the whole procedure in this call and returns its end.
    const session::ProcedureEnded ended = s->readdress(0x31);
    EXPECT_TRUE(ended.succeeded());
    EXPECT_EQ(ended.outcome.answers_at, 0x31);
    EXPECT_EQ(ended.journal_error, QString());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("procedure 0x28 -> 0x31"));
    EXPECT_EQ(lines.mid(1, 6), procedureSteps());
    EXPECT_EQ(lines.last(), QStringLiteral("ended success at 0x31"));
    EXPECT_TRUE(lines.contains(QStringLiteral("memory"))) << "the verification's image is published";
    // The journal line is on disk by the time the end is published.
    const QList<QStringList> rows = readdress_journal::read(journal.path());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][readdress_journal::Outcome], QStringLiteral("success"));
    iowsim_transmitter_info chip{};
    // The simulated chip itself now holds the new address.
    sim.iowsim_get_transmitter(0, &chip);
    EXPECT_EQ(chip.address, 0x31);
}

namespace {

// sig_atomic_t and volatile let the handler and the test share this counter.
volatile std::sig_atomic_t hangups = 0;

extern "C" void count_hangup(int)
{
    // Only counts the signal, so a hang-up does nothing to the test process but raise the number.
    hangups = hangups + 1;
}

// Passing no new set to pthread_sigmask only reads the calling thread's mask; all three quit
// signals must be blocked for true.
bool quitSignalsBlocked()
{
    sigset_t now;
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    return sigismember(&now, SIGINT) == 1 && sigismember(&now, SIGTERM) == 1 && sigismember(&now, SIGHUP) == 1;
}

} // namespace

TEST_F(Session, DuringTheWriteTheAttemptIsJournalledAndQuitSignalsWaitForTheEnd)
{
    ASSERT_EQ(s->open(), readdress::Step::None);
    ASSERT_TRUE(s->select(0x28));
    // The counting handler replaces whatever handled SIGHUP; the previous action is restored right
    // after the procedure.
    struct sigaction counting = {}, before = {};
    counting.sa_handler = count_hangup;
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &counting, &before), 0);
    hangups = 0;

    // Starts as true, so the check at the end also fails if confirm is never called.
    bool blockedAtConfirm = true;
    QList<bool> blockedInWrite;
    QStringList journalInWrite;
    // Stays -1 if no NewAddress step is published, which the check against 0 would catch.
    int hangupsInWrite = -1;
    s->set_confirm([&](const session::ProcedureStarted &) {
        blockedAtConfirm = quitSignalsBlocked();
        return true;
    });
    // A second connection, run after the fixture's for each record; steps ordered before Write are
    // ignored by comparing the enum.
    QObject::connect(s.get(), &TSession::published, s.get(), [&](const session::Record &r) {
        const auto *step = std::get_if<session::ProcedureStep>(&r);
        if (!step || step->step < readdress::Step::Write)
            return;
        blockedInWrite << quitSignalsBlocked();
        if (step->step == readdress::Step::Write) {
            // value(0).value(Outcome) gives an empty string if no row exists yet, so the row must
            // already be on disk as Interrupted during the write.
            journalInWrite << readdress_journal::read(journal.path()).value(0).value(readdress_journal::Outcome);
            // The signal targets this thread; while it is blocked it stays pending instead of
            // running the handler.
            pthread_kill(pthread_self(), SIGHUP); // as a hang-up in the middle of the write
        }
        if (step->step == readdress::Step::NewAddress)
            hangupsInWrite = hangups;
    });
    const session::ProcedureEnded ended = s->readdress(0x31);
    const int hangupsAfter = hangups;
    const bool blockedAfter = quitSignalsBlocked();
    sigaction(SIGHUP, &before, nullptr);

    EXPECT_TRUE(ended.succeeded()) << "the write was not cut";
    EXPECT_FALSE(blockedAtConfirm) << "nothing is held before the user has confirmed";
    EXPECT_EQ(blockedInWrite, QList<bool>(blockedInWrite.size(), true));
    // Six steps from the write on: write, verify, checksum, off, on, new address.
    EXPECT_GE(blockedInWrite.size(), 6); // write, verify, checksum, off, on, new address
    EXPECT_EQ(journalInWrite, QStringList{readdress_journal::Interrupted}) << "on disk before the end";
    EXPECT_EQ(hangupsInWrite, 0) << "held while the procedure ran";
    // The pending hang-up runs exactly once after the mask is restored at the end.
    EXPECT_EQ(hangupsAfter, 1) << "delivered once it had ended";
    EXPECT_FALSE(blockedAfter);
    const QList<QStringList> rows = readdress_journal::read(journal.path());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][readdress_journal::Outcome], QStringLiteral("success"));
}

TEST_F(Session, ADeclinedChangeWritesNothingAndSaysSo)
{
    ASSERT_EQ(s->open(), readdress::Step::None);
    ASSERT_TRUE(s->select(0x28));
    // The confirm callback now declines, so the procedure stops at Confirm.
    answer = false;
    const session::ProcedureEnded ended = s->readdress(0x31);
    EXPECT_EQ(ended.outcome.failed, readdress::Step::Confirm);
    EXPECT_FALSE(ended.outcome.written);
    // Nothing was written, so the transmitter still answers at 0x28.
    EXPECT_EQ(lines.last(), QStringLiteral("ended cancel at 0x28"));
}

TEST_F(Session, WorkersPublishTheScanARunAndAProcedureInOrder)
{
    // With workers, records arrive only as events are pumped by the waits.
    s->start();
    ASSERT_TRUE(waitForMore<session::Measurement>(1, 8000));
    // The status after the address scan comes before anything of the transmitter was read.
    EXPECT_EQ(lines.mid(0, 5), (QStringList{QStringLiteral("bus 0x28 selected 0x28"), QStringLiteral("status 0 left -1"),
                                            QStringLiteral("identity ") + s->transmitter().range,
                                            QStringLiteral("status 40 left 3"), QStringLiteral("memory")}));
    EXPECT_EQ(lines[5], QStringLiteral("single 16384 24576"));

    // A run: its measurements, a refused measure command as a failure and nothing measured,
    // then measurements again.
    s->start_run(10);
    ASSERT_TRUE(waitForMore<session::Measurement>(5, 8000));
    // A refused measure command while the run goes on; two failures are awaited, then the fault is
    // cleared and three measurements more.
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_NACK_COMMAND, 0xAC));
    ASSERT_TRUE(waitForMore<session::MeasurementFailed>(2));
    sim.iowsim_clear_faults();
    ASSERT_TRUE(waitForMore<session::Measurement>(3));
    s->stop_run();
    const QStringList run = from(QStringLiteral("run started"));
    ASSERT_FALSE(run.isEmpty());
    EXPECT_EQ(run[1], QStringLiteral("run 16384 24576"));
    EXPECT_EQ(run.last(), QStringLiteral("run stopped"));
    // Index 0 is "run started", so a failure must come later in the run.
    const int failed = run.indexOf(QStringLiteral("measurement failed"));
    ASSERT_GT(failed, 0);
    // From the first failure until the next run measurement no single measurement may appear.
    for (const QString &line : run.mid(failed)) {
        if (line.startsWith(QStringLiteral("run ")) && line != QStringLiteral("run stopped"))
            break;
        EXPECT_FALSE(line.startsWith(QStringLiteral("single"))) << "no value while the command is refused";
    }

    // A change of address, once the scan that Stop started has read the image again, waits for
    // that worker to end; then scanning finds the transmitter at its new address.
    ASSERT_TRUE(waitForMore<session::MemoryRead>(1, 8000));
    // Both lists are cleared together so records and lines stay index for index.
    lines.clear();
    records.clear();
    s->request_readdress(0x31);
    ASSERT_TRUE(waitForMore<session::ProcedureEnded>(1, 15000));
    // After the end no worker is left, since nothing else took the adapter while the procedure
    // ran.
    EXPECT_FALSE(s->worker_exists()) << "nobody else used the adapter meanwhile";
    ASSERT_TRUE(waitForMore<session::BusFound>(1, 8000));
    const QStringList after = from(QStringLiteral("procedure"));
    EXPECT_EQ(after.first(), QStringLiteral("procedure 0x28 -> 0x31"));
    const qsizetype ended = after.indexOf(QStringLiteral("ended success at 0x31"));
    ASSERT_GE(ended, 0);
    // The scan's first record after the end; its next records may have come in the same pass.
    const auto bus = std::find_if(after.begin() + ended, after.end(),
                                  [](const QString &line) { return line.startsWith(QStringLiteral("bus ")); });
    ASSERT_NE(bus, after.end());
    EXPECT_EQ(*bus, QStringLiteral("bus 0x31 selected 0x31"));
}

TEST_F(Session, AnEmptyBusIsAScanFailureEveryCycle)
{
    // An adapter with no transmitters: each cycle's scan fails and nothing is ever measured.
    ASSERT_TRUE(sim.start(sim.writeFile("empty.ini", "[adapter]\n"), nullptr));
    s->start();
    ASSERT_TRUE(waitForMore<session::ScanFailed>(2, 8000));
    EXPECT_EQ(count<session::BusFound>(), 0);
    EXPECT_EQ(count<session::Measurement>(), 0);
}

TEST_F(Session, TheChosenAdapterIsTheOneOpenedAndScanned)
{
    // Two adapters, each with one transmitter, at 0x28 and 0x40.
    ASSERT_TRUE(sim.start(sim.writeFile("two.ini", "[adapter]\nserial = 0000C0DE\n[transmitter.a]\naddress = 0x28\n"
                                                   "[adapter.b]\nserial = 0000BEEF\n[transmitter.b]\naddress = 0x40\n"),
                          nullptr));
    EXPECT_EQ(s->list_adapters().size(), 2);
    s->choose_adapter(QStringLiteral("0000BEEF"));
    ASSERT_EQ(s->open(), readdress::Step::None);
    EXPECT_EQ(s->adapter_serial(), QStringLiteral("0000BEEF"));
    // Only the chosen adapter's bus was scanned, so 0x40 alone is found.
    EXPECT_EQ(s->addresses(), QList<int>{0x40});

    s->choose_adapter(QStringLiteral("0000FFFF"));
    // A serial no adapter has fails at DetectDongle, yet both present adapters are still listed.
    EXPECT_EQ(s->open(), readdress::Step::DetectDongle);
    EXPECT_TRUE(s->chosen_adapter_missing());
    ASSERT_EQ(s->adapters_found().size(), 2);
    EXPECT_EQ(s->adapters_found().at(1).serial, QStringLiteral("0000BEEF"));
}

// A lost measurement without workers: the selected transmitter is looked for again, and the
// selection never moves to another one that answers lower on the bus.
// A run whose transmitter stops answering looks for that one only: another on the bus, or
// another put at its address, is never measured as the run's; the adapter's loss or silence is
// what the search tells.
TEST_F(Session, ARunLooksForItsOwnTransmitterOnly)
{
    // Three transmitters: 0x20, the run's own at 0x28, and a twin at 0x28 that starts off the bus
    // with other raw words and product.
    ASSERT_TRUE(sim.start(sim.writeFile("two.ini", "[adapter]\nlatency_ms = 0\n"
                                                   "[transmitter.low]\naddress = 0x20\npressure_raw = 0x1111\n"
                                                   "[transmitter.main]\naddress = 0x28\npressure_raw = 0x4000\n"
                                                   "product = F01234E07P0056\n"
                                                   "[transmitter.twin]\naddress = 0x28\npresent = false\n"
                                                   "pressure_raw = 0x2222\nproduct = F09999E01P0001\n"),
                          nullptr));
    ASSERT_EQ(s->open(), readdress::Step::None);
    ASSERT_TRUE(s->select(0x28));
    s->begin_run(10);
    using run_cycle::Search;
    // Gives the pressure only when the cycle measured at 0x28, else -1.
    const auto measured = [this]() -> int {
        const run_cycle::Cycle cycle = s->next_cycle();
        return cycle.taken && cycle.taken->address == 0x28 ? cycle.taken->pressure_raw : -1;
    };
    const auto search = [this] { return s->next_cycle().search; };
    ASSERT_EQ(measured(), 0x4000);

    // removed and inserted are the simulator's transmitter indices: 1 is the run's transmitter, 2
    // the twin.
    struct Step {
        const char *what;
        int removed;   // transmitter taken off the bus, -1 none
        int inserted;  // transmitter put on it, -1 none
        Search found;
    };
    // clang-format off
    const Step steps[] = {
        {"taken off the bus", 1, -1, Search::Missing},
        {"0x20 answers, but is not the run's", -1, -1, Search::Missing},
        {"another transmitter at its address", -1, 2, Search::Missing},
        {"its own back in its place", 2, 1, Search::Found},
    };
    // clang-format on
    for (const Step &step : steps) {
        // Fault value 1 takes a transmitter off the bus; 0 puts it back.
        if (step.removed >= 0) {
            ASSERT_TRUE(sim.iowsim_set_fault(step.removed, IOWSIM_FAULT_REMOVED, 1));
        }
        if (step.inserted >= 0) {
            ASSERT_TRUE(sim.iowsim_set_fault(step.inserted, IOWSIM_FAULT_REMOVED, 0));
        }
        EXPECT_EQ(search(), step.found) << step.what;
    }
    // The scan still lists both addresses; the run simply never takes 0x20 as its own.
    EXPECT_EQ(s->addresses(), (QList<int>{0x20, 0x28}));
    EXPECT_EQ(measured(), 0x4000) << "measured again once found";
    EXPECT_EQ(lines.count(QStringLiteral("run transmitter missing 0x28")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("run transmitter back 0x28")), 1);
    // 8738 is the twin's raw pressure 0x2222; it never appears as a run measurement.
    EXPECT_FALSE(lines.contains(QStringLiteral("run 8738 16384"))) << "the other one at 0x28 was never the run's";

    // The adapter unplugged, plugged in again, then silent.
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_UNPLUGGED, 1));
    // With the adapter unplugged the search reports NoAdapter, not a missing transmitter.
    EXPECT_EQ(search(), Search::NoAdapter);
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_UNPLUGGED, 0));
    EXPECT_EQ(search(), Search::Found) << "plugged in again";
    EXPECT_EQ(measured(), 0x4000);
    // The adapter stays plugged in but answers nothing, which the search tells as AdapterSilent.
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_DROP_ANSWERS, 1));
    EXPECT_EQ(search(), Search::AdapterSilent);
    s->end_run();
}

// A run with a recording folder: every measurement of the run reaches the file, with the
// transmitter it came from, a cleared chart as a break, and the end of the run; measurements
// outside the run do not.
TEST_F(Session, ARunIsRecordedAsItIsMeasured)
{
    QTemporaryDir folder;
    // Recording is configured before the workers start, so the run below is written to a file.
    s->configure_recording(recording(folder.path()));
    s->start();
    ASSERT_TRUE(waitForMore<session::Measurement>(1, 8000));
    s->start_run(10);
    ASSERT_TRUE(waitForMore<session::Measurement>(4, 8000));
    // Marked after at least four run measurements, which is why the break's row index is at least
    // 4 below.
    s->mark_break();
    ASSERT_TRUE(waitForMore<session::Measurement>(3, 8000));
    s->stop_run();
    ASSERT_TRUE(waitForMore<session::Measurement>(1, 8000)) << "scanning again";
    ASSERT_NE(s->recorder(), nullptr);
    // Flushed so the file holds every row before it is opened read-only.
    s->recorder()->flush();

    QList<session::Measurement> measured;
    QDateTime started;
    // Collects only in-run measurements and the time the run started, the rows the file must hold.
    for (const session::Record &r : records) {
        if (const auto *run = std::get_if<session::RunStarted>(&r))
            started = run->time;
        if (const auto *m = std::get_if<session::Measurement>(&r); m && m->in_run)
            measured << *m;
    }
    TRunDatabase db;
    ASSERT_EQ(db.open(s->recorder()->file(), TRunDatabase::Access::ReadOnly), QString());
    const QList<run_database::Run> runs = db.runs();
    ASSERT_EQ(runs.size(), 1);
    const run_database::Run &run = runs[0];
    EXPECT_EQ(run.address, 0x28);
    EXPECT_EQ(run.product_code, s->transmitter().product_code);
    EXPECT_EQ(run.range_max, s->transmitter().pmax);
    EXPECT_EQ(run.calibration_date, s->transmitter().calibration_date);
    EXPECT_EQ(run.interval_ms, 10);
    EXPECT_EQ(run.started, started);
    EXPECT_TRUE(run.ended.isValid());
    std::vector<run_database::Row> rows;
    std::vector<std::int64_t> breaks;
    ASSERT_EQ(db.read(run.id, rows, breaks), QString());
    ASSERT_EQ(rows.size(), size_t(measured.size()));
    for (int i = 0; i < measured.size(); ++i) {
        EXPECT_EQ(rows[size_t(i)].pressure_raw, measured[i].pressure_raw) << i;
        EXPECT_EQ(rows[size_t(i)].temperature_raw, measured[i].temperature_raw) << i;
        // Each row's time is milliseconds from the run's start to the measurement's time.
        EXPECT_EQ(rows[size_t(i)].t_ms, started.msecsTo(measured[i].time)) << i;
    }
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_GE(breaks[0], 4);
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const QString &l) { return l.startsWith(QStringLiteral("recording failed")); }));
}

// Retention through the session: the limits and the open runs given before runs are recorded
// reach the recorder, a run's start removes what is too old by then, never an open run, and each
// removal is published.
TEST_F(Session, RetentionReachesTheRecorderAndEachRemovalIsPublished)
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTime();
    // Two stored runs, 40 and 35 days old; the younger is declared open just below and must
    // survive a 30-day limit.
    const std::int64_t old = run_files::store(folder.path(), run_files::transmitter(now.addDays(-40)), run_files::rows(5));
    const std::int64_t open = run_files::store(folder.path(), run_files::transmitter(now.addDays(-35)), run_files::rows(5));
    ASSERT_TRUE(old > 0 && open > 0);
    s->set_open_runs({open});
    s->configure_recording(recording(folder.path(), 30));
    // Configuring alone runs a retention pass, which removes only the 40-day-old run.
    ASSERT_TRUE(waitForMore<session::RunsRemoved>(1));
    EXPECT_EQ(std::get<session::RunsRemoved>(records.last()).runs, QList<std::int64_t>{old});
    EXPECT_TRUE(std::get<session::RunsRemoved>(records.last()).ok);

    // Stored after that pass, so it is removed only at the next run's start.
    const std::int64_t copied = run_files::store(folder.path(), run_files::transmitter(now.addDays(-50)), run_files::rows(5));
    s->start();
    ASSERT_TRUE(waitForMore<session::Measurement>(1, 8000));
    s->start_run(10);
    ASSERT_TRUE(waitForMore<session::RunsRemoved>(1, 8000)) << "at the run's start";
    s->stop_run();
    ASSERT_TRUE(waitForMore<session::Measurement>(1, 8000)) << "scanning again";
    const auto removed = std::find_if(records.rbegin(), records.rend(), [](const session::Record &r) {
        return std::holds_alternative<session::RunsRemoved>(r);
    });
    EXPECT_EQ(std::get<session::RunsRemoved>(*removed).runs, QList<std::int64_t>{copied});
    EXPECT_EQ(std::get<session::RunsRemoved>(*removed).text,
              QStringLiteral("Removed 1 recorded run by the retention settings: 1 older than 30 days."));
    s->recorder()->flush();
    const QList<std::int64_t> kept = run_files::ids(folder.path());
    // Two remain: the open run and the run just recorded.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0], open);
}

// Retention and a server that is down, configured as one: an old run the server does not hold
// stays from the very first pass on; without the server the limit alone decides.
TEST_F(Session, RetentionNeverRemovesARunTheServerLacks)
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTime();
    // 300 rows and a one-megabyte limit beside the 30-day one, so either limit could remove it.
    const std::int64_t old = run_files::store(folder.path(), run_files::transmitter(now.addDays(-40)), run_files::rows(300));
    ASSERT_GT(old, 0);
    // Port 1 on the local host gives a server that cannot be reached.
    server_failure::Params down;
    down.host = QStringLiteral("127.0.0.1");
    down.port = 1;
    down.database = QStringLiteral("zorbit");
    down.timeoutSeconds = 2;
    s->configure_recording(recording(folder.path(), 30, 1, down));
    s->recorder()->flush();
    // With the server configured but down, nothing is removed and the old run is still on disk.
    EXPECT_EQ(count<session::RunsRemoved>(), 0);
    EXPECT_EQ(run_files::ids(folder.path()), QList<std::int64_t>{old});

    // The same limits without a server remove it.
    s->configure_recording(recording(folder.path(), 30, 1));
    ASSERT_TRUE(waitForMore<session::RunsRemoved>(1));
    EXPECT_EQ(std::get<session::RunsRemoved>(records.last()).runs, QList<std::int64_t>{old});
}

// A database server that refuses: the session publishes the loss once, with its words, and what
// waits grows with the run, which is recorded as always. Set to none, nothing waits any more.
TEST_F(Session, AnAbsentServerIsPublishedOnceAndTheRunsWaitForIt)
{
    QTemporaryDir folder;
    server_failure::Params server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = 1;
    server.database = QStringLiteral("zorbit");
    server.user = QStringLiteral("bench");
    server.timeoutSeconds = 2;
    s->configure_recording(recording(folder.path(), 0, 0, server));
    s->start();
    ASSERT_TRUE(waitForMore<session::Measurement>(1, 8000));
    s->start_run(10);
    // The most recent waiting count published, 0 if none was.
    const auto waiting = [this] {
        std::int64_t last = 0;
        for (const session::Record &r : records)
            if (const auto *w = std::get_if<session::ServerWaiting>(&r))
                last = w->waiting;
        return last;
    };
    const auto lost = [this] {
        return std::count_if(records.begin(), records.end(), [](const session::Record &r) {
            return std::holds_alternative<session::ServerReachable>(r);
        });
    };
    // Rows that came after the loss was told: the count follows the run while the server is away.
    ASSERT_TRUE(wait_until::pumping([&] { return lost() > 0; }, 20000));
    const std::int64_t at_loss = waiting();
    // Waits until at least 20 more rows are waiting than when the loss was told, while the run
    // keeps measuring.
    ASSERT_TRUE(wait_until::pumping([&] { return waiting() >= at_loss + 20; }, 20000)) << waiting();
    s->stop_run();
    EXPECT_EQ(lost(), 1);
    const auto told = std::find_if(records.begin(), records.end(), [](const session::Record &r) {
        return std::holds_alternative<session::ServerReachable>(r);
    });
    ASSERT_NE(told, records.end());
    // The one ServerReachable record reports the loss and carries the connection error's words.
    EXPECT_FALSE(std::get<session::ServerReachable>(*told).reachable);
    EXPECT_TRUE(std::get<session::ServerReachable>(*told).text.contains(QStringLiteral("refused the connection on port 1")))
        << std::get<session::ServerReachable>(*told).text.toStdString();

    // Reconfigured without a server, the session publishes a waiting count of 0 as its last record
    // before returning.
    s->configure_recording(recording(folder.path()));
    ASSERT_TRUE(std::holds_alternative<session::ServerWaiting>(records.last()));
    EXPECT_EQ(waiting(), 0);
}
