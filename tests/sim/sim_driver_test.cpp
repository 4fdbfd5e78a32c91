// What the maker's library and the kernel driver do beyond single requests: unread answers kept
// across closing and opening, late answers, the read timeout before one is set, no cancelling,
// descriptor 0 closed with the adapter, and each interface's device file open once at a time.
#include "sim_bus.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>

namespace zorbit_test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using SimDriver = SimBusTest;

// No transmitter answers at this address: its requests come back with 0x80 in byte 1, as the tests
// below expect.
constexpr std::uint8_t kNobody = 0x29;

// Writes a read request without reading its answer.
void sendRead(SimBusTest &t, std::uint8_t address, std::uint8_t count) {
    // Report for interface 1: the 7-bit address is shifted left with the read bit set, so 0x29
    // goes out as 0x53; the whole 64-byte report must be accepted.
    ASSERT_EQ(t.writeReport(1, {0x03, count, static_cast<std::uint8_t>(address * 2 + 1)}), 64UL);
}

// Returns at once; an empty result means no answer is queued.
Bytes readNow(SimBusTest &t) {
    char report[64] = {};
    const unsigned long length = t.sim.IowKitReadNonBlocking(t.handle, 1, report, 64);
    return Bytes(report, report + length);
}

bool descriptorZeroOpen() {
    // F_GETFD returns -1 when descriptor 0 is not open.
    return fcntl(0, F_GETFD) != -1;
}

// Descriptor 0 holds one of the adapter's device files, not /dev/null.
bool descriptorZeroIsDeviceFile() {
    struct stat st {};
    // The simulated device files are regular files, so S_ISREG tells them apart from whatever
    // reopenDescriptorZero placed there.
    return fstat(0, &st) == 0 && S_ISREG(st.st_mode);
}

TEST_F(SimDriver, UnreadAnswersSurviveClosingAndOpeningAgain) {
    sendRead(*this, kMainAddress, 2);
    sim.IowKitCloseDevice(handle);
    handle = sim.IowKitOpenDevice();
    ASSERT_NE(handle, nullptr);
    sendRead(*this, kNobody, 2);
    ASSERT_NE(sim.IowKitOpenDevice(), nullptr) << "opening an open adapter closes it first";
    // Both requests' answers outlast the close and the reopenings, and the older one comes out
    // first.
    const Bytes first = readNow(*this);
    ASSERT_EQ(first.size(), 64U);
    EXPECT_EQ((Bytes{first[0], first[1]}), (Bytes{0x03, 0x02})) << "the answer from before the close";
    const Bytes second = readNow(*this);
    ASSERT_EQ(second.size(), 64U);
    EXPECT_EQ(second[1], 0x80);
    // Two requests gave two answers, then the queue is empty.
    EXPECT_TRUE(readNow(*this).empty());
}

TEST_F(SimDriver, KernelKeepsSixteenAnswersAndDropsTheOldest) {
    // Twenty requests, each answer carrying its byte count 1 to 20 in byte 1.
    for (std::uint8_t count = 1; count <= 20; ++count) sendRead(*this, kMainAddress, count);
    Bytes flags;
    for (Bytes answer = readNow(*this); !answer.empty(); answer = readNow(*this)) flags.push_back(answer[1]);
    Bytes expected;
    // Only the newest 16 remain: 20 − 16 = 4 are dropped, so the answers start at count 5.
    for (std::uint8_t count = 5; count <= 20; ++count) expected.push_back(count);
    EXPECT_EQ(flags, expected);
}

TEST_F(SimDriver, ReadWaitsForEverUntilATimeoutIsSet) {
    sim.IowKitCloseDevice(handle);
    handle = sim.IowKitOpenDevice();
    ASSERT_NE(handle, nullptr);
    iowsim_adapter_info info{};
    sim.iowsim_get_adapter(&info);
    EXPECT_EQ(info.read_timeout_ms, IOWSIM_TIMEOUT_INFINITE);
    // The blocking read runs on another thread, so the test can see that it is still pending.
    auto reader = std::async(std::launch::async, [this] { return readReport(1).size(); });
    EXPECT_EQ(reader.wait_for(milliseconds(1300)), std::future_status::timeout)
        << "still waiting after more than any timeout the program sets";
    // Closing the adapter ends the waiting read, which then returns no bytes.
    sim.IowKitCloseDevice(handle);
    EXPECT_EQ(reader.get(), 0U);
    handle = sim.IowKitOpenDevice();
    sim.IowKitSetTimeout(handle, 120);
    sim.iowsim_get_adapter(&info);
    EXPECT_EQ(info.read_timeout_ms, 120UL);
}

