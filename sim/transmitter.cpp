/*
 * Models one transmitter chip: how it answers I2C writes and reads, its power-up state, its paged
 * non-volatile memory with a checksum, and a measurement that becomes readable after a busy time.
 * A write prepares what the next read returns: memory words and memory status go through
 * prepareWord, while a measure command leaves a pending result that read fills in once busy_until_
 * has passed. The faults in setup_ change acknowledges and status bits. Each memory change sets a
 * flag that takeMemoryChanged reports once.
 */
#include "transmitter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace iowsim {
namespace {

constexpr std::uint8_t kStatusPowered = 0x40;
constexpr std::uint8_t kStatusBusy = 0x20;
constexpr std::uint8_t kStatusCommandMode = 0x08;
constexpr std::uint8_t kStatusMemoryError = 0x04;

constexpr std::uint8_t kCmdMemoryStatus = 0x20;
constexpr std::uint8_t kCmdWriteWord = 0x40;
constexpr std::uint8_t kCmdOpenPage = 0x5E;
constexpr std::uint8_t kCmdCommandMode = 0xA9;
constexpr std::uint8_t kCmdChecksum = 0xAA;
constexpr std::uint8_t kCmdMeasure = 0xAC;

constexpr double kTwoPi = 6.283185307179586;

// Raw words of a slowly wandering reading: pressure between 15 % and 85 % of
// the range, temperature around 23 degC. Each transmitter gets its own phase.
void liveSignal(double seconds, int index, std::uint16_t &pressure_raw, std::uint16_t &temperature_raw) {
    // The phase offsets each transmitter's curve so that several chips do not move together.
    const double phase = index * 1.7;
    // The two sines keep fraction within 0.5 ± 0.35, that is 0.15 to 0.85.
    const double fraction = 0.5 + 0.32 * std::sin(kTwoPi * seconds / 40.0 + phase) +
                            0.03 * std::sin(kTwoPi * seconds / 7.3 + 2 * phase);
    // A fraction of 0.5 gives 16384 + 16384 = 32768 (0x8000). The extremes give about 21299 and
    // 44237.
    pressure_raw = static_cast<std::uint16_t>(std::lround(16384.0 + 32768.0 * fraction));
    const double celsius = 23.0 + 1.5 * std::sin(kTwoPi * seconds / 300.0 + phase);
    // At 23 degC: 73 / 0.05 + 24 = 1484, and times 16 the word is 23744. The clamp keeps the value
    // within 12 bits, placed in the top bits of the word.
    const long twelve_bits = std::lround((celsius + 50.0) / 0.05 + 24.0);
    temperature_raw = static_cast<std::uint16_t>(std::clamp(twelve_bits, 0L, 4095L) * 16);
}

}  // namespace

