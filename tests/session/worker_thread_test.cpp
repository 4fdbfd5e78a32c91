/*
 * Tests the scan and measurement worker threads against the simulator by giving them a FakeGui as
 * both window and interface, then checking the recorded order of interface calls. FakeGui logs
 * each call name and flags any call that runs off the main thread, while its event handler counts
 * communication-error messages posted to it. The fixture starts the simulation, builds a handler
 * and hands each worker the address of handlerRef. Workers delete themselves when they end, so the
 * QPointer fields turn null, and TearDown stops whatever remains and waits for both to go. Tests
 * wait with wait_until::pumping so that calls the workers route to the main thread get served.
 */
#include "transmitter/OrvelHandler.h"
#include "session/measure_Thread.h"
#include "qt_printers.h"
#include "session/scan_Thread.h"
#include "sim_control.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Records every window operation, checking that it runs on the main thread.
class FakeGui : public QObject, public TWorkerGui
{
public:
    // Call names in the order they ran; tests compare slices of it, such as the first eight or the
    // last two.
    QStringList calls;
    // Counts only WM_COMM_ERROR messages whose wParam is 0.
    int commErrors = 0;
    // Latched: once any recorded call runs outside the main thread, it stays true for the rest of
    // the test.
    bool offMainThread = false;
    QString errorMessage;

    void disable_meas() override { record("disable_meas"); }
    void enable_meas() override { record("enable_meas"); }
    void disable_readdress() override { record("disable_readdress"); }
    void enable_readdress() override { record("enable_readdress"); }
    void disable_scan() override { record("disable_scan"); }
    void enable_scan() override { record("enable_scan"); }
    void show_slaveAddr() override { record("show_slaveAddr"); }
    void update_status_Gui() override { record("update_status_Gui"); }
    void show_pressure_scaling() override { record("show_pressure_scaling"); }
    void memory_map_display() override { record("memory_map_display"); }
    void show_scan_error() override { record("show_scan_error"); }
    void update_single_meas() override { record("update_single_meas"); }
    void updateGui_meas(const session::Measurement &) override { record("updateGui_meas"); }
    void updateGui(const QString &message) override
    {
        record("updateGui");
        errorMessage = message;
    }

    // Consumes every TWindowMessage by returning true, whatever its msg, so none reaches
    // QObject::event; other event types go to the base class.
    bool event(QEvent *e) override
    {
        if (e->type() == TWindowMessage::EventType) {
            const auto *m = static_cast<TWindowMessage *>(e);
            if (m->msg == TWindowMessage::WM_COMM_ERROR && m->wParam == 0)
                ++commErrors;
            return true;
        }
        return QObject::event(e);
    }
    int count(const char *name) const { return int(calls.count(QString::fromLatin1(name))); }

private:
    // The application object's thread is the one the tests run on.
    void record(const char *name)
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
        calls.append(QString::fromLatin1(name));
    }
};

// Ends with an error, to show the error path that both workers share.
class FailingWorker : public TWorkerThread
{
public:
    FailingWorker(QObject *hWnd, TWorkerGui *gui, T_Orvel_Handler *const *handler)
        : TWorkerThread(hWnd, gui, handler, 10)
    {
    }

private:
    // Throws at once, so the base class's error path runs with a std::runtime_error whose text is
    // "boom".
    void cycles() override { throw std::runtime_error("boom"); }
    // The first list runs as the worker starts and the second as it ends;
    // AnErrorEndsTheWorkerWithItsMessage shows both around the updateGui error call.
    THandOver handOver() const override
    {
        return {{&TWorkerGui::disable_scan, &TWorkerGui::disable_meas}, {&TWorkerGui::enable_scan, &TWorkerGui::enable_meas}};
    }
};

class Workers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        ASSERT_TRUE(sim.start());
        handler = std::make_unique<T_Orvel_Handler>(nullptr);
        // Workers get &handlerRef, a pointer to this pointer, not the handler itself.
        handlerRef = handler.get();
    }
    void TearDown() override
    {
        // Viewing both QPointers as QThread lets one loop cover the two worker types; a null entry
        // means that worker already deleted itself.
        for (QThread *w : {static_cast<QThread *>(scan.data()), static_cast<QThread *>(meas.data())})
            if (w)
                static_cast<TWorkerThread *>(w)->Stop();
        // Stop only asks the worker to end; pumping lets its closing calls and self-deletion run,
        // after which both QPointers read null.
        EXPECT_TRUE(wait_until::pumping([this] { return !scan && !meas; }));
    }

    zorbit_test::SimControl sim;
    std::unique_ptr<T_Orvel_Handler> handler;
    T_Orvel_Handler *handlerRef = nullptr;
    FakeGui gui;
    QPointer<TScanThread> scan;
    QPointer<TMeasThread> meas;
    // The run's transmitter: the one the scan selected.
    run_cycle::Pin pin() const { return {handler->Get_serial_no(), handler->Get_Device().Get_slave_addr(), QString()}; }
};

} // namespace

