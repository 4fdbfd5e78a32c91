// The maker's library closes descriptor 0 each time it closes the adapter, also when opening
// over one still open; files the program opened must not be the ones it closes, and no device
// file of the adapter may land on descriptor 0.
#include "handler_fixture.h"
#include "transmitter/iowkit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>

using Descriptors = HandlerOnSim;

namespace {

// Descriptor 0 is open on /dev/null.
bool zero_is_null()
{
    struct stat zero {};
    struct stat null {};
    return ::fstat(0, &zero) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(zero.st_mode) &&
           zero.st_rdev == null.st_rdev;
}

struct CloseCase {
    const char *name;
    std::function<void(T_Orvel_Handler &h, zorbit_test::SimControl &sim)> closes;
};

std::ostream &operator<<(std::ostream &os, const CloseCase &c)
{
    return os << c.name;
}

// Each ends the adapter's connection and opens it again.
const CloseCase CloseCases[] = {
    {"ReopenAfterATimeOut",
     [](T_Orvel_Handler &h, zorbit_test::SimControl &sim) {
         sim.iowsim_set_fault(0, IOWSIM_FAULT_DROP_ANSWERS, 1);
         for (int i = 0; i < T_Orvel_Handler::SilentRequestsLimit; ++i)
             h.answers_at(0x28);
         EXPECT_TRUE(h.Get_adapter_lost());
         sim.iowsim_set_fault(0, IOWSIM_FAULT_DROP_ANSWERS, 0);
         EXPECT_TRUE(h.detect_dongle());
     }},
    {"ReopenOverAnOpenAdapter", [](T_Orvel_Handler &h, zorbit_test::SimControl &) { EXPECT_TRUE(h.detect_dongle()); }},
    {"UnloadAndOpen",
     [](T_Orvel_Handler &h, zorbit_test::SimControl &) {
         h.unload();
         EXPECT_TRUE(h.detect_dongle());
     }},
    {"ListedWhileClosed",
     [](T_Orvel_Handler &h, zorbit_test::SimControl &) {
         h.unload();
         EXPECT_EQ(h.list_adapters().size(), 1);
         EXPECT_TRUE(h.detect_dongle());
     }},
};

class ClosingTheAdapter : public HandlerOnSim, public ::testing::WithParamInterface<CloseCase>
{
};

} // namespace

// The library closes descriptor 0 on every close; the kernel lets each interface's device file be
// open once. A device file that once lands on 0 stays open through whatever the program does with
// descriptor 0, and every later open finds the adapter busy.
TEST_P(ClosingTheAdapter, KeepsDescriptorZeroOnNullAndTheAdapterOpensEveryTime)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_TRUE(zero_is_null());
    for (int round = 0; round < 5; ++round) {
        GetParam().closes(*handler, sim);
        EXPECT_TRUE(zero_is_null()) << "round " << round;
        EXPECT_EQ(handler->Get_Product_ID(), T_Orvel_Handler::ProductIdIow56) << "round " << round;
        ASSERT_TRUE(handler->enable_IIC()) << "round " << round;
        // A scan, as after every opening: it finds the transmitter.
        EXPECT_TRUE(handler->get_slave_address()) << "round " << round;
        EXPECT_EQ(handler->Get_Device().Get_slave_addr(), 0x28);
        EXPECT_FALSE(handler->Get_adapter_lost());
    }
    EXPECT_EQ(adapter().open, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingTheAdapter, ::testing::ValuesIn(CloseCases),
                         [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

TEST_F(Descriptors, StandardInputIsMovedAsideAndStaysReadable)
{
    const std::string path = sim.tempDir() + "/stdin.txt";
    {
        std::ofstream(path) << "yes\n";
    }
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GT(file, 0);
    ASSERT_EQ(::dup2(file, 0), 0);
    ::close(file);
    handler.reset();
    handler = std::make_unique<T_Orvel_Handler>(nullptr);
    EXPECT_TRUE(zero_is_null());
    ASSERT_TRUE(handler->detect_dongle());
    EXPECT_EQ(handler->Get_Product_ID(), T_Orvel_Handler::ProductIdIow56);
    handler->unload(); // the library's close of descriptor 0
    char read[8] = {};
    ASSERT_GT(standard_input(), 2);
    EXPECT_EQ(::read(standard_input(), read, sizeof read), 4);
    EXPECT_EQ(std::string(read), "yes\n");
}

TEST_F(Descriptors, FileOpenedBetweenReconnectsReceivesEveryLine)
{
    ASSERT_TRUE(handler->detect_dongle());
    handler->unload(); // the library's first close of descriptor 0
    const std::string path = sim.tempDir() + "/lines.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_NE(fd, 0) << "descriptor 0 was open again";
    int written = 0;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(handler->detect_dongle());
        for (const char *when : {"open", "closed"}) {
            const std::string line = std::to_string(i) + " " + when + "\n";
            written += ::write(fd, line.data(), line.size()) == ssize_t(line.size());
            if (std::string(when) == "open")
                handler->unload();
        }
    }
    EXPECT_EQ(::close(fd), 0);
    EXPECT_EQ(written, 100);
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_EQ(lines, 100);
}

TEST_F(Descriptors, ClosedDescriptorZeroIsReopenedAtConstruction)
{
    const int saved = ::dup(0);
    ASSERT_GE(saved, 0);
    ::close(0);
    handler.reset();
    handler = std::make_unique<T_Orvel_Handler>(nullptr);
    EXPECT_TRUE(zero_is_null());
    ::dup2(saved, 0);
    ::close(saved);
}
