// A measurement run against the simulated adapter: start and stop, chart and table, the lamp,
// the speed slider, a lost adapter and "Clear Chart".
#include "services/utils/ZUtils.h"
#include "views/chart/chart.h"
#include "views/chart/envelope_series.h"
#include "main_window_fixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <cmath>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

namespace {

// Drives a measurement run against the simulated adapter through the main window and checks the
// chart, the table, the lamp, the status labels and the start and stop buttons. The fixture's
// helpers read state back from the form's widgets. The chart helpers use the pressure series as
// the measure of how many points were shown. startRun is the usual entry point: a run is only
// asked for once the first scan has gone through, and the helper returns only once the worker is
// measuring and has shown some points. The time keys on the chart are fractions of a day, so a
// number of seconds appears in the tests as seconds/86400.
class Monitor : public MainWindowTest
{
protected:
    TChart *chart() const { return child<TChart>("Chart"); }
    int points() const { return chart()->point_count(TChart::PressureSeries); }
    // Row 0 is not a measurement, and after a clear the table keeps one empty row. A first data
    // cell that is empty therefore counts as no rows. For example, row_count 2 with an empty cell
    // gives 0, while row_count 11 with a filled cell gives 10.
    int tableRows() const { return table->cell_text(1, 0).isEmpty() ? 0 : table->row_count() - 1; }
    // Converts the brush colour of the led shape, so that it can be compared with the QColor
    // constants below.
    QColor lamp() const { return TColorToQColor(child<TShape>("led_Shape")->Get_brush_color()); }
    bool buttonShown(const char *name) const { return !child<QPushButton>(name)->isHidden(); }
    // Key of the newest pressure point. The series must not be empty, because an empty series
    // makes the index -1.
    double lastX() const
    {
        const TEnvelopeSeries *series = chart()->series(TChart::PressureSeries);
        return series->key_at(series->dataCount() - 1);
    }
    // Key of the oldest pressure point, which is the run's offset from the time origin in days. It
    // needs at least one point.
    double firstX() const { return chart()->series(TChart::PressureSeries)->key_at(0); }
    // Every point of both curves is the table's row of the same number.
    void expectSameRows() const
    {
        // Both series are read by index, so point i on each curve is matched with table row i+1.
        // Column 0 holds the row number, column 4 the pressure and column 6 the temperature, each
        // formatted with the table's own digit count.
        const TEnvelopeSeries *p = chart()->series(TChart::PressureSeries);
        const TEnvelopeSeries *t = chart()->series(TChart::TemperatureSeries);
        // The counts are asserted first, so that the loop below can never index past either
        // series.
        ASSERT_EQ(tableRows(), p->dataCount());
        ASSERT_EQ(t->dataCount(), p->dataCount());
        for (int i = 0; i < p->dataCount(); ++i) {
            EXPECT_EQ(table->cell_text(i + 1, 0), QString::number(i + 1));
            EXPECT_EQ(table->cell_text(i + 1, 4), ZString::FormatFixed(p->value_at(i), table->Get_pressure_digits()));
            EXPECT_EQ(table->cell_text(i + 1, 6),
                      ZString::FormatFixed(t->value_at(i), table->Get_temperature_digits()));
        }
    }

    // Starts a run once the first scan is through and waits until it has shown `count` measurements.
    void startRun(int count = 3)
    {
        ASSERT_TRUE(waitForScan());
        child<QPushButton>("start_btn")->click();
        // A click during a scan does not start measuring at once, because the scan worker has to
        // end first. The helper therefore waits for meas_running before it counts points.
        ASSERT_TRUE(waitFor([this] { return form->session().meas_running(); }));
        ASSERT_TRUE(waitFor([this, count] { return points() >= count; }));
    }
    // Points shown within `ms` from now.
    int pointsWithin(int ms)
    {
        const int before = points();
        // qWait keeps the event loop running, so the worker's points reach the chart while the
        // helper waits.
        QTest::qWait(ms);
        return points() - before;
    }

