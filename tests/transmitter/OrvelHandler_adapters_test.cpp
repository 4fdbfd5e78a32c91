// Two IO-Warriors attached: the handler keeps the one with the chosen serial (the first when none
// is chosen), talks only to it, closes what the library opened, lists them all, and shows its
// traffic to a sink.
#include "handler_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first adapter, 0000C0DE, has one transmitter at 0x28; the second, 0000BEEF, has one at 0x28
// and one at 0x40, so the addresses a scan finds tell which adapter's bus was scanned.
constexpr const char *TwoAdapters =
    "[adapter]\nserial = 0000C0DE\n[transmitter.main]\naddress = 0x28\n"
    "[adapter.second]\nserial = 0000BEEF\n[transmitter.main]\naddress = 0x28\n[transmitter.gauge]\naddress = 0x40\n";

class Adapters : public HandlerOnSim
{
protected:
    std::string scenario() override { return scenarioFile(TwoAdapters); }

    // Records a failure without stopping the test when the simulator has no adapter at index; the
    // info is then all zeros.
    iowsim_adapter_info adapterAt(int index)
    {
        iowsim_adapter_info info{};
        EXPECT_TRUE(sim.iowsim_get_adapter_at(index, &info));
        return info;
    }
    // The addresses the handler found on the bus in its last scan, as integers.
    std::vector<int> found() const
    {
        std::vector<int> out;
        for (const T_SlaveAddr &a : handler->Get_slave_addr_list())
            out.push_back(a.Get_int_Addr());
        return out;
    }
};

TEST_F(Adapters, TheChosenSerialSelectsTheAdapterWhoseBusIsScanned)
{
    // An empty choice selects the first adapter; each case gives the serial expected, the adapter
    // index and the bus addresses.
    struct Case {
        const char *chosen;
        const char *serial;
        int adapter;
        std::vector<int> bus;
    } const cases[] = {{"", "0000C0DE", 0, {0x28}}, {"0000BEEF", "0000BEEF", 1, {0x28, 0x40}},
                       {"0000C0DE", "0000C0DE", 0, {0x28}}};
    // Both adapters are listed with the same product id, whichever one is chosen.
    const QList<T_Orvel_Handler::AdapterInfo> both = {{QStringLiteral("0000C0DE"), 0x1503},
                                                      {QStringLiteral("0000BEEF"), 0x1503}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        handler->Set_chosen_serial(QString::fromLatin1(c.chosen));
        forget();
        ASSERT_NO_FATAL_FAILURE(connect_traffic_kept());
        EXPECT_EQ(handler->Get_serial_no(), QString::fromLatin1(c.serial));
        EXPECT_EQ(handler->Get_numDevs(), 2u);
        EXPECT_EQ(handler->Get_adapters(), both);
        EXPECT_FALSE(handler->Get_chosen_missing());
        EXPECT_EQ(found(), c.bus);
        const std::vector<iowsim_report> traffic = sim.takeTraffic();
        ASSERT_FALSE(traffic.empty());
        for (const iowsim_report &r : traffic)
            ASSERT_EQ(r.adapter, c.adapter) << "every report goes through the chosen adapter";
        EXPECT_EQ(adapterAt(c.adapter).i2c_enabled, 1);
        EXPECT_EQ(adapterAt(1 - c.adapter).i2c_enabled, 0) << "the other adapter is left alone";
        handler->unload();
        for (int a : {0, 1})
            EXPECT_EQ(adapterAt(a).open, 0) << "closing closes what the library opened: " << a;
        // Restarting the simulation resets both adapters between cases, so the next case starts
        // with I2C off on each.
        ASSERT_TRUE(sim.start(scenario())) << "both adapters' functions off again";
    }
}

TEST_F(Adapters, AnUnknownSerialFailsSaysSoAndClosesWhatWasOpened)
{
    handler->Set_chosen_serial(QStringLiteral("0000FFFF"));
    // Detection fails and leaves no adapter open, and the single error line lists the serials
    // found, in the order the library gives them.
    EXPECT_FALSE(handler->detect_dongle());
    EXPECT_TRUE(handler->Get_chosen_missing());
    EXPECT_FALSE(handler->Get_adapter_open());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (LogLine{catConverter, lError,
                                 QStringLiteral("No IO-Warrior adapter with serial number 0000FFFF : found 0000C0DE, 0000BEEF")}));
    for (int a : {0, 1})
        EXPECT_EQ(adapterAt(a).open, 0) << a;
    // With nothing open, enabling I2C fails and nothing is written to either adapter.
    EXPECT_FALSE(handler->enable_IIC());
    EXPECT_TRUE(written().empty());

    // Choosing a listed serial afterwards lets detection succeed without restarting the simulator.
    handler->Set_chosen_serial(QStringLiteral("0000BEEF"));
    EXPECT_TRUE(handler->detect_dongle()) << "once it is attached after all";
    EXPECT_FALSE(handler->Get_chosen_missing());
}

