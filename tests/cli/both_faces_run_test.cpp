// One run, two faces: the picked transmitter falls silent for a while on a bus of two, and the
// window's session (with its measurement worker) and the command line's `measure --record` each
// record a run of that transmitter alone, with a break where it was missing, going on once it
// answers again.
#include "cli_fixture.h"

#include "services/recording/run_database.h"
#include "session/run_recorder.h"
#include "session/session.h"
#include "wait_until.h"

#include <QDir>
#include <algorithm>

namespace {

constexpr std::uint16_t PickedPressure = 0x6000;
constexpr std::uint16_t PickedTemperature = 0x4800;

// 0x28 first, so a scan that falls back takes it; 0x40 picked. The command line's copy leaves the
// bus once its scan and some measurements are done, for about one search of the bus.
QString scenario(const char *picked_extra)
{
    return QStringLiteral("[adapter]\nlatency_ms = 0\n"
                          "[transmitter.main]\naddress = 0x28\nrange = 0 10\npressure_raw = 0x1111\n"
                          "temperature_raw = 0x2222\n"
                          "[transmitter.gauge]\naddress = 0x40\nrange = -1 1\nproduct = F00815E12P0300\n"
                          "pressure_raw = 0x6000\ntemperature_raw = 0x4800\n") +
           QLatin1String(picked_extra);
}

struct Recorded {
    run_database::Run run;
    std::vector<run_database::Row> rows;
    std::vector<std::int64_t> breaks;
};

// The only run in the file of runs in `folder`.
Recorded only_run(const QString &folder)
{
    Recorded r;
    TRunDatabase db;
    EXPECT_EQ(db.open(QDir(folder).filePath(QString::fromLatin1(run_database::FileName)), TRunDatabase::Access::ReadOnly),
              QString());
    const QList<run_database::Run> runs = db.runs();
    EXPECT_EQ(runs.size(), 1);
    if (runs.isEmpty())
        return r;
    r.run = runs[0];
    EXPECT_EQ(db.read(r.run.id, r.rows, r.breaks), QString());
    return r;
}

// What both faces must have recorded: the picked transmitter's rows only, under its own header,
// before and after one break.
void expect_the_picked_one_only(const Recorded &r, const char *face)
{
    SCOPED_TRACE(face);
    EXPECT_EQ(r.run.address, 0x40);
    EXPECT_EQ(r.run.product_code, QStringLiteral("F00815E12P0300"));
    EXPECT_EQ(r.run.range_min, -1);
    EXPECT_EQ(r.run.range_max, 1);
    EXPECT_TRUE(r.run.ended.isValid());
    ASSERT_FALSE(r.rows.empty());
    for (const run_database::Row &row : r.rows) {
        ASSERT_EQ(row.pressure_raw, PickedPressure) << "row " << row.n << " is another transmitter's";
        ASSERT_EQ(row.temperature_raw, PickedTemperature) << "row " << row.n;
    }
    ASSERT_EQ(r.breaks.size(), 1u) << "one break, where it was missing";
    EXPECT_GT(r.breaks[0], 0) << "measured before";
    EXPECT_LT(r.breaks[0], std::int64_t(r.rows.size())) << "and again after";
}

template <typename T>
int count(const QList<session::Record> &records)
{
    return int(std::count_if(records.begin(), records.end(),
                             [](const session::Record &r) { return std::holds_alternative<T>(r); }));
}

int run_measurements(const QList<session::Record> &records)
{
    return int(std::count_if(records.begin(), records.end(), [](const session::Record &r) {
        const auto *m = std::get_if<session::Measurement>(&r);
        return m && m->in_run;
    }));
}

class BothFaces : public Cli
{
};

} // namespace

TEST_F(BothFaces, ARunOfAPickedTransmitterThatFallsSilentHoldsItsRowsOnly)
{
    // The window's session, against a bus of its own in this process.
    zorbit_test::SimControl sim;
    ASSERT_TRUE(sim.loaded()) << sim.error();
    std::string error;
    ASSERT_TRUE(sim.start(sim.writeFile("bus.ini", scenario("").toStdString()), &error)) << error;
    QTemporaryDir windowRuns;
    {
        TSession session(std::make_unique<T_Orvel_Handler>([](TCategory, TMode, const QString &) {}));
        QList<session::Record> records;
        QObject::connect(&session, &TSession::published, &session,
                         [&](const session::Record &r) { records.append(r); });
        TRecordingSettings recording;
        recording.folder = windowRuns.path();
        session.configure_recording(recording);
        session.pick(0x40);
        session.start();
        ASSERT_TRUE(wait_until::pumping([&] { return session.transmitter().address == 0x40 &&
                                                      session.transmitter().identity_read; }, 8000));
        session.start_run(10);
        ASSERT_TRUE(wait_until::pumping([&] { return run_measurements(records) >= 20; }, 8000));
        ASSERT_TRUE(sim.iowsim_set_fault(1, IOWSIM_FAULT_REMOVED, 1));
        ASSERT_TRUE(wait_until::pumping([&] { return count<session::MeasurementFailed>(records) >= 3; }, 20000))
            << "looked for a while, 0x28 answering meanwhile";
        const auto missing = std::find_if(records.begin(), records.end(), [](const session::Record &r) {
            return std::holds_alternative<session::RunTransmitter>(r);
        });
        ASSERT_NE(missing, records.end());
        EXPECT_FALSE(std::get<session::RunTransmitter>(*missing).answers);
        EXPECT_EQ(std::get<session::RunTransmitter>(*missing).address, 0x40);
        const auto measured = run_measurements(records);
        ASSERT_TRUE(sim.iowsim_set_fault(1, IOWSIM_FAULT_REMOVED, 0));
        ASSERT_TRUE(wait_until::pumping([&] { return run_measurements(records) >= measured + 20; }, 20000))
            << "it answers again";
        session.stop_run();
        EXPECT_EQ(count<session::RunTransmitter>(records), 2) << "missing once, back once";
        for (const session::Record &r : records) {
            if (const auto *m = std::get_if<session::Measurement>(&r); m && m->in_run) {
                ASSERT_EQ(m->pressure_raw, PickedPressure) << "shown as the run's";
            }
        }
        session.recorder()->flush();
    }
    expect_the_picked_one_only(only_run(windowRuns.path()), "window");

    // The command line, on the same bus, its transmitter leaving it once the run is under way.
    ASSERT_NO_FATAL_FAILURE(useScenario(scenario("absent_during = 260 250\n")));
    const Result r = run({QStringLiteral("measure"), QStringLiteral("--address"), QStringLiteral("0x40"),
                          QStringLiteral("--count"), QStringLiteral("60"), QStringLiteral("--interval"),
                          QStringLiteral("10"), QStringLiteral("--record")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Measurement failed at 0x40; looking for the transmitter again\n")))
        << r.err.toStdString();
    EXPECT_EQ(r.lines().size(), 61) << "the header and every measurement";
    for (const QString &line : r.lines().mid(1))
        EXPECT_EQ(line.split(u'\t').value(3), QString::number(PickedPressure)) << line.toStdString();
    expect_the_picked_one_only(only_run(fHome.filePath(QStringLiteral("data/Orvel_IIC_Zorbit/SQLite"))),
                               "command line");
}