    // Lamp colours the tests compare against: Blue and Green alternate while measurements arrive,
    // and Red is expected after a lost link.
    static inline const QColor Blue{0, 165, 244};
    static inline const QColor Green{128, 255, 0};
    static inline const QColor Red{255, 0, 0};
};

} // namespace

TEST_F(Monitor, FirstMeasurementShownTurnsTheLampBlueThenItAlternates)
{
    // The lamp is tested without any worker: the update slots are called directly with empty
    // measurements.
    ASSERT_FALSE(form->session().scan_running()) << "within the first second nothing drives the adapter";
    form->update_single_meas({});
    EXPECT_EQ(lamp(), Blue);
    form->update_single_meas({});
    EXPECT_EQ(lamp(), Green);
    // updateGui_meas continues the same alternation that update_single_meas left at Green, so the
    // two slots share the lamp's state.
    form->updateGui_meas({});
    EXPECT_EQ(lamp(), Blue);
}

TEST_F(Monitor, StartWaitsForTheScanWorkerThenFillsChartAndTable)
{
    ASSERT_TRUE(waitForScan());
    ASSERT_TRUE(form->session().scan_running());
    // The click comes while the scan worker still runs, so nothing may change until that worker
    // has ended.
    child<QPushButton>("start_btn")->click();
    EXPECT_FALSE(form->session().meas_running()) << "the scan worker has to end first";
    EXPECT_TRUE(buttonShown("start_btn"));
    EXPECT_FALSE(buttonShown("stop_btn"));
    ASSERT_TRUE(waitFor([this] { return form->session().meas_running(); }));
    EXPECT_FALSE(form->session().scan_running());
    EXPECT_FALSE(buttonShown("start_btn"));
    EXPECT_TRUE(buttonShown("stop_btn"));
    EXPECT_TRUE(child<QToolButton>("change_addr_btn")->isHidden());
    // The header values come from the simulated transmitter at 0x28 that the scan found.
    EXPECT_EQ(table->Get_scaling(), QStringLiteral("0.000...10.000 PA"));
    EXPECT_EQ(table->Get_slave_addr(), QStringLiteral("0x28"));
    EXPECT_EQ(table->Get_calib_date(), QStringLiteral("07.04.2019"));
    EXPECT_TRUE(table->findChild<QCheckBox *>(QStringLiteral("time_axis_check"))->isHidden());

    ASSERT_TRUE(waitFor([this] { return points() >= 10; }));
    // Every measurement of the run: a point on each curve and a table row (checked between two of them).
    EXPECT_EQ(chart()->point_count(TChart::TemperatureSeries), points());
    EXPECT_EQ(tableRows(), points());
    EXPECT_EQ(text("status_left_label"), QStringLiteral("Measuring"));
    EXPECT_EQ(text("status_middle_label"), QStringLiteral("Active"));
    EXPECT_GE(firstX(), 0.0);
    // 2.0/86400 is two seconds expressed in days, so the first point must come within two seconds
    // of the origin.
    EXPECT_LT(firstX(), 2.0 / 86400) << "elapsed days since the start";
    EXPECT_GT(lastX(), firstX());
    const double pressure = chart()->series(TChart::PressureSeries)->value_at(0);
    EXPECT_GT(pressure, 0.0);
    EXPECT_EQ(table->cell_text(1, 4), ZString::FormatFixed(pressure, table->Get_pressure_digits()));
    EXPECT_EQ(child<QLineEdit>("pressuredisplay")->text().isEmpty(), false);
    // In automatic mode the left axis holds every pressure shown.
    const QCPRange left = chart()->left_axis()->range();
    const TEnvelopeSeries *series = chart()->series(TChart::PressureSeries);
    for (int i = 0; i < series->dataCount(); ++i)
        EXPECT_TRUE(left.contains(series->value_at(i))) << series->value_at(i);
}

