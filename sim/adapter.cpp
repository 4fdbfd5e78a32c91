/*
 * Simulates the adapter's side of the report exchange. The constructor and plug set the pins and
 * the transmitters' supply. take sends each written report either to the IO pins (pipe 0) or to
 * the special-mode handlers (pipe 1). The I2C handlers turn transmitter replies into answers that
 * answer queues in order. takeAnswer and nextAnswer let a reader poll or wait on that queue, since
 * an answer becomes readable only at its ready time.
 */
#include "adapter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace iowsim {
namespace {

constexpr std::uint8_t kReportI2cMode = 0x01;
constexpr std::uint8_t kReportI2cWrite = 0x02;
constexpr std::uint8_t kReportI2cRead = 0x03;
constexpr std::uint8_t kReportSpiMode = 0x08;

constexpr std::uint8_t kFlagError = 0x80;
constexpr std::uint8_t kFlagArbitrationLost = 0x40;
// i2cRead also sizes its data buffer by this limit, and answer copies data from byte 2 on, so 2 +
// 62 bytes stay inside the 64-byte report.
constexpr std::size_t kMaxI2cBytes = 62;  // what fits into one 64-byte report

}  // namespace

// plug applies the stored plugged flag, so pins, supply and modes start as a fresh plug-in leaves
// them.
Adapter::Adapter(AdapterSetup setup, std::vector<Transmitter> bus, TimePoint now)
    : setup_(std::move(setup)), bus_(std::move(bus)) {
    plug(setup_.plugged, now);
}

// Any other pipe gets 0, which makes every caller reject the transfer.
std::size_t Adapter::reportSize(unsigned long pipe) {
    if (pipe == 0) return 8;
    if (pipe == 1) return 64;
    return 0;
}

bool Adapter::open(const std::string &folder) {
    if (!plugged_) return false;
    // Timeouts reset on each open while answers_ is left alone, so unread answers survive a close
    // and reopen.
    read_timeout_ms_ = write_timeout_ms_ = kInfiniteTimeout;
    files_.open(folder, setup_.serial);
    // The library counts an adapter once it has opened its second interface; without the first it
    // reads the identity (product id, serial number) as zeros.
    if (!files_.interfaceOpen(1)) {
        // Closing on failure releases interface 0 if it was taken, so a refused open keeps no file
        // locked.
        files_.close();
        return false;
    }
    open_ = true;
    return true;
}

void Adapter::close() {
    files_.close();
    open_ = false;
    ++closings_;
}

// Every plug, even one that changes nothing, closes the adapter, bumps closings_ and drops queued
// answers and both modes.
void Adapter::plug(bool plugged, TimePoint now) {
    plugged_ = plugged;
    setup_.plugged = plugged;
    close();
    answers_.clear();
    i2c_enabled_ = spi_enabled_ = false;
    // Port pins come up high after a reset, so a plugged-in adapter powers the bus at once.
    std::fill(std::begin(pins_), std::end(pins_), plugged ? 0xFF : 0x00);
    updateSupply(now);
}

void Adapter::setPresent(std::size_t transmitter, bool present, TimePoint now) {
    bus_.at(transmitter).setPresent(present, now);
}

void Adapter::updateSupply(TimePoint now) {
    // With supply_port 5 and supply_bit 3, pins_[5] = 0xF7 clears bit 3 and switches every
    // transmitter off; unplugged always means off.
    const bool on = plugged_ && ((pins_[setup_.supply_port] >> setup_.supply_bit) & 1) != 0;
    for (Transmitter &transmitter : bus_) transmitter.setSupply(on, now);
}

void Adapter::take(unsigned long pipe, const std::uint8_t *report, TimePoint now) {
    if (pipe == 0) {
        // A pin report carries the report id in byte 0 and the seven port bytes after it; it gets
        // no answer, but the supply is checked again at once.
        std::memcpy(pins_, report + 1, sizeof pins_);
        updateSupply(now);
        return;
    }
    // I2C transfers sent before a mode report enables I2C are dropped without any answer.
    switch (report[0]) {
    case kReportI2cMode:
        i2c_enabled_ = (report[1] & 1) != 0;
        break;
    case kReportSpiMode:
        spi_enabled_ = (report[1] & 1) != 0;
        break;
    case kReportI2cWrite:
        if (i2c_enabled_) i2cWrite(report, now);
        break;
    case kReportI2cRead:
        if (i2c_enabled_) i2cRead(report, now);
        break;
    default:
        break;  // other special modes are not simulated
    }
}