TEST_F(SimDriver, LateAnswerComesAfterItsDelayAndLaterAnswersQueueBehindIt) {
    struct Case {
        const char *name;
        const char *scenario;  // empty: the control call
    } const cases[] = {{"control call", ""}, {"scenario", "[adapter]\nlate_answer = 2 250\n[transmitter.t]\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(restart(c.scenario));
        // The control call delays request number 2 by 250 ms, as late_answer = 2 250 does in the
        // scenario case.
        if (std::string(c.scenario).empty()) sim.iowsim_delay_answer(2, 250);
        // 60 ms is far below the 250 ms delay, so the second request's read times out.
        sim.IowKitSetTimeout(handle, 60);
        EXPECT_EQ(i2cRead(kMainAddress, 2).at(0), 0x02) << "the first answer is in time";
        const auto asked = Clock::now();
        EXPECT_TRUE(i2cRead(kMainAddress, 3).empty()) << "the second misses its read";
        sendRead(*this, kNobody, 2);
        sim.IowKitSetTimeout(handle, 1000);
        // With 1000 ms the late answer arrives, byte 1 being 3, the count of the missed request,
        // before the kNobody answer.
        const Bytes late = readReport(1);
        ASSERT_EQ(late.size(), 64U);
        EXPECT_EQ(late[1], 0x03) << "the late answer comes before the answer to the next request";
        EXPECT_GE(Clock::now() - asked, milliseconds(240));
        EXPECT_EQ(readReport(1).at(1), 0x80);
        // After the one late answer, requests are answered in time again.
        EXPECT_EQ(i2cRead(kMainAddress, 2).at(0), 0x02) << "one answer only is late";
    }
}

TEST_F(SimDriver, CloseDescriptorZeroAsTheLibraryDoes) {
    struct Case {
        const char *name;
        bool closes;
        const char *scenario;
        int control;  // -1: leave the setting alone
    } const cases[] = {
        {"default", true, "", -1},
        {"switched off by control call", false, "", 0},
        {"switched off by scenario", false, "[adapter]\nclose_descriptor_zero = false\n[transmitter.t]\n", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(restart(c.scenario));
        if (c.control >= 0) sim.iowsim_set_close_descriptor_zero(c.control);
        // Descriptor 0 is put back before each close, so the check reflects only this close.
        reopenDescriptorZero();
        sim.IowKitCloseDevice(handle);
        EXPECT_EQ(descriptorZeroOpen(), !c.closes) << "closing";
        reopenDescriptorZero();
        handle = sim.IowKitOpenDevice();
        EXPECT_TRUE(descriptorZeroOpen()) << "opening a closed adapter closes nothing";
        handle = sim.IowKitOpenDevice();
        // open takes the lowest free descriptor, so when closing freed 0 the reopened device file
        // lands there.
        EXPECT_EQ(descriptorZeroIsDeviceFile(), c.closes)
            << "opening an open adapter closes it first, and its device file takes the free descriptor 0";
        sim.IowKitCloseDevice(handle);
        reopenDescriptorZero();
        // Each case leaves an open adapter behind for the next restart.
        handle = sim.IowKitOpenDevice();
    }
}

TEST_F(SimDriver, EachInterfaceOpensOnceUntilEveryCopyOfItIsClosed) {
    char report[8] = {};
    sim.IowKitCloseDevice(handle);
    // Frees descriptor 0 so that the first interface's device file takes it.
    if (descriptorZeroOpen()) ::close(0);
    handle = sim.IowKitOpenDevice();
    ASSERT_TRUE(descriptorZeroIsDeviceFile()) << "the first interface on the lowest free descriptor";
    // A second descriptor for the same open file keeps the interface held after the library closes
    // its own.
    const int copy = ::dup(0);
    ASSERT_GE(copy, 0);
    sim.IowKitCloseDevice(handle);  // closes the interfaces by number, 0 among them
    reopenDescriptorZero();

    handle = sim.IowKitOpenDevice();
    ASSERT_NE(handle, nullptr);
    // While the first interface is held, the product id reads 0, the serial comes back zeroed, and
    // writes to interface 0 send nothing.
    EXPECT_EQ(sim.IowKitGetProductId(handle), 0UL) << "the first interface is busy";
    // Starting at 0xAAAA shows that the failed call overwrites the buffer with 0.
    unsigned short serial[IOWKIT_SERIAL_NUMBER_UNITS] = {0xAAAA};
    EXPECT_FALSE(sim.IowKitGetSerialNumber(handle, serial));
    EXPECT_EQ(serial[0], 0);
    EXPECT_EQ(sim.IowKitWrite(handle, 0, report, 8), 0UL);
    EXPECT_EQ(sim.IowKitWrite(handle, 1, std::array<char, 64>{0x01, 0x01}.data(), 64), 64UL)
        << "the second interface opened";

    ::close(copy);
    sim.IowKitCloseDevice(handle);
    reopenDescriptorZero();
    handle = sim.IowKitOpenDevice();
    // Closing the copy frees the first interface, so the product id and 8-byte writes return.
    EXPECT_EQ(sim.IowKitGetProductId(handle), 0x1503UL) << "free again once the last copy is closed";
    EXPECT_EQ(sim.IowKitWrite(handle, 0, report, 8), 8UL);
}

// Another program holding the adapter's second interface: the library does not count the adapter.
TEST_F(SimDriver, AnAdapterWhoseSecondInterfaceIsHeldElsewhereIsNotOpened) {
    sim.IowKitCloseDevice(handle);
    reopenDescriptorZero();
    const std::string second = sim.statePath() + ".devices/0000C0DE.1";
    const int held = ::open(second.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0) << second;
    // LOCK_NB makes flock fail at once instead of waiting if the file is already locked, so the
    // assertion proves the lock is held.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(sim.IowKitOpenDevice(), nullptr);
    // An adapter with a held interface is neither opened nor counted.
    EXPECT_EQ(sim.IowKitGetNumDevs(), 0UL);
    reopenDescriptorZero();
    ::close(held);
    handle = sim.IowKitOpenDevice();
    EXPECT_NE(handle, nullptr) << "free once the other program let go";
    EXPECT_EQ(sim.IowKitGetProductId(handle), 0x1503UL);
}

}  // namespace
}  // namespace zorbit_test