TEST_F(Monitor, StopTwiceTheSecondPressChangesNothing)
{
    startRun();
    child<QPushButton>("stop_btn")->click();
    EXPECT_TRUE(buttonShown("start_btn"));
    EXPECT_FALSE(buttonShown("stop_btn"));
    // After the stop, the lamp is Green and the middle label reads Stop, while the left label
    // still reads Measuring. The address button and the time-axis box are shown again.
    EXPECT_EQ(lamp(), Green);
    EXPECT_EQ(text("status_left_label"), QStringLiteral("Measuring"));
    EXPECT_EQ(text("status_middle_label"), QStringLiteral("Stop"));
    EXPECT_FALSE(child<QToolButton>("change_addr_btn")->isHidden());
    EXPECT_FALSE(table->findChild<QCheckBox *>(QStringLiteral("time_axis_check"))->isHidden());

    // Once the worker has ended, a second press finds no run to stop.
    ASSERT_TRUE(waitFor([this] { return !form->session().meas_running(); }));
    // A marker text and a lamp state are planted first, so that any effect of the second press
    // would show up in the checks below.
    form->set_status_middle(QStringLiteral("marker"));
    form->set_led(3);
    child<QPushButton>("stop_btn")->click();
    EXPECT_EQ(text("status_middle_label"), QStringLiteral("marker"));
    EXPECT_EQ(lamp(), Blue);
    EXPECT_TRUE(buttonShown("start_btn"));
    ASSERT_TRUE(waitFor([this] { return form->session().scan_running(); })) << "scanning again";
    const int after = points();
    // The wait of 700 ms lets a scan cycle run while the point count is watched.
    QTest::qWait(700);
    EXPECT_EQ(points(), after) << "a scan adds nothing to the chart";
}

TEST_F(Monitor, SliderChangesThePaceOfTheRunningWorker)
{
    auto *slider = child<QSlider>("TrackBar1");
    EXPECT_EQ(slider->minimum(), 10);
    EXPECT_EQ(slider->maximum(), 1000);
    // The slider starts at its minimum of 10 ms.
    EXPECT_EQ(slider->value(), 10);
    startRun();
    // Over 600 ms at a 10 ms interval plus the transaction time, at least 8 points are expected.
    EXPECT_GE(pointsWithin(600), 8) << "every 10 ms plus the transaction";
    slider->setValue(1000);
    // The wait under way ends first; from the next one on a second passes between two points.
    const int from = points();
    // Two more points are awaited first, so that the wait that was already under way at 10 ms is
    // out of the count below.
    ASSERT_TRUE(waitFor([&] { return points() > from + 1; }, 3000));
    // At one point a second, 2500 ms allows at most 3 points.
    EXPECT_LE(pointsWithin(2500), 3);
    slider->setValue(10);
    const int back = points();
    // The same two-point wait covers the last one-second wait before the fast pace is measured
    // again.
    ASSERT_TRUE(waitFor([&] { return points() > back + 1; }, 3000));
    EXPECT_GE(pointsWithin(600), 8);
}

namespace {

// One case of a lost link: the name of the case, the transmitter index given to iowsim_set_fault,
// and the fault to switch on.
struct LostLink {
    const char *name;
    int transmitter; // -1: the adapter
    iowsim_fault fault;
};

// Lets googletest print a case by its name instead of its bytes.
void PrintTo(const LostLink &link, std::ostream *os)
{
    *os << link.name;
}

class LinkLostDuringARun : public Monitor, public ::testing::WithParamInterface<LostLink>
{
};

} // namespace

