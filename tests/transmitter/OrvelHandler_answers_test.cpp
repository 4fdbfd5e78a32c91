// The adapter's answers as the real library delivers them: late, missing, for another request,
// with lost arbitration; an adapter that stopped answering; threads sharing the bus.
#include "handler_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The only transmitter on the simulated bus; every listed address, every scan result and every
// request other than a probe is checked against it.
constexpr int MainAddress = 0x28;
// Set as the signal in SetUp, so a successful get_measurement must return exactly these raw
// values.
constexpr uint16_t PressureRaw = 0x9000, TemperatureRaw = 0x4000;

// I²C requests of one cycle over the default bus: 128 probes, 7 identity words, 24 memory words
// and the memory status (a command and a read each), the measurement command and its read.
constexpr int RequestsPerCycle = 128 + 2 * 7 + 2 * 25 + 2;

// Runs handler steps against the simulator and judges the results by the simulator's own
// transmitter data.
class Answers : public HandlerOnSim
{
protected:
    // Each flag is true only if every flag before it is. listed holds what the scan returned, and
    // stays empty when the power-up chain fails.
    struct Cycle {
        bool scanned = false, scaled = false, memory = false, measured = false;
        std::vector<int> listed;
    };

    void SetUp() override
    {
        HandlerOnSim::SetUp();
        // ASSERT, so a simulator that refuses the signal stops the test before any cycle runs.
        ASSERT_TRUE(sim.iowsim_set_signal(0, 1, PressureRaw, TemperatureRaw));
    }

    // As the scan worker runs it after a failure: the power-up chain, the scan, then each step
    // only while the ones before it succeeded.
    Cycle cycle()
    {
        Cycle c;
        T_Orvel_Handler &h = *handler;
        // && stops at the first step that fails, so no later step is tried, as in the worker.
        if (!(h.detect_dongle() && h.disable_SPI() && h.disable_IIC() && h.switch_OFF() && h.switch_ON() &&
              h.enable_IIC()))
            return c;
        // The list is read even when the scan failed, so a failed scan that still listed an
        // address is caught.
        c.scanned = h.get_slave_address();
        for (const T_SlaveAddr &a : h.Get_slave_addr_list())
            c.listed.push_back(a.Get_int_Addr());
        // Each step runs only if the one before it succeeded, so a cycle's flags never claim data
        // from a step that was skipped.
        c.scaled = c.scanned && h.get_device_scaling();
        c.memory = c.scaled && h.get_device_memory();
        c.measured = c.memory && h.get_measurement();
        return c;
    }

    // What the program took for true must be the transmitter's own data.
    void expectOnlyTheRealTransmitter(const Cycle &c)
    {
        // An empty list passes; any other entry must be MainAddress.
        for (int address : c.listed)
            EXPECT_EQ(address, MainAddress) << "listed a transmitter that is not on the bus";
        const T_OrvelDevice &d = handler->Get_Device();
        // Only fields a finished step filled are judged, so a cycle cut short by a late answer is
        // not failed for stale fields.
        if (c.scanned) {
            EXPECT_EQ(d.Get_slave_addr(), MainAddress);
        }
        if (c.scaled) {
            EXPECT_EQ(handler->Get_ProductString(), QStringLiteral("F01234E07P0056"));
            EXPECT_EQ(d.Get_pmax(), 10.0);
        }
        if (c.memory) {
            // Compares the handler's memory image with the simulator's current page, one word at a
            // time.
            const iowsim_transmitter_info info = transmitter();
            T_DeviceMemory &image = handler->Get_Device().Get_memory_page();
            for (int w = 0; w < IOWSIM_WORDS_PER_PAGE; ++w)
                EXPECT_EQ(image.at(w).value(), info.pages[info.current_page][w]) << "word " << w;
        }
        if (c.measured) {
            EXPECT_EQ(d.Get_pressure_U16_raw(), PressureRaw);
            EXPECT_EQ(d.Get_temperature_U16_raw(), TemperatureRaw);
            EXPECT_EQ(d.Get_status(), 0x40);
        }
        // Apart from the probes, every request goes to the transmitter on the bus.
        for (const Report &r : written(4)) {
            // A probe is told apart by its first two head bytes. Every other request of kind 0x02
            // or 0x03 carries the I²C address byte in head[2], whose upper seven bits are the
            // address, hence >> 1.
            const bool probe = r.head[0] == 0x03 && r.head[1] == 0x02;
            if (r.pipe == 1 && (r.head[0] == 0x02 || (r.head[0] == 0x03 && !probe))) {
                EXPECT_EQ(r.head[2] >> 1, MainAddress);
            }
        }
    }