TEST_F(Workers, ScanInitialisesOnceThenReadsEveryCycleAndEndsWithItsFlags)
{
    scan = TScanThread::Create(&gui, &gui, &handlerRef, 20);
    // Three or more cycles are needed, so that the once-only initialisation can be told apart from
    // per-cycle reads.
    ASSERT_TRUE(wait_until::pumping([&] { return gui.count("update_single_meas") >= 3; }));
    EXPECT_TRUE(scan->scan_activ());
    scan->Stop();
    ASSERT_TRUE(wait_until::pumping([&] { return scan.isNull(); })) << "the worker deletes itself";

    // The scan first disables measuring and re-addressing, then initialises the connection, then
    // reads; update_status_Gui appears twice in this stretch.
    const QStringList first = gui.calls.mid(0, 8);
    EXPECT_EQ(first, (QStringList{"disable_meas", "disable_readdress", "show_slaveAddr", "update_status_Gui",
                                  "show_pressure_scaling", "update_status_Gui", "memory_map_display",
                                  "update_single_meas"}));
    EXPECT_EQ(gui.count("show_slaveAddr"), 1) << "initialised once per connection";
    // The hand-over's end calls close the log even after Stop.
    EXPECT_EQ(gui.calls.mid(gui.calls.size() - 2), (QStringList{"enable_meas", "enable_readdress"}));
    EXPECT_EQ(gui.count("show_scan_error"), 0);
    EXPECT_FALSE(gui.offMainThread);
}

TEST_F(Workers, ScanWithoutAdapterEmptiesThePanelEveryCycleAndReconnects)
{
    // While the adapter is unplugged, no transmitter is initialised, so show_slaveAddr never runs
    // and show_scan_error repeats on each cycle.
    ASSERT_TRUE(sim.iowsim_set_fault(-1, IOWSIM_FAULT_UNPLUGGED, 1));
    scan = TScanThread::Create(&gui, &gui, &handlerRef, 20);
    ASSERT_TRUE(wait_until::pumping([&] { return gui.count("show_scan_error") >= 2; }));
    EXPECT_EQ(gui.count("show_slaveAddr"), 0);
    ASSERT_TRUE(sim.iowsim_set_fault(-1, IOWSIM_FAULT_UNPLUGGED, 0));
    EXPECT_TRUE(wait_until::pumping([&] { return gui.count("update_single_meas") >= 1; })) << "found again without user action";
}

TEST_F(Workers, StoppedBeforeTheFirstCycleStillSetsItsFlags)
{
    // A 500 value gives Stop time to arrive before the first cycle; the end calls must still run.
    scan = TScanThread::Create(&gui, &gui, &handlerRef, 500);
    scan->Stop();
    ASSERT_TRUE(wait_until::pumping([&] { return scan.isNull(); }));
    EXPECT_TRUE(gui.calls.contains("enable_meas"));
    EXPECT_EQ(gui.calls.mid(gui.calls.size() - 2), (QStringList{"enable_meas", "enable_readdress"}));
}

TEST_F(Workers, MeasurementRecoversAfterTheTransmitterCameBack)
{
    // The measurement worker starts on a handler that is already connected; pin() then reads the
    // serial number and slave address found here.
    ASSERT_TRUE(handler->detect_dongle());
    ASSERT_TRUE(handler->enable_IIC());
    ASSERT_TRUE(handler->get_slave_address());
    meas = TMeasThread::Create(&gui, &gui, &handlerRef, 10, pin());
    ASSERT_TRUE(wait_until::pumping([&] { return gui.count("updateGui_meas") >= 3; }));
    EXPECT_EQ(gui.calls.mid(0, 2), (QStringList{"disable_readdress", "disable_scan"}));

    // Removing transmitter 0 makes measurements fail; each failure posts a WM_COMM_ERROR with
    // wParam 0, which FakeGui::event counts.
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_REMOVED, 1));
    ASSERT_TRUE(wait_until::pumping([&] { return gui.commErrors >= 2; })) << "a notice for every failed measurement";
    const int shownBefore = gui.count("updateGui_meas");
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_REMOVED, 0));
    // More than two further readings after the fault is cleared show recovery, and show_slaveAddr
    // shows the connection was set up again.
    EXPECT_TRUE(wait_until::pumping([&] { return gui.count("updateGui_meas") > shownBefore + 2; }));
    EXPECT_GE(gui.count("show_slaveAddr"), 1);

    meas->Stop();
    ASSERT_TRUE(wait_until::pumping([&] { return meas.isNull(); }));
    // The measurement's end calls run in the reverse pairing of the scan's: enable_readdress, then
    // enable_scan.
    EXPECT_EQ(gui.calls.mid(gui.calls.size() - 2), (QStringList{"enable_readdress", "enable_scan"}));
    EXPECT_FALSE(gui.offMainThread);
}