TEST_P(LinkLostDuringARun, ShowsCommunicationErrorAndTheRunRecovers)
{
    const LostLink link = GetParam();
    startRun();
    // A last argument of 1 switches the fault on. The same call with 0 switches it off again.
    ASSERT_TRUE(sim.iowsim_set_fault(link.transmitter, link.fault, 1));
    // Which transmitter the run waits for, whatever the adapter did meanwhile.
    ASSERT_TRUE(waitFor([this] {
        // The waited-for text names the transmitter by address and code, in either case, even when
        // it is the adapter that is gone.
        return text("status_middle_label") ==
               QStringLiteral("Communication Error: 0x28 (F01234E07P0056) does not answer; the run waits for it");
    }));
    EXPECT_EQ(text("status_left_label"), QStringLiteral("Measuring"));
    EXPECT_EQ(child<QLineEdit>("dev_status_ed")->text(), QStringLiteral("Not answering"));
    EXPECT_TRUE(form->session().meas_running()) << "the run goes on";
    ASSERT_TRUE(waitFor([this] { return lamp() == Red; }));
    // The count is taken once the lamp is Red, so the recovery check below needs five points shown
    // after the link came back.
    const int during = points();

    ASSERT_TRUE(sim.iowsim_set_fault(link.transmitter, link.fault, 0));
    // The timeout is 10000 ms, longer than the default, to give the run time to recover and
    // deliver its points.
    ASSERT_TRUE(waitFor([&] { return points() >= during + 5; }, 10000));
    ASSERT_TRUE(waitFor([this] { return text("status_middle_label") == QStringLiteral("Active"); }));
    // After recovery the pressure display is waited for until it no longer begins with a minus
    // sign.
    EXPECT_TRUE(waitFor([this] { return !child<QLineEdit>("pressuredisplay")->text().startsWith(u'-'); }));
    EXPECT_TRUE(
        waitFor([this] { return child<QLineEdit>("scaling_Ed")->text() == QStringLiteral("0.000...10.000 PA"); }));
    EXPECT_TRUE(form->session().meas_running());
}

// The lambda makes the case's name the test's name, for example
// Faults/LinkLostDuringARun.ShowsCommunicationErrorAndTheRunRecovers/AdapterUnplugged.
INSTANTIATE_TEST_SUITE_P(Faults, LinkLostDuringARun,
                         ::testing::Values(LostLink{"AdapterUnplugged", -1, IOWSIM_FAULT_UNPLUGGED},
                                           LostLink{"TransmitterRemoved", 0, IOWSIM_FAULT_REMOVED}),
                         [](const ::testing::TestParamInfo<LostLink> &info) { return info.param.name; });

TEST_F(Monitor, HiddenCurveKeepsCollectingPoints)
{
    startRun();
    auto *check = child<QCheckBox>("p_check");
    // Clicking p_check hides only the pressure curve, and the other box is not touched.
    check->click();
    EXPECT_FALSE(chart()->series(TChart::PressureSeries)->visible());
    EXPECT_TRUE(chart()->series(TChart::TemperatureSeries)->visible());
    const int hidden_at = points();
    // points() counts the hidden pressure series, so the number keeps growing while that curve is
    // not drawn.
    ASSERT_TRUE(waitFor([&] { return points() >= hidden_at + 5; }));
    check->click();
    EXPECT_TRUE(chart()->series(TChart::PressureSeries)->visible());
    // The counts match, so no point was dropped while the curve was hidden.
    EXPECT_EQ(points(), chart()->point_count(TChart::TemperatureSeries)) << "the whole curve is back";
    child<QCheckBox>("t_Check")->click();
    EXPECT_FALSE(chart()->series(TChart::TemperatureSeries)->visible());
}