TEST_F(Adapters, ReopeningTheChosenAdapterKeepsDescriptorZeroAndTheBus)
{
    handler->Set_chosen_serial(QStringLiteral("0000BEEF"));
    ASSERT_NO_FATAL_FAILURE(connect());
    // The device number of /dev/null, to compare descriptor 0 with after each reopening.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    // Several rounds, so that a descriptor leaked or a device file left on descriptor 0 in one
    // round shows up in the next.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(handler->detect_dongle()) << "opening over the open adapters closes them first";
        ASSERT_TRUE(handler->enable_IIC()) << "the chosen adapter's device files were free to open";
        EXPECT_TRUE(handler->get_slave_address());
        EXPECT_EQ(found(), (std::vector<int>{0x28, 0x40}));
        handler->unload();
        EXPECT_EQ(adapterAt(0).open + adapterAt(1).open, 0);
        ASSERT_TRUE(handler->detect_dongle());
        struct stat zero {};
        EXPECT_EQ(::fstat(0, &zero), 0);
        EXPECT_EQ(zero.st_rdev, null.st_rdev) << "descriptor 0 holds /dev/null, no device file";
    }
}

TEST_F(Adapters, ListingNamesEveryAdapterAndLeavesTheOpenStateAsItWas)
{
    // Changes only the first adapter's product id, as the expected list shows.
    sim.iowsim_set_product_id(0x1500);
    const QList<T_Orvel_Handler::AdapterInfo> both = {{QStringLiteral("0000C0DE"), 0x1500},
                                                      {QStringLiteral("0000BEEF"), 0x1503}};
    EXPECT_EQ(handler->list_adapters(), both);
    EXPECT_EQ(adapterAt(0).open + adapterAt(1).open, 0) << "opened for the look only";

    handler->Set_chosen_serial(QStringLiteral("0000BEEF"));
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(handler->list_adapters(), both);
    EXPECT_EQ(adapterAt(1).open, 1) << "the adapter in use stays open";
    EXPECT_TRUE(handler->get_slave_address());
    EXPECT_EQ(found(), (std::vector<int>{0x28, 0x40}));
    handler->unload();

    for (int a : {0, 1})
        ASSERT_TRUE(sim.iowsim_set_fault_at(a, -1, IOWSIM_FAULT_UNPLUGGED, 1));
    EXPECT_TRUE(handler->list_adapters().isEmpty());
}

TEST_F(Adapters, TheTrafficSinkSeesEveryReportAsTheAdapterDid)
{
    struct Seen {
        bool written;
        unsigned long pipe;
        Bytes bytes;
    };
    std::vector<Seen> seen;
    // seen is captured by reference, so the sink is cleared below before the test returns; the
    // flag is true for reports written to the adapter.
    handler->set_traffic_sink([&](bool w, unsigned long pipe, const uint8_t *report, size_t length) {
        seen.push_back({w, pipe, Bytes(report, report + length)});
    });
    handler->Set_chosen_serial(QStringLiteral("0000BEEF"));
    ASSERT_NO_FATAL_FAILURE(connect_traffic_kept());
    handler->get_device_memory();
    const std::vector<iowsim_report> traffic = sim.takeTraffic();
    ASSERT_EQ(seen.size(), traffic.size());
    for (size_t i = 0; i < traffic.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared report by report with the simulator's own record, so order, direction, pipe and
        // bytes must all agree.
        EXPECT_EQ(seen[i].written, traffic[i].direction == IOWSIM_TO_ADAPTER);
        EXPECT_EQ(seen[i].pipe, traffic[i].pipe);
        EXPECT_EQ(seen[i].bytes, Bytes(traffic[i].data, traffic[i].data + traffic[i].length));
    }
    // A null sink turns reporting off: later traffic no longer reaches seen.
    handler->set_traffic_sink(nullptr);
    seen.clear();
    handler->get_slave_address();
    EXPECT_TRUE(seen.empty());
}

} // namespace