    void expectCompleteCycle(const Cycle &c)
    {
        // A complete cycle needs every step to succeed and a list holding MainAddress exactly
        // once.
        EXPECT_TRUE(c.scanned);
        EXPECT_TRUE(c.scaled);
        EXPECT_TRUE(c.memory);
        EXPECT_TRUE(c.measured);
        EXPECT_EQ(c.listed, std::vector<int>{MainAddress});
    }
};

TEST_F(Answers, CycleHasTheCountedRequests)
{
    const Cycle c = cycle();
    expectCompleteCycle(c);
    int requests = 0;
    // A bool adds as 0 or 1, so this counts the requests of kind 0x02 or 0x03 on pipe 1.
    for (const Report &r : written(1))
        requests += r.pipe == 1 && (r.head[0] == 0x02 || r.head[0] == 0x03);
    // 128 + 14 + 50 + 2 = 194 requests in all.
    EXPECT_EQ(requests, RequestsPerCycle);
}

TEST_F(Answers, LateAnswerNeverShowsATransmitterThatIsNotThere)
{
    struct Case {
        const char *where;
        // Counted like RequestsPerCycle. The probe of 0x28 (40) is request 41. The identity
        // requests start at 129. The word reads of the memory fall on 144, 146, … (request 160
        // reads word 8). The memory status read is 192, and the measurement command and its read
        // are 193 and 194.
        unsigned long request; // 1 = the first probe of the cycle
    } const cases[] = {
        {"probe of 0x00", 1},           {"probe of 0x27", 40},          {"probe of 0x28", 41},
        {"probe of 0x29", 42},          {"first identity command", 129}, {"first identity read", 130},
        {"a memory word read", 160},    {"memory status read", 192},    {"measurement command", 193},
        {"measurement read", 194},
    };
    // After each delayed cycle, a second cycle without a delay must complete in full, so an answer
    // that came late must not spoil the next cycle.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        forget();
        // Longer than any read timeout the handler sets.
        sim.iowsim_delay_answer(c.request, 1200);
        // The delayed request may fail any step, but nothing it leaves behind may name a
        // transmitter other than the real one.
        const Cycle late = cycle();
        expectOnlyTheRealTransmitter(late);
        forget();
        const Cycle next = cycle();
        expectCompleteCycle(next);
        expectOnlyTheRealTransmitter(next);
    }
}

TEST_F(Answers, LateAnswerIsTakenAndOneTooLateFailsAndLeavesTheModel)
{
    struct Case {
        const char *name;
        unsigned long delay_ms;
        // Whether the read still succeeds. When it fails, the pressure must keep its value from
        // before.
        bool measured;
    } const cases[] = {
        {"past the read timeout", 1000, true},
        {"past the wait for a late answer", 2600, false},
    };
    ASSERT_NO_FATAL_FAILURE(connect());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A first measurement with another signal setting gives the value that the failed case
        // must leave in the model.
        ASSERT_TRUE(sim.iowsim_set_signal(0, 0, 0, 0));
        ASSERT_TRUE(handler->get_measurement());
        const uint16_t before = handler->Get_Device().Get_pressure_U16_raw();
        // Values unlike the earlier ones, so the model shows whether the delayed answer was taken.
        ASSERT_TRUE(sim.iowsim_set_signal(0, 1, 0x1234, 0x2345));
        sim.iowsim_delay_answer(2, c.delay_ms); // the read's answer
        // Cleared so that the log checks cover only the measurement under test.
        lines.clear();
        EXPECT_EQ(handler->get_measurement(), c.measured);
        EXPECT_EQ(handler->Get_Device().Get_pressure_U16_raw(), c.measured ? 0x1234 : before);
        EXPECT_EQ(lines.front(), (LogLine{catCommunication, lDebug, QStringLiteral("execute measurement prepare command : OK -> ")}));
        if (c.measured) {
            // Three lines: the prepare command, the note that the answer came late, and the read
            // that then succeeded.
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_TRUE(lines[1].text.startsWith(QStringLiteral("Answer came late : "))) << lines[1].text.toStdString();
            EXPECT_EQ(lines[2].text, QStringLiteral("execute measurement read command : OK -> "));
        } else {
            EXPECT_EQ(lines.back(), (LogLine{catCommunication, lError, QStringLiteral("execute measurement read command : NO_ANSWER")}));
        }
        // A single unanswered request does not lose the adapter; the limit is three in a row.
        EXPECT_FALSE(handler->Get_adapter_lost()) << "one request only";
        // The next case's first measurement then meets this answer as stale.
        std::this_thread::sleep_for(milliseconds(500)); // the late answer is in, and stale
    }
}