// Only the words before kChecksumWord are covered, so the stored checksum is never part of its own
// sum.
std::uint16_t pageChecksum(const std::uint16_t *words, ChecksumRule rule) {
    if (rule == ChecksumRule::Sum16) {
        std::uint16_t sum = 0;
        for (int i = 0; i < kChecksumWord; ++i) sum = static_cast<std::uint16_t>(sum + words[i]);
        return sum;
    }
    // An MSB-first CRC with polynomial 0x1021 and start value 0xFFFF, fed the high byte of each
    // word before its low byte.
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < kChecksumWord; ++i) {
        for (int shift : {8, 0}) {
            crc ^= static_cast<std::uint16_t>(((words[i] >> shift) & 0xFF) << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

Transmitter::Transmitter(TransmitterSetup setup, int index, TimePoint epoch)
    : setup_(std::move(setup)), index_(index), epoch_(epoch) {
    setup_.current_page = std::clamp(setup_.current_page, 0, kPages - 1);
}

void Transmitter::restoreMemory(const Memory &memory, int current_page) {
    setup_.memory = memory;
    setup_.current_page = std::clamp(current_page, 0, kPages - 1);
}

void Transmitter::setSupply(bool on, TimePoint now) {
    supply_ = on;
    // powerUp runs only on the change to powered, so repeating the same supply state keeps the
    // command mode, the busy time and the prepared output.
    const bool powered = supply_ && setup_.present;
    if (powered && !powered_) powerUp(now);
    powered_ = powered;
}

void Transmitter::setPresent(bool present, TimePoint now) {
    setup_.present = present;
    // The stored supply is applied again: removal drops the power, and a return to a supplied bus
    // powers the chip up anew.
    setSupply(supply_, now);
}

void Transmitter::powerUp(TimePoint now) {
    const Page &page = setup_.memory[setup_.current_page];
    // The bus address is the low 7 bits of the current page's configuration word. A stored
    // checksum that does not match sets the memory error.
    address_ = page[kComConfigWord] & 0x7F;
    command_mode_ = false;
    memory_error_ = pageChecksum(page, setup_.checksum_rule) != page[kChecksumWord];
    opened_page_ = -1;
    power_up_time_ = now;
    busy_until_ = now;
    measurement_pending_ = false;
    std::fill(std::begin(output_), std::end(output_), 0);
}

std::uint8_t Transmitter::status(TimePoint now) const {
    std::uint8_t status = 0;
    if (!setup_.faults.hardware_error) status |= kStatusPowered;
    // Busy is reported while hold_busy is set, while busy answers remain, or until a measurement's
    // busy time has passed.
    if (setup_.faults.hold_busy || setup_.faults.busy_answers > 0 || now < busy_until_) status |= kStatusBusy;
    if (command_mode_) status |= kStatusCommandMode;
    if (memory_error_) status |= kStatusMemoryError;
    return status;
}

bool Transmitter::write(const std::uint8_t *data, std::size_t count, TimePoint now) {
    if (!powered_ || setup_.faults.nack_all) return false;
    if (count == 0) return true;
    const std::uint8_t command = data[0];
    // This is set before the nack_command test, so a refused command can still arm the read
    // refusal. Any later write with another command clears it.
    refuse_next_read_ = command == setup_.faults.nack_read_after;
    if (command == setup_.faults.nack_command) return false;

    // Commands 0 to kChecksumWord read a word of the current page, the checksum word included.
    if (command < kChecksumWord + 1) {
        prepareWord(setup_.memory[setup_.current_page][command]);
    } else if (command == kCmdMemoryStatus) {
        // The page number sits in bits 5 to 7 of the high byte. Page 2 gives 0x40, that is the
        // word 0x4000.
        std::uint8_t high = static_cast<std::uint8_t>(setup_.current_page << 5);
        if (setup_.faults.data_corrected) high |= 0x80;
        prepareWord(static_cast<std::uint16_t>(high << 8));
    } else if (command == kCmdMeasure) {
        busy_until_ = now + setup_.busy_time;
        measurement_pending_ = true;
    } else if (command == kCmdCommandMode) {
        // After the window, 0xA9 is still acknowledged but leaves command mode off.
        if (now - power_up_time_ <= setup_.command_window) command_mode_ = true;
    } else if (command == kCmdOpenPage) {
        if (command_mode_) openNextPage();
    } else if (command >= kCmdWriteWord && command < kCmdWriteWord + kChecksumWord) {
        // The command's offset is the word address, and the two data bytes form the value high
        // byte first: 0x43 0x12 0x34 writes 0x1234 to word 3.
        if (command_mode_ && count >= 3)
            writeWord(command - kCmdWriteWord, static_cast<std::uint16_t>(data[1] << 8 | data[2]));
    } else if (command == kCmdChecksum) {
        if (command_mode_) {
            // The checksum is computed for the current page whether or not that page was opened.
            Page &page = setup_.memory[setup_.current_page];
            page[kChecksumWord] = pageChecksum(page, setup_.checksum_rule);
            memory_changed_ = true;
        }
    }
    return true;  // the chip acknowledges commands it does not carry out
}

bool Transmitter::read(std::uint8_t *out, std::size_t count, TimePoint now) {
    if (!powered_ || setup_.faults.nack_all) return false;
    if (std::exchange(refuse_next_read_, false)) return false;
    // The result is computed for busy_until_, not for the time of the read, so how often the host
    // polls does not change the values.
    if (measurement_pending_ && now >= busy_until_) measure(busy_until_);
    std::fill(out, out + count, 0);
    if (count > 0) out[0] = status(now);
    // The count drops after the status was built, so this read still carries the busy bit.
    if (setup_.faults.busy_answers > 0) --setup_.faults.busy_answers;
    // Bytes 1 to 4 come from output_, and any further bytes stay 0.
    for (std::size_t i = 1; i < count && i <= sizeof output_; ++i) out[i] = output_[i - 1];
    return true;
}

void Transmitter::prepareWord(std::uint16_t word) {
    output_[0] = static_cast<std::uint8_t>(word >> 8);
    output_[1] = static_cast<std::uint8_t>(word & 0xFF);
    output_[2] = output_[3] = 0;
}

void Transmitter::measure(TimePoint when) {
    measurement_pending_ = false;
    std::uint16_t pressure = setup_.pressure_raw;
    std::uint16_t temperature = setup_.temperature_raw;
    if (!setup_.signal_frozen)
        liveSignal(std::chrono::duration<double>(when - epoch_).count(), index_, pressure, temperature);
    output_[0] = static_cast<std::uint8_t>(pressure >> 8);
    output_[1] = static_cast<std::uint8_t>(pressure & 0xFF);
    output_[2] = static_cast<std::uint8_t>(temperature >> 8);
    output_[3] = static_cast<std::uint8_t>(temperature & 0xFF);
}

void Transmitter::openNextPage() {
    // On the last page nothing opens and the memory error is set.
    if (setup_.current_page >= kPages - 1) {
        memory_error_ = true;  // no page left to open
        return;
    }
    ++setup_.current_page;
    // A new page starts zeroed, and only a page opened since the last power-up takes writes.
    setup_.memory[setup_.current_page].fill(0);
    opened_page_ = setup_.current_page;
    memory_changed_ = true;
}

void Transmitter::writeWord(int address, std::uint16_t value) {
    // powerUp resets opened_page_ to -1, so writes need a page opened during this power cycle.
    if (opened_page_ != setup_.current_page || address == setup_.faults.ignore_write) return;
    setup_.memory[setup_.current_page][address] = value;
    memory_changed_ = true;
}

void Transmitter::freezeSignal(bool frozen, std::uint16_t pressure_raw, std::uint16_t temperature_raw) {
    setup_.signal_frozen = frozen;
    setup_.pressure_raw = pressure_raw;
    setup_.temperature_raw = temperature_raw;
}

bool Transmitter::takeMemoryChanged() {
    return std::exchange(memory_changed_, false);
}

}  // namespace iowsim