TEST_F(Monitor, RestartContinuesTheTimeAxisUntilTheChartIsCleared)
{
    startRun();
    child<QPushButton>("stop_btn")->click();
    ASSERT_TRUE(waitFor([this] { return form->session().scan_running(); }));
    // The pause of 1200 ms makes the gap large enough to measure: if the origin is kept, the first
    // new key is over 1.2/86400 days.
    QTest::qWait(1200);
    const int before = points();
    child<QPushButton>("start_btn")->click();
    ASSERT_TRUE(waitFor([&] { return points() > before; }));
    // key_at(before) is the first point of the second run, because the first run filled indices 0
    // to before-1.
    EXPECT_GT(chart()->series(TChart::PressureSeries)->key_at(before), 1.2 / 86400) << "the same time origin";
    // The runs are not joined by a line; the table has no row for the gap.
    EXPECT_FALSE(chart()->store()->joined(size_t(before - 1), size_t(before)));
    EXPECT_EQ(tableRows(), points()) << "the table keeps its rows too";
    expectSameRows();

    child<QPushButton>("stop_btn")->click();
    ASSERT_TRUE(waitFor([this] { return form->session().scan_running(); }));
    QTest::qWait(1200);
    child<QPushButton>("clear_btn")->click();
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(chart()->point_count(TChart::TemperatureSeries), 0);
    // The table keeps a header row and one empty row, which tableRows counts as 0.
    EXPECT_EQ(table->row_count(), 2);
    EXPECT_EQ(tableRows(), 0);
    child<QPushButton>("start_btn")->click();
    ASSERT_TRUE(waitFor([&] { return points() > 0; }));
    // 0.8/86400 is 0.8 seconds, far below the more than 2.4 s that an old origin would give after
    // two pauses of 1200 ms.
    EXPECT_LT(firstX(), 0.8 / 86400) << "a new origin";
    expectSameRows();
    EXPECT_EQ(table->cell_text(1, 2), QStringLiteral("00:00:00.000")) << "the table's time starts again too";
}

TEST_F(Monitor, ClearDuringARunStartsANewTimeOriginAndTheTableStillNamesTheTransmitter)
{
    startRun();
    // The run goes on for 1200 ms before the clear, so a kept origin would show keys of more than
    // a second.
    QTest::qWait(1200);
    // The scaling is read before the clear, so that the table header can be checked against it
    // after the clear.
    const QString scaling = child<QLineEdit>("scaling_Ed")->text();
    child<QPushButton>("clear_btn")->click();
    EXPECT_EQ(tableRows(), 0);
    ASSERT_TRUE(waitFor([this] { return points() >= 2; }));
    // 0.5/86400 days is half a second.
    EXPECT_LT(firstX(), 0.5 / 86400) << "the next point starts a new time axis";
    EXPECT_EQ(table->Get_scaling(), scaling);
    EXPECT_EQ(table->Get_slave_addr(), QStringLiteral("0x28"));
    EXPECT_EQ(table->Get_dev_status(), QStringLiteral("Normal Mode"));
    EXPECT_EQ(table->Get_unique_code(), QStringLiteral("F01234E07P0056"));
    EXPECT_EQ(table->Get_addr_left(), QStringLiteral("3"));

    // Stopped and started again without a clear: the same axis, not joined by a line.
    child<QPushButton>("stop_btn")->click();
    // Waiting for the scan makes sure the worker has ended before the restart.
    ASSERT_TRUE(waitFor([this] { return form->session().scan_running(); }));
    const int before = points();
    // The key of the last point before the stop, to be compared with the first point of the second
    // run.
    const double lastOfFirstRun = lastX();
    child<QPushButton>("start_btn")->click();
    ASSERT_TRUE(waitFor([&] { return points() > before + 1; }));
    const TMeasurementStore &store = *chart()->store();
    EXPECT_FALSE(store.joined(size_t(before - 1), size_t(before))) << "the new run starts a new line";
    // joined(0, before-1) asks whether the whole first run is one line, while joined(before-1,
    // before) asks about the step into the new run.
    EXPECT_TRUE(store.joined(0, size_t(before - 1))) << "the first run is one line";
    EXPECT_GT(store.key(size_t(before)), lastOfFirstRun);
    EXPECT_EQ(tableRows(), points()) << "a gap is no row of the table";
}

TEST_F(Monitor, TheSliderShowsItsInterval)
{
    auto *slider = child<QSlider>("TrackBar1");
    // The label is compared with the starting value first, then after each setValue, with no run
    // needed.
    EXPECT_EQ(text("speed_value_Label"), QStringLiteral("%1 ms").arg(slider->value()));
    slider->setValue(250);
    EXPECT_EQ(text("speed_value_Label"), QStringLiteral("250 ms"));
    slider->setValue(1000);
    EXPECT_EQ(text("speed_value_Label"), QStringLiteral("1000 ms"));
}