TEST_F(Answers, AnUnpluggedAdapterIsGoneAtTheFirstReportItFails)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(sim.iowsim_set_fault(-1, IOWSIM_FAULT_UNPLUGGED, 1));
    const auto start = Clock::now();
    EXPECT_FALSE(handler->set_device_memory());
    // 200 ms is below the 250 ms read timeout, so set_device_memory stopped at the first failed
    // report without waiting.
    EXPECT_LT(Clock::now() - start, milliseconds(200)) << "no word is tried after the first failed at once";
    EXPECT_TRUE(handler->Get_adapter_lost());
    // No handle is left, so the page write reports ResultNoHandle.
    EXPECT_EQ(handler->Get_last_write().page_result, T_Orvel_Handler::ResultNoHandle);
    // Exactly one such line: no later word was tried and logged again.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LogLine &l) { return l.text == QStringLiteral("The adapter failed a report at once : adapter gone"); }),
              1);
    // Once lost, the adapter takes no request until it is opened again.
    EXPECT_FALSE(handler->switch_ON());
}

TEST_F(Answers, AnswerToAnotherRequestFails)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    // A write request the handler does not know of, answered just after the handler's read request.
    sim.iowsim_delay_answer(1, 50);
    // A 64-byte report of kind 0x02 whose address byte is the write address MainAddress * 2.
    char foreign[64] = {0x02, char(0xC2), char(MainAddress * 2), 0x01};
    ASSERT_EQ(sim.IowKitWrite(sim.IowKitGetDeviceHandle(1), 1, foreign, 64), 64u);
    T_Orvel_Handler::ReadBuffer buffer;
    // Filled with 0xAA so that an all-zero buffer afterwards proves the failed read cleared it.
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(HandlerProbe::read(*handler, MainAddress, 3, buffer), 3) << "ReportID 0x02 answers no read";
    // Every byte is zero: a failed read leaves nothing from the foreign answer in the buffer.
    EXPECT_EQ(std::count(std::begin(buffer), std::end(buffer), 0), T_Orvel_Handler::ReadBufferSize);
    lines.clear();
    // The first read's own answer arrives only now. It is discarded with one debug line, and this
    // read then takes its own answer.
    ASSERT_EQ(HandlerProbe::read(*handler, MainAddress, 3, buffer), 0) << "the read's own answer was stale";
    EXPECT_EQ(buffer[1], 0x40);
    EXPECT_EQ(lines, (std::vector<LogLine>{{catCommunication, lDebug, QStringLiteral("Stale answer reports discarded : 1")}}));
}

TEST_F(Answers, LostArbitrationAloneIsAnError)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(sim.iowsim_set_fault(-1, IOWSIM_FAULT_ARBITRATION_LOST, 1));
    EXPECT_FALSE(handler->get_measurement());
    EXPECT_EQ(lines.back(),
              (LogLine{catCommunication, lError, QStringLiteral("execute measurement prepare command : ERROR_ARBLOS")}));
    // The fault stays set, so the scan finds no address either.
    EXPECT_FALSE(handler->get_slave_address()) << "no address answers while arbitration is lost";
    // Arbitration loss is an answer, so it does not count towards losing the adapter.
    EXPECT_FALSE(handler->Get_adapter_lost()) << "the adapter answered";
}

TEST_F(Answers, ThreeRequestsWithoutAnswerLoseTheAdapterUntilItIsOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(sim.iowsim_set_fault(-1, IOWSIM_FAULT_DROP_ANSWERS, 1));
    // Opened again so that the scan starts with the short read timeout of a fresh cycle.
    ASSERT_TRUE(handler->detect_dongle()); // the read timeout of a fresh cycle
    const auto start = Clock::now();
    EXPECT_FALSE(handler->get_slave_address());
    const auto waited = Clock::now() - start;
    EXPECT_TRUE(handler->Get_adapter_lost());
    // The limit of silent requests is reached at the third probe, and no fourth probe is sent.
    EXPECT_EQ(written().size(), 3u) << "the scan stops after the third probe";
    // The first probe waits the short answer timeout and then for a late answer, the next ones
    // the long timeout, as an answer is owed to the first by then.
    EXPECT_GE(waited, milliseconds(250 + 2000 + 2 * 1000 - 50));
    EXPECT_LT(waited, milliseconds(5000));
    EXPECT_EQ(lines.back(), (LogLine{catCommunication, lError,
                                     QStringLiteral("No answer from the adapter to 3 requests in a row : adapter lost")}));

    lines.clear();
    T_Orvel_Handler::ReadBuffer buffer;
    // Returns 3 without sending anything, since the adapter is lost.
    EXPECT_EQ(HandlerProbe::read(*handler, MainAddress, 3, buffer), 3);
    EXPECT_FALSE(handler->get_device_scaling());
    EXPECT_FALSE(handler->get_device_memory());
    EXPECT_FALSE(handler->get_measurement());
    EXPECT_FALSE(handler->enable_IIC());
    EXPECT_FALSE(handler->switch_ON());
    // Neither a report nor a log line: the lost adapter is refused at once.
    EXPECT_TRUE(written().empty()) << "a lost adapter is not asked again";
    EXPECT_TRUE(lines.empty());
    handler->unload();
    EXPECT_TRUE(written().empty()) << "closed without the switch-off it would not take";
    // unload closes the adapter even while it is lost, leaving no open handle.
    EXPECT_EQ(adapter().open, 0);

    sim.iowsim_clear_faults();
    // detect_dongle opens the adapter again and clears the lost state, after which the whole chain
    // works.
    ASSERT_TRUE(handler->detect_dongle());
    EXPECT_FALSE(handler->Get_adapter_lost());
    ASSERT_TRUE(handler->enable_IIC());
    EXPECT_TRUE(handler->get_slave_address());
    EXPECT_EQ(handler->Get_Device().Get_slave_addr(), MainAddress);
    EXPECT_TRUE(handler->get_measurement());
}

