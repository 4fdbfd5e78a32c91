// Scenario files: the example shipped with the simulator, the encoded words,
// and the messages for files that cannot be used.
#include "sim_bus.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace zorbit_test {
namespace {

using SimScenario = SimBusTest;

TEST_F(SimScenario, ExampleScenarioBuildsItsBus) {
    std::string error;
    ASSERT_TRUE(sim.start(IOWSIM_DEMO_SCENARIO, &error)) << error;
    open();
    // Five transmitters exist, but scan lists only four addresses because one of them starts
    // removed.
    ASSERT_EQ(sim.iowsim_transmitter_count(), 5);
    EXPECT_EQ(scan(), (std::vector<int>{0x00, 0x28, 0x30, 0x40})) << "the flaky one is not inserted yet";
    // Word 0x20 carries the page as page × 0x2000: 0x4000 is page 2, with one of three changes
    // left, and 0x6000 is page 3, with none left.
    EXPECT_EQ(word(0x40, 0x20), 0x4000) << "gauge: one change left";
    EXPECT_EQ(word(0x00, 0x20), 0x6000) << "zero: none left";
    // Clearing the removed fault on transmitter 4 puts it on the bus at 0x51.
    ASSERT_TRUE(sim.iowsim_set_fault(4, IOWSIM_FAULT_REMOVED, 0));
    EXPECT_EQ(i2cWrite(0x51, {0xAC}), 0x80) << "flaky: measurement refused";
    // 0x8000 is the data-corrected bit over page 0.
    EXPECT_EQ(word(0x51, 0x20), 0x8000) << "flaky: data corrected";

    i2cWrite(0x40, {0xAC});
    // The 10 ms wait lets the measurement finish before the read.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(i2cRead(0x40, 5), (Bytes{0x05, 0x40, 0x60, 0x00, 0x48, 0x00})) << "gauge: fixed measurement";
}

TEST_F(SimScenario, IdentityKeysAreEncodedIntoTheWords) {
    ASSERT_TRUE(restart("[transmitter.t]\naddress = 0x28\nrange = -1 10\nmode = PAA\ndate = 31.12.2041\n"
                        "product = F65535E63P1023\n"));
    EXPECT_EQ(word(kMainAddress, 0x00), 0xFFFF);
    EXPECT_EQ(word(kMainAddress, 0x01), 0xFFFF);
    // Day 31 and month 12 of the date sit at bits 11 and 7 of word 0x12; the lower fields come
    // from the year and the mode.
    EXPECT_EQ(word(kMainAddress, 0x12), 31 << 11 | 12 << 7 | 31 << 2 | 2);
    // The range ends match IEEE-754 singles split across words: -1.0 is 0xBF800000, giving 0xBF80
    // then 0x0000, and 10.0 is 0x41200000, giving 0x4120.
    EXPECT_EQ(word(kMainAddress, 0x13), 0xBF80);
    EXPECT_EQ(word(kMainAddress, 0x14), 0x0000);
    EXPECT_EQ(word(kMainAddress, 0x15), 0x4120);
}

TEST_F(SimScenario, WordsGiveTheWholePage) {
    std::string words;
    // Builds 23 words for 0x00 to 0x16: word 2 is 0x15, the address, and each other word is 0x1000
    // plus its index, so word 0x16 is 0x1016.
    for (int w = 0; w < 0x17; ++w) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " %04X", w == 2 ? 0x15 : 0x1000 + w);
        words += hex;
    }
    ASSERT_TRUE(restart("[transmitter.t]\nwords =" + words + "\nchecksum = 0x1234\npage = 1\n"));
    // The transmitter answers at the address held in word 2.
    EXPECT_EQ(scan(), std::vector<int>{0x15});
    EXPECT_EQ(word(0x15, 0x16), 0x1016);
    EXPECT_EQ(word(0x15, 0x17), 0x1234);
    // 0x44 is the normal status 0x40 plus the memory error bit 0x04.
    EXPECT_EQ(status(0x15), 0x44) << "a checksum that does not match";
    EXPECT_EQ(page(0, 0)[0x16], 0x1016) << "earlier pages hold the same image";
}

TEST_F(SimScenario, UnusableFilesAreRefusedWithTheLine) {
    struct Case {
        const char *text, *message;
    } const cases[] = {
        {"[adapter]\nlatency = 3\n", ":2: latency is not a key"},
        {"[transmitter.a]\naddress = 0x80\n", ":2: address expects a number from 0 to 127"},
        {"[transmitter.a]\nmode = XX\n", ":2: mode expects PR, PA or PAA"},
        {"[transmitter.a]\ndate = 1.1.2009\n", ":2: date expects"},
        {"[transmitter.a]\nproduct = F1E2\n", ":2: product expects"},
        {"[transmitter.a]\nwords = 1 2 3\n", ":2: words expects 23 words"},
        {"[transmitter.a]\nchecksum_rule = sum8\n", ":2: checksum_rule expects crc16 or sum16"},
        {"[transmitter.a]\n[transmitter.a]\n", ":2: transmitter named twice"},
        {"[bus]\n", ":1: unknown section [bus]"},
        {"address = 1\n", ":1: key outside a section"},
        {"[adapter]\nsupply_pin = 7.0\n", ":2: supply_pin expects port.bit"},
        {"[adapter]\nplugged = maybe\n", ":2: plugged expects true or false"},
        {"[adapter]\nlate_answer = 0 100\n", ":2: late_answer expects none or <request number>"},
        {"[adapter]\nlate_answer = 3\n", ":2: late_answer expects none or <request number>"},
        {"[adapter]\nclose_descriptor_zero = 2\n", ":2: close_descriptor_zero expects true or false"},
        {"[adapter]\nserial = a.b\n", ":2: serial expects 1 to 8 letters, digits"},
        {"[adapter]\nserial = 0000000AA\n", ":2: serial expects 1 to 8"},
        {"[adapter.b]\n", ":1: serial 0000C0DE is another adapter's already"},
        {"[adapter]\nserial = A1\n[adapter.b]\nserial = B1\n[adapter.c]\nserial = A1\n",
         ":5: serial A1 is another adapter's already"},
        {"[adapter.b]\nserial = B\n[transmitter.a]\n[transmitter.a]\n", ":4: transmitter named twice"},
        {"[adapter.b]\nproduct_id = 0x10000\n", ":2: product_id expects a number"},
    };
    // Each text is written to a file and loaded; the load must fail, name the fault and begin with
    // the file path.
    for (const Case &c : cases) {
        const std::string path = sim.writeFile("bad.ini", c.text);
        char error[256] = {};
        EXPECT_FALSE(sim.iowsim_load_scenario(path.c_str(), nullptr, error, sizeof error)) << c.text;
        EXPECT_NE(std::string(error).find(c.message), std::string::npos) << error;
        // rfind(path, 0) returns 0 only when the message starts with the path.
        EXPECT_EQ(std::string(error).rfind(path, 0), 0U) << "names the file: " << error;
    }
    // Failed loads leave the running simulation in place.
    EXPECT_EQ(sim.IowKitGetProductId(handle), 0x1503UL) << "the running simulation is kept";
    char error[256] = {};
    EXPECT_FALSE(sim.iowsim_load_scenario("/nonexistent.ini", nullptr, error, sizeof error));
    EXPECT_NE(std::string(error).find("cannot be opened"), std::string::npos);
}

}  // namespace
}  // namespace zorbit_test
