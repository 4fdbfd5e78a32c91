// The simulated transmitter chip: word reads, memory status, measurement,
// command mode, page opening, re-addressing and its checksum.
#include "sim_bus.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace zorbit_test {
namespace {

using std::chrono::milliseconds;
using SimTransmitter = SimBusTest;

// Status bits as the tests combine them: command mode is normal plus 0x08, and the memory error
// and busy bits are ORed onto either.
constexpr std::uint8_t kStatusNormal = 0x40;
constexpr std::uint8_t kStatusCommand = 0x48;
constexpr std::uint8_t kStatusMemoryError = 0x04;
constexpr std::uint8_t kStatusBusy = 0x20;

TEST_F(SimTransmitter, DefaultTransmitterHoldsTheDocumentedIdentity) {
    struct Word {
        std::uint8_t address;
        std::uint16_t value;
    } const identity[] = {{0x00, 0x1C38}, {0x01, 0x04D2}, {0x02, 0x0028}, {0x12, 0x4A1D},
                          {0x13, 0x0000}, {0x14, 0x0000}, {0x15, 0x4120}, {0x16, 0x0000}};
    for (const Word &w : identity) {
        // readWord gives three bytes: the status, then the word with its high byte first.
        const Bytes answer = readWord(kMainAddress, w.address);
        ASSERT_EQ(answer.size(), 3U);
        EXPECT_EQ(answer[0], kStatusNormal) << int(w.address);
        EXPECT_EQ(answer[1] << 8 | answer[2], w.value) << int(w.address);
    }
    int calibration_words_set = 0;
    // Words 0x03 to 0x11 are 15 words; ten or more being non-zero counts as calibrated.
    for (std::uint8_t w = 0x03; w <= 0x11; ++w) calibration_words_set += word(kMainAddress, w) != 0;
    EXPECT_GE(calibration_words_set, 10) << "a calibrated transmitter";
}

TEST_F(SimTransmitter, WordReadsReturnTheCurrentPage) {
    const auto expected = page(0, 0);
    for (std::uint8_t w = 0; w < 24; ++w) EXPECT_EQ(word(kMainAddress, w), expected[w]) << int(w);
    // The page stores at 0x17 what iowsim_checksum computes over it.
    EXPECT_EQ(expected[0x17], sim.iowsim_checksum(expected.data()));
}

TEST_F(SimTransmitter, MemoryStatusGivesPageAndCorrection) {
    struct Case {
        const char *scenario;
        std::uint16_t status;
    } const cases[] = {{"[transmitter.t]\npage = 0\n", 0x0000},
                       {"[transmitter.t]\npage = 1\n", 0x2000},
                       {"[transmitter.t]\npage = 3\n", 0x6000},
                       {"[transmitter.t]\npage = 2\ndata_corrected = true\n", 0xC000}};
    // The status word is page × 0x2000 plus 0x8000 when corrected: page 2 corrected gives 0x4000 +
    // 0x8000 = 0xC000.
    for (const Case &c : cases) {
        ASSERT_TRUE(restart(c.scenario));
        const Bytes answer = readWord(kMainAddress, 0x20);
        ASSERT_EQ(answer.size(), 3U);
        EXPECT_EQ(answer[0], kStatusNormal);
        EXPECT_EQ(answer[1] << 8 | answer[2], c.status) << c.scenario;
    }
}

TEST_F(SimTransmitter, MeasurementIsBusyThenAnswersRawWords) {
    ASSERT_TRUE(sim.iowsim_set_signal(0, 1, 0x8000, 0x4000));
    // 0xAC starts a measurement, and 0x00 is the acknowledge.
    ASSERT_EQ(i2cWrite(kMainAddress, {0xAC}), 0x00);
    const Bytes busy = i2cRead(kMainAddress, 5);
    ASSERT_EQ(busy.size(), 6U);
    // Busy over normal reads 0x60.
    EXPECT_EQ(busy[1], kStatusNormal | kStatusBusy) << "right after the command";
    std::this_thread::sleep_for(milliseconds(10));  // the program's own wait
    // The count 5, the status, then pressure 0x8000 and temperature 0x4000 as set above, high byte
    // first.
    EXPECT_EQ(i2cRead(kMainAddress, 5), (Bytes{0x05, kStatusNormal, 0x80, 0x00, 0x40, 0x00}));
}

TEST_F(SimTransmitter, LiveSignalStaysPlausibleInsideTheRange) {
    for (int i = 0; i < 5; ++i) {
        i2cWrite(kMainAddress, {0xAC});
        std::this_thread::sleep_for(milliseconds(10));
        const Bytes answer = i2cRead(kMainAddress, 5);
        ASSERT_EQ(answer.size(), 6U);
        EXPECT_EQ(answer[1], kStatusNormal);
        const int pressure = answer[2] << 8 | answer[3];
        // Integer division by 16 drops the low four bits; raw 0x5F40 gives 1524 − 24 = 1500, times
        // 0.05 is 75, minus 50 is 25 °C.
        const double celsius = ((answer[4] << 8 | answer[5]) / 16 - 24) * 0.05 - 50;
        EXPECT_GT(pressure, 0x4000);
        EXPECT_LT(pressure, 0xC000);
        EXPECT_GT(celsius, 15.0);
        EXPECT_LT(celsius, 35.0);
    }
}

TEST_F(SimTransmitter, CommandModeOnlyShortlyAfterPowerUp) {
    ASSERT_TRUE(restart("[transmitter.t]\ncommand_window_ms = 60\n"));
    struct Case {
        int delay_ms;
        std::uint8_t status;
    } const cases[] = {{0, kStatusCommand}, {20, kStatusCommand}, {150, kStatusNormal}};
    for (const Case &c : cases) {
        // Each case starts from a fresh power-up and waits before sending 0xA9.
        powerCycle();
        std::this_thread::sleep_for(milliseconds(c.delay_ms));
        EXPECT_EQ(i2cWrite(kMainAddress, {0xA9}), 0x00);
        // 0 and 20 ms fall inside the 60 ms window; at 150 ms 0xA9 is acknowledged but the status
        // stays normal.
        EXPECT_EQ(status(kMainAddress), c.status) << c.delay_ms << " ms after power-up";
    }
    powerCycle();
    EXPECT_EQ(status(kMainAddress), kStatusNormal) << "a power cycle ends command mode";
}

TEST_F(SimTransmitter, WordWritesNeedCommandModeAndAnOpenedPage) {
    struct Case {
        const char *name;
        bool command_mode, open_page;
        int page_written;  // -1: nothing written
    } const cases[] = {{"normal mode", false, true, -1}, {"no page opened", true, false, -1}, {"both", true, true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(restart());
        const auto before = page(0, 0);
        powerCycle();
        if (c.command_mode) i2cWrite(kMainAddress, {0xA9});
        if (c.open_page) i2cWrite(kMainAddress, {0x5E});
        // 0x45 carries word 0x05, as written[0x05] confirms; the bus acknowledges even when the
        // chip drops the write.
        EXPECT_EQ(i2cWrite(kMainAddress, {0x45, 0x12, 0x34}), 0x00) << "acknowledged either way";
        // Page 0 never changes: an accepted write lands on the opened page.
        EXPECT_EQ(page(0, 0), before);
        if (c.page_written < 0) continue;
        EXPECT_EQ(transmitter(0).current_page, c.page_written);
        const auto written = page(0, c.page_written);
        EXPECT_EQ(written[0x05], 0x1234);
        // Page 0's word 0x00 is non-zero, so a 0 here shows the opened page copies nothing.
        EXPECT_EQ(written[0x00], 0) << "an opened page starts blank";
        EXPECT_EQ(word(kMainAddress, 0x05), 0x1234) << "reads follow the opened page";
    }
}

TEST_F(SimTransmitter, ChecksumWordCannotBeWritten) {
    ASSERT_TRUE(enterCommandMode(kMainAddress));
    // 0x57 would address word 0x17, the checksum, which stays 0 on the opened page 1.
    i2cWrite(kMainAddress, {0x5E});
    i2cWrite(kMainAddress, {0x57, 0xBE, 0xEF});
    EXPECT_EQ(page(0, 1)[0x17], 0);
}

TEST_F(SimTransmitter, PagesRunOutAfterThreeChanges) {
    for (int change = 1; change <= 3; ++change) {
        ASSERT_NO_FATAL_FAILURE(rewrite(kMainAddress, kMainAddress));
        powerCycle();
        // Each rewrite opens the next page, so after power-up the current page follows 1, 2, 3.
        EXPECT_EQ(transmitter(0).current_page, change);
        EXPECT_EQ(status(kMainAddress), kStatusNormal);
    }
    const auto last = page(0, 3);
    ASSERT_TRUE(enterCommandMode(kMainAddress));
    EXPECT_EQ(i2cWrite(kMainAddress, {0x5E}), 0x00);
    // A fourth open is refused, giving status 0x4C.
    EXPECT_EQ(status(kMainAddress), kStatusCommand | kStatusMemoryError) << "refused";
    i2cWrite(kMainAddress, {0x42, 0x00, 0x33});
    // The write that follows lands nowhere: the current page and page 3 are unchanged.
    EXPECT_EQ(transmitter(0).current_page, 3);
    EXPECT_EQ(page(0, 3), last);
}

TEST_F(SimTransmitter, NewAddressTakesEffectOnlyAfterAPowerCycle) {
    ASSERT_NO_FATAL_FAILURE(rewrite(kMainAddress, 0x00));
    EXPECT_EQ(page(0, 1)[0x02], 0x0000);
    EXPECT_EQ(scan(), std::vector<int>{kMainAddress}) << "still the address of power-up";
    // Still in command mode from the rewrite, until the power cycle.
    EXPECT_EQ(status(kMainAddress), kStatusCommand);
    powerCycle();
    EXPECT_EQ(scan(), std::vector<int>{0x00});
    EXPECT_EQ(status(0x00), kStatusNormal);
    // 0x2000 is page 1, leaving two of three changes.
    EXPECT_EQ(word(0x00, 0x20), 0x2000) << "two changes left";
    const auto old_page = page(0, 0), new_page = page(0, 1);
    for (int w = 0; w < 0x17; ++w) {
        // Every word except the address is carried over from page 0.
        if (w != 0x02) {
            EXPECT_EQ(new_page[w], old_page[w]) << w;
        }
    }
}

TEST_F(SimTransmitter, ChecksumDecidesTheMemoryErrorAtPowerUp) {
    ASSERT_TRUE(restart("[transmitter.t]\nchecksum = bad\n"));
    EXPECT_EQ(status(kMainAddress), kStatusNormal | kStatusMemoryError);

    // A rewrite without the final 0xAA leaves a wrong checksum; with it, the chip stores the right
    // one and the error clears.
    ASSERT_NO_FATAL_FAILURE(rewrite(kMainAddress, 0x33, false));
    powerCycle();
    EXPECT_EQ(status(0x33), kStatusNormal | kStatusMemoryError) << "written without 0xAA";

    ASSERT_NO_FATAL_FAILURE(rewrite(0x33, 0x34, true));
    powerCycle();
    EXPECT_EQ(status(0x34), kStatusNormal);
    const auto words = page(0, 2);
    EXPECT_EQ(words[0x17], sim.iowsim_checksum(words.data()));
}

TEST_F(SimTransmitter, ChecksumCoversEveryWordButItself) {
    std::array<std::uint16_t, 24> words = page(0, 0);
    const unsigned short original = sim.iowsim_checksum(words.data());
    for (int w = 0; w < 0x17; ++w) {
        auto changed = words;
        // Flipping bit 8 of any word from 0x00 to 0x16 changes the checksum.
        changed[w] ^= 0x0100;
        EXPECT_NE(sim.iowsim_checksum(changed.data()), original) << w;
    }
    // Inverting word 0x17 leaves the result unchanged, so the checksum skips itself.
    words[0x17] ^= 0xFFFF;
    EXPECT_EQ(sim.iowsim_checksum(words.data()), original);
}

// The 16-bit sum of words 0x00..0x16, wrapping: what a sum16 chip keeps.
std::uint16_t sum16(const std::array<std::uint16_t, 24> &words) {
    std::uint16_t sum = 0;
    // The cast keeps the sum to 16 bits: 0xFFFF + 0x0002 becomes 0x0001.
    for (int w = 0; w < 0x17; ++w) sum = static_cast<std::uint16_t>(sum + words[w]);
    return sum;
}

struct RuleCase {
    const char *rule;
    bool sum;  // the rule is the 16-bit sum, else the CRC-16
};

class ChecksumRule : public SimBusTest, public ::testing::WithParamInterface<RuleCase> {
protected:
    std::uint16_t byRule(const std::array<std::uint16_t, 24> &words) {
        // Picks the rule matching the chip's checksum_rule, so the expected checksum follows the
        // parameter.
        return GetParam().sum ? sum16(words) : sim.iowsim_checksum(words.data());
    }
};

const RuleCase RuleCases[] = {{"crc16", false}, {"sum16", true}};

TEST_P(ChecksumRule, TheChipKeepsAndJudgesItsPageByItsOwnRule) {
    ASSERT_TRUE(restart(std::string("[transmitter.t]\nchecksum_rule = ") + GetParam().rule + "\n"));
    const auto factory = page(0, 0);
    // If the two rules agreed on this page, the test could not tell which one the chip used.
    ASSERT_NE(sum16(factory), sim.iowsim_checksum(factory.data())) << "the rules must tell apart";
    EXPECT_EQ(factory[0x17], byRule(factory)) << "the scenario's page carries its rule's checksum";
    EXPECT_EQ(status(kMainAddress), kStatusNormal);
    unsigned short told = 0;
    // Computes for transmitter 0, page 0, by that transmitter's own rule.
    ASSERT_TRUE(sim.iowsim_checksum_at(0, 0, factory.data(), &told));
    EXPECT_EQ(told, byRule(factory));

    ASSERT_NO_FATAL_FAILURE(rewrite(kMainAddress, 0x33, true));
    const auto written = page(0, 1);
    EXPECT_EQ(written[0x17], byRule(written)) << "0xAA stores its rule's checksum";
    powerCycle();
    EXPECT_EQ(status(0x33), kStatusNormal);
}

INSTANTIATE_TEST_SUITE_P(Rules, ChecksumRule, ::testing::ValuesIn(RuleCases),
                         [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.rule); });

TEST_F(SimTransmitter, AChecksumOfTheOtherRuleIsAMemoryErrorAtPowerUp) {
    // The default transmitter's page, whichever checksum it is given below.
    const std::array<std::uint16_t, 24> words = {0x1C38, 0x04D2, 0x0028, 0x0000, 0x0001, 0x1F40, 0x5A3C, 0x0123,
                                                 0x0F0A, 0x0012, 0x0034, 0x0056, 0x0800, 0x4E20, 0x0007, 0x0190,
                                                 0x6C3A, 0x0025, 0x4A1D, 0x0000, 0x0000, 0x4120, 0x0000, 0x0000};
    const std::uint16_t crc = sim.iowsim_checksum(words.data()), sum = sum16(words);
    ASSERT_NE(crc, sum);
    struct Case {
        const char *rule;
        std::uint16_t checksum;
        bool memory_error;
    } const cases[] = {{"sum16", sum, false}, {"sum16", crc, true}, {"crc16", sum, true}, {"crc16", crc, false}};
    std::string page_words;
    for (int w = 0; w < 0x17; ++w) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " %04X", words[w]);
        page_words += hex;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " chip with checksum " + std::to_string(c.checksum));
        ASSERT_TRUE(restart(std::string("[transmitter.t]\nchecksum_rule = ") + c.rule + "\nwords =" + page_words +
                            "\nchecksum = " + std::to_string(c.checksum) + "\n"));
        EXPECT_EQ(status(kMainAddress), c.memory_error ? kStatusNormal | kStatusMemoryError : kStatusNormal);
        EXPECT_EQ(transmitter(0).memory_error, c.memory_error ? 1 : 0);
    }
    ASSERT_TRUE(restart("[transmitter.t]\nchecksum_rule = sum16\nchecksum = bad\n"));
    EXPECT_EQ(status(kMainAddress), kStatusNormal | kStatusMemoryError) << "bad by its own rule";
    unsigned short ignored = 0;
    // Index 1 asks for a second transmitter, which this scenario lacks.
    EXPECT_FALSE(sim.iowsim_checksum_at(0, 1, words.data(), &ignored)) << "no second transmitter";
}

TEST_F(SimTransmitter, SeveralTransmittersShareTheBus) {
    ASSERT_TRUE(restart("[transmitter.a]\naddress = 0x40\n"
                        "[transmitter.blank]\ncalibrated = false\naddress = 0x30\n"
                        "[transmitter.zero]\naddress = 0x00\npage = 3\n"));
    // Declared as 0x40, 0x30, 0x00, the scan lists them in ascending order.
    EXPECT_EQ(scan(), (std::vector<int>{0x00, 0x30, 0x40}));
    // An uncalibrated transmitter's page is blank except word 0x02, its address.
    for (std::uint8_t w = 0; w < 0x17; ++w) EXPECT_EQ(word(0x30, w), w == 0x02 ? 0x0030 : 0) << int(w);
    EXPECT_EQ(word(0x00, 0x20), 0x6000) << "no change left";
    EXPECT_EQ(word(0x40, 0x01), 0x04D2);
}

}  // namespace
}  // namespace zorbit_test