TEST_F(Workers, MeasurementPaceFollowsTheDelay)
{
    ASSERT_TRUE(handler->detect_dongle());
    ASSERT_TRUE(handler->enable_IIC());
    ASSERT_TRUE(handler->get_slave_address());
    meas = TMeasThread::Create(&gui, &gui, &handlerRef, 10, pin());
    ASSERT_TRUE(wait_until::pumping([&] { return gui.count("updateGui_meas") >= 5; }));
    meas->Set_delay(60000);
    EXPECT_EQ(meas->Get_delay(), 60000u);
    // 300 ms lets the cycle that started under the short delay finish before counting begins.
    QTest::qWait(300);
    const int settled = gui.count("updateGui_meas");
    QTest::qWait(600);
    // At most one more reading in 600 ms means the 60000 delay already governs the next cycle.
    EXPECT_LE(gui.count("updateGui_meas"), settled + 1) << "the long wait applies from the next cycle";
    meas->Stop();
    // A 2000 ms limit, far below 60000, shows that Stop cuts the pending wait short.
    EXPECT_TRUE(wait_until::pumping([&] { return meas.isNull(); }, 2000)) << "stopping ends the wait at once";
}

TEST_F(Workers, ABusyWindowDoesNotHoldUpTheRun)
{
    ASSERT_TRUE(handler->detect_dongle());
    ASSERT_TRUE(handler->enable_IIC());
    ASSERT_TRUE(handler->get_slave_address());
    meas = TMeasThread::Create(&gui, &gui, &handlerRef, 10, pin());
    ASSERT_TRUE(wait_until::pumping([&] { return gui.count("updateGui_meas") >= 1; }));
    const int before = gui.count("updateGui_meas");
    // The main thread does something else for a while and serves nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // A single processEvents delivers what piled up during the sleep; five or more readings in 400
    // ms at a delay of 10 show the worker never waited on the window.
    QCoreApplication::processEvents();
    EXPECT_GE(gui.count("updateGui_meas"), before + 5) << "measured on while the window was busy";
    meas->Stop();
    ASSERT_TRUE(wait_until::pumping([&] { return meas.isNull(); }));
    EXPECT_FALSE(gui.offMainThread);
}

TEST_F(Workers, AnErrorEndsTheWorkerWithItsMessage)
{
    // Built and started directly, without Create; the QPointer still goes null because the worker
    // deletes itself.
    QPointer<FailingWorker> worker(new FailingWorker(&gui, &gui, &handlerRef));
    worker->start();
    ASSERT_TRUE(wait_until::pumping([&] { return worker.isNull(); }));
    EXPECT_EQ(gui.calls, (QStringList{"disable_scan", "disable_meas", "updateGui", "enable_scan", "enable_meas"}));
    // The message joins a fixed prefix, the exception type and its what() text with " -> ".
    EXPECT_EQ(gui.errorMessage, QStringLiteral("Error Measure Thread:std::runtime_error -> boom"));
}

TEST_F(Workers, WithoutAWindowNothingIsCalled)
{
    scan = TScanThread::Create(nullptr, nullptr, &handlerRef, 10);
    QTest::qWait(200);
    scan->Stop();
    ASSERT_TRUE(wait_until::pumping([&] { return scan.isNull(); }));
    EXPECT_TRUE(gui.calls.isEmpty());
}

TEST_F(Workers, AWorkerWhoseWindowGoesEndsWithoutItsWaitingCall)
{
    auto window = std::make_unique<QObject>();
    // A plain QObject as the window, which does not serve the worker's calls; FakeGui remains the
    // interface.
    scan = TScanThread::Create(window.get(), &gui, &handlerRef, 10);
    // Its first synchronised call waits: this thread serves no events yet.
    ASSERT_TRUE(wait_until::without_pumping([&] { return scan->scan_activ(); }));
    // Destroying the window while the first call waits must let the worker end on its own.
    window.reset();
    ASSERT_TRUE(wait_until::pumping([&] { return scan.isNull(); })) << "no Stop needed";
    // The pending call was never delivered, so the log stays empty; on failure the output shows
    // what ran.
    EXPECT_TRUE(gui.calls.isEmpty()) << gui.calls.join(u' ').toStdString();
}