// The 7-bit address sits above the read/write bit, so 0x50 and 0x51 both select address 0x28;
// several transmitters may answer at one address.
std::vector<Transmitter *> Adapter::addressed(std::uint8_t address_byte) {
    std::vector<Transmitter *> found;
    for (Transmitter &transmitter : bus_)
        if (transmitter.answersAt(address_byte >> 1)) found.push_back(&transmitter);
    return found;
}

void Adapter::i2cWrite(const std::uint8_t *report, TimePoint now) {
    // report[1] = 0x03 means the address byte plus two data bytes, so write gets report + 3 and a
    // count of 2.
    const std::size_t count = report[1] & 0x3F;  // bytes on the bus, address byte included
    if (setup_.arbitration_lost) return answer(kReportI2cWrite, kFlagArbitrationLost, nullptr, 0, now);
    bool acknowledged = false;
    // Bit 0 of the address byte must be clear (a write); a bad count or a read address answers
    // with the error flag.
    if (count >= 1 && count <= kMaxI2cBytes && (report[2] & 1) == 0) {
        // Every chip at the address hears the write; one acknowledge is enough.
        for (Transmitter *transmitter : addressed(report[2]))
            acknowledged = transmitter->write(report + 3, count - 1, now) || acknowledged;
    }
    answer(kReportI2cWrite, acknowledged ? 0x00 : kFlagError, nullptr, 0, now);
}

void Adapter::i2cRead(const std::uint8_t *report, TimePoint now) {
    // Unlike a write, the whole byte is the count; 0 or more than 62 answers with the error flag.
    const std::size_t count = report[1];
    if (setup_.arbitration_lost) return answer(kReportI2cRead, kFlagArbitrationLost, nullptr, 0, now);
    std::uint8_t data[kMaxI2cBytes] = {};
    bool acknowledged = false;
    if (count >= 1 && count <= kMaxI2cBytes && (report[2] & 1) == 1) {
        const std::vector<Transmitter *> chips = addressed(report[2]);
        // Only the first transmitter at the address supplies data; with none the read is not
        // acknowledged.
        acknowledged = !chips.empty() && chips.front()->read(data, count, now);
    }
    if (acknowledged)
        answer(kReportI2cRead, static_cast<std::uint8_t>(count), data, count, now);
    else
        answer(kReportI2cRead, kFlagError, nullptr, 0, now);
}

void Adapter::answer(std::uint8_t report_id, std::uint8_t flags, const std::uint8_t *data, std::size_t count,
                     TimePoint now) {
    // late_answer counts down on every answer, dropped ones included: with 2, the next answer
    // takes it to 1 and the one after comes late_by late.
    Millis late{0};
    if (setup_.late_answer > 0 && --setup_.late_answer == 0) late = setup_.late_by;
    if (setup_.drop_answers) return;
    Report report;
    report.pipe = 1;
    report.length = 64;
    report.bytes[0] = report_id;
    report.bytes[1] = flags;
    if (count > 0) std::memcpy(report.bytes + 2, data, count);
    // The adapter answers in order: nothing overtakes a late answer.
    report.ready = now + setup_.latency + late;
    // If a late answer is ready at t+50, the next one, due at t+1, is pushed to t+50 as well.
    if (!answers_.empty()) report.ready = std::max(report.ready, answers_.back().ready);
    answers_.push_back(report);
    // The seventeenth unread answer pushes out the oldest.
    if (answers_.size() > kKeptReports) answers_.pop_front();
}

std::optional<Report> Adapter::takeAnswer(unsigned long pipe, TimePoint now) {
    // Only the oldest answer for the pipe is considered; until it is ready nothing is returned.
    const auto found = std::find_if(answers_.begin(), answers_.end(),
                                    [pipe](const Report &report) { return report.pipe == pipe; });
    if (found == answers_.end() || found->ready > now) return std::nullopt;
    Report report = *found;
    answers_.erase(found);
    return report;
}

// The oldest answer for the pipe is also the earliest ready, since answer never queues one ahead
// of another; readers wake at that time.
std::optional<TimePoint> Adapter::nextAnswer(unsigned long pipe) const {
    for (const Report &report : answers_)
        if (report.pipe == pipe) return report.ready;
    return std::nullopt;
}

}  // namespace iowsim