TEST_F(Answers, OnlyRequestsInARowWithoutAnswerCount)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    T_Orvel_Handler::ReadBuffer buffer;
    ASSERT_EQ(HandlerProbe::read(*handler, MainAddress, 3, buffer), 0); // read timeout 250 ms
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Later than the read timeout and the wait for a late answer together.
        sim.iowsim_delay_answer(1, 2400);
        // Returns 3: no answer within the waits.
        EXPECT_EQ(HandlerProbe::write_cmd(*handler, MainAddress, 0x01), 3);
        // This read first discards the write's answer, which now arrives late, and then takes its
        // own answer.
        EXPECT_EQ(HandlerProbe::read(*handler, MainAddress, 3, buffer), 0) << "the late answer first, then its own";
        // Answered in time, so the count of silent requests starts again at zero.
        EXPECT_EQ(HandlerProbe::write_cmd(*handler, MainAddress, 0x01), 0);
    }
    // Three requests went unanswered, but each was followed by an answered one.
    EXPECT_FALSE(handler->Get_adapter_lost()) << "three requests without answer, never two in a row";
    EXPECT_EQ(HandlerProbe::read(*handler, MainAddress, 3, buffer), 0);
}

TEST_F(Answers, ScanCycleOverASilentAdapterCostsThreeReadTimeoutsAndOneWaitForALateAnswer)
{
    ASSERT_TRUE(sim.iowsim_set_fault(-1, IOWSIM_FAULT_DROP_ANSWERS, 1));
    const auto start = Clock::now();
    const Cycle c = cycle();
    const auto waited = Clock::now() - start;
    EXPECT_FALSE(c.scanned);
    EXPECT_TRUE(handler->Get_adapter_lost());
    // An upper bound only: the scan stops once the adapter is lost instead of probing all 128
    // addresses.
    EXPECT_LT(waited, milliseconds(5500));
}

// Two threads on one handler: every request is followed by its own answer on the bus.
TEST_F(Answers, TransactionsOfTwoThreadsDoNotInterleave)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    // A small latency keeps each transaction open long enough for the other thread to try to cut
    // in.
    sim.iowsim_set_latency_ms(1);
    // 30 rounds of a command write and a read. Each non-zero return counts as one failure.
    auto work = [this](uint8_t command) {
        int failures = 0;
        for (int i = 0; i < 30; ++i) {
            T_Orvel_Handler::ReadBuffer buffer;
            failures += HandlerProbe::write_cmd(*handler, MainAddress, command) != 0;
            failures += HandlerProbe::read(*handler, MainAddress, 3, buffer) != 0;
        }
        return failures;
    };
    int failuresA = 0, failuresB = 0;
    std::thread a([&] { failuresA = work(0x00); });
    std::thread b([&] { failuresB = work(0x01); });
    a.join();
    b.join();
    EXPECT_EQ(failuresA + failuresB, 0);
    const auto traffic = sim.takeTraffic();
    // 2 threads × 2 transactions × 2 reports (request and answer) × 30 rounds = 240 reports.
    ASSERT_EQ(traffic.size(), 2u * 2 * 2 * 30);
    // Reports are taken in pairs: each request must be followed directly by an answer of its own
    // kind, never by the other thread's request.
    for (size_t i = 0; i + 1 < traffic.size(); i += 2) {
        ASSERT_EQ(traffic[i].direction, IOWSIM_TO_ADAPTER) << i;
        ASSERT_EQ(traffic[i + 1].direction, IOWSIM_FROM_ADAPTER) << i;
        EXPECT_EQ(traffic[i + 1].data[0], traffic[i].data[0]) << "answer of the same kind";
    }
}

} // namespace
