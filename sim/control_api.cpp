// The iowsim_ control functions that tests use to steer and inspect the simulation.
#include "exports.h"
#include "fault_control.h"
#include "simulator.h"
#include "sim_types.h"

#include <algorithm>
#include <cstring>
#include <string>

using iowsim::Clock;
using iowsim::Simulator;
using iowsim::Transmitter;

namespace {

// Copies at most size - 1 characters and always ends the text: "abc" into 3 bytes gives "ab" and
// returns 2. A null buffer or zero size writes nothing.
std::size_t copyText(const std::string &text, char *out, std::size_t size) {
    if (!out || size == 0) return 0;
    const std::size_t count = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return count;
}

// A negative or too large index gives nullptr instead of reaching adapter(), so callers can report
// failure.
iowsim::Adapter *adapterAt(Simulator &sim, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < sim.adapterCount() ? &sim.adapter(static_cast<std::size_t>(index))
                                                                                : nullptr;
}

Transmitter *transmitterAt(iowsim::Adapter &adapter, int index) {
    auto &bus = adapter.bus();
    return index >= 0 && static_cast<std::size_t>(index) < bus.size() ? &bus[static_cast<std::size_t>(index)] : nullptr;
}

Transmitter *transmitterAt(Simulator &sim, int index) {
    return transmitterAt(sim.adapter(), index);
}

// isAdapterFault lets iowsim_arm_fault skip the transmitter check for faults that act on the
// adapter.
bool isAdapterFault(int fault) {
    return fault == IOWSIM_FAULT_UNPLUGGED || fault == IOWSIM_FAULT_ARBITRATION_LOST ||
           fault == IOWSIM_FAULT_DROP_ANSWERS || fault == IOWSIM_FAULT_REFUSE_WRITE;
}

// Returns false for faults it does not handle, so setFault can pass them on to the transmitter
// faults.
bool setAdapterFault(Simulator &sim, iowsim::Adapter &adapter, iowsim_fault fault, int value) {
    iowsim::AdapterSetup &setup = adapter.setup();
    switch (fault) {
    case IOWSIM_FAULT_UNPLUGGED:
        // A nonzero value means unplugged; if the adapter is already in that state nothing
        // happens, so no extra close is counted.
        if (adapter.plugged() == (value == 0)) return true;
        adapter.plug(value == 0, Clock::now());
        // plug has just closed the adapter and moved closings(), which a waiting IowKitRead checks
        // each time it wakes.
        sim.wakeReads();
        return true;
    case IOWSIM_FAULT_ARBITRATION_LOST:
        setup.arbitration_lost = value != 0;
        return true;
    case IOWSIM_FAULT_REFUSE_WRITE:
        // refuse_write is compared with report[0] << 8 | report[1], so it must fit 16 bits; 0x0203
        // refuses an I2C write of three bus bytes. Any negative value becomes -1, which no report
        // can match.
        if (value > 0xFFFF) return false;
        setup.refuse_write = std::max(value, -1);
        return true;
    case IOWSIM_FAULT_DROP_ANSWERS:
        setup.drop_answers = value != 0;
        return true;
    default:
        return false;
    }
}

// Returns false for an unknown transmitter index or a fault it does not handle.
bool setTransmitterFault(iowsim::Adapter &adapter, int index, iowsim_fault fault, int value) {
    Transmitter *transmitter = transmitterAt(adapter, index);
    if (!transmitter) return false;
    iowsim::TransmitterFaults &faults = transmitter->faults();
    switch (fault) {
    case IOWSIM_FAULT_REMOVED:
        // A nonzero value removes the transmitter from the bus.
        transmitter->setPresent(value == 0, Clock::now());
        return true;
    case IOWSIM_FAULT_NACK_ALL:
        faults.nack_all = value != 0;
        return true;
    case IOWSIM_FAULT_NACK_COMMAND:
        // Values above one byte are refused; any negative value is stored as -1.
        if (value > 0xFF) return false;
        faults.nack_command = std::max(value, -1);
        return true;
    case IOWSIM_FAULT_HOLD_BUSY:
        faults.hold_busy = value != 0;
        return true;
    case IOWSIM_FAULT_NACK_READ_AFTER:
        if (value > 0xFF) return false;
        faults.nack_read_after = std::max(value, -1);
        return true;
    case IOWSIM_FAULT_BUSY_ANSWERS:
        // A negative count is refused rather than clamped.
        if (value < 0) return false;
        faults.busy_answers = value;
        return true;
    case IOWSIM_FAULT_HARDWARE_ERROR:
        faults.hardware_error = value != 0;
        return true;
    case IOWSIM_FAULT_DATA_CORRECTED:
        faults.data_corrected = value != 0;
        return true;
    case IOWSIM_FAULT_IGNORE_WRITE:
        // Bounded by kChecksumWord; negatives become -1 as for the other index faults.
        if (value > iowsim::kChecksumWord) return false;
        faults.ignore_write = std::max(value, -1);
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace iowsim {

// Adapter faults are tried first, so the transmitter index is checked only for faults that
// setAdapterFault does not handle.
bool setFault(Simulator &sim, std::size_t adapter, int transmitter, iowsim_fault fault, int value) {
    if (adapter >= sim.adapterCount()) return false;
    iowsim::Adapter &chosen = sim.adapter(adapter);
    return setAdapterFault(sim, chosen, fault, value) || setTransmitterFault(chosen, transmitter, fault, value);
}

}  // namespace iowsim

extern "C" {

int iowsim_load_scenario(const char *scenario_path, const char *state_path, char *error, size_t error_size) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lockOnly();
    std::string message;
    // Null paths become empty strings; the message is copied back whether or not loading worked.
    const bool loaded = sim.load(scenario_path ? scenario_path : "", state_path ? state_path : "", message);
    copyText(message, error, error_size);
    return loaded;
}

int iowsim_reload(void) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lockOnly();
    std::string ignored;
    // Any message from the reload is discarded; only success or failure comes back.
    return sim.loadFromEnvironment(ignored);
}

size_t iowsim_state_path(char *path, size_t size) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    return copyText(sim.stateStore().path(), path, size);
}

int iowsim_set_fault(int transmitter, iowsim_fault fault, int value) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    // This form always acts on adapter 0.
    return iowsim::setFault(sim, 0, transmitter, fault, value);
}

int iowsim_set_fault_at(int adapter, int transmitter, iowsim_fault fault, int value) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    // The sign is checked before the cast, so a negative index cannot become a huge unsigned one.
    return adapter >= 0 && iowsim::setFault(sim, static_cast<std::size_t>(adapter), transmitter, fault, value);
}

int iowsim_arm_fault(int transmitter, iowsim_fault fault, int value, unsigned long after_reports) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    // Only faults from IOWSIM_FAULT_UNPLUGGED to IOWSIM_FAULT_REFUSE_WRITE in the enum's order can
    // be armed.
    if (fault < IOWSIM_FAULT_UNPLUGGED || fault > IOWSIM_FAULT_REFUSE_WRITE) return 0;
    // Adapter faults are armed whatever the transmitter index; transmitter faults need one that
    // exists now.
    if (!isAdapterFault(fault) && !transmitterAt(sim, transmitter)) return 0;
    Simulator::ArmedFault armed;
    armed.transmitter = transmitter;
    armed.fault = fault;
    armed.value = value;
    armed.remaining = after_reports;
    sim.arm(armed);
    // With no reports to wait for, due faults start here rather than on the next report
    // IowKitWrite handles.
    if (after_reports == 0) sim.startDueFaults();
    return 1;
}

void iowsim_clear_faults(void) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    sim.disarm();
    for (std::size_t a = 0; a < sim.adapterCount(); ++a) {
        iowsim::Adapter &adapter = sim.adapter(a);
        // A value of 0 for IOWSIM_FAULT_UNPLUGGED plugs the adapter back in; one already plugged
        // is left open.
        for (iowsim_fault fault : {IOWSIM_FAULT_UNPLUGGED, IOWSIM_FAULT_ARBITRATION_LOST, IOWSIM_FAULT_DROP_ANSWERS})
            setAdapterFault(sim, adapter, fault, 0);
        // -1 is the value that matches no report.
        setAdapterFault(sim, adapter, IOWSIM_FAULT_REFUSE_WRITE, -1);
        for (Transmitter &transmitter : adapter.bus()) {
            // Each transmitter gets default faults and is put back on the bus.
            transmitter.faults() = iowsim::TransmitterFaults{};
            transmitter.setPresent(true, Clock::now());
        }
    }
}

void iowsim_set_product_id(unsigned long product_id) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    // productId() only reports this while interface 0 is open.
    sim.adapter().setup().product_id = product_id;
}

void iowsim_set_latency_ms(unsigned long latency_ms) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    for (std::size_t a = 0; a < sim.adapterCount(); ++a)
        sim.adapter(a).setup().latency = iowsim::Millis(std::min(latency_ms, 1000UL));
}

int iowsim_set_signal(int transmitter, int frozen, unsigned pressure_raw, unsigned temperature_raw) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    Transmitter *chip = transmitterAt(sim, transmitter);
    if (!chip || pressure_raw > 0xFFFF || temperature_raw > 0xFFFF) return 0;
    chip->freezeSignal(frozen != 0, static_cast<std::uint16_t>(pressure_raw), static_cast<std::uint16_t>(temperature_raw));
    return 1;
}

void iowsim_delay_answer(unsigned long nth, unsigned long delay_ms) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    iowsim::AdapterSetup &setup = sim.adapter().setup();
    // 1 makes the next answer late and 0 makes none late; both values are capped so the countdown
    // fits an int.
    setup.late_answer = static_cast<int>(std::min(nth, 1000000UL));
    setup.late_by = iowsim::Millis(std::min(delay_ms, 600000UL));
}

void iowsim_set_close_descriptor_zero(int on) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    // When set, closeAll closes descriptor 0 twice for each open adapter.
    for (std::size_t a = 0; a < sim.adapterCount(); ++a) sim.adapter(a).setup().close_descriptor_zero = on != 0;
}

int iowsim_transmitter_count(void) {
    return iowsim_transmitter_count_at(0);
}

int iowsim_transmitter_count_at(int adapter) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    const iowsim::Adapter *chosen = adapterAt(sim, adapter);
    // -1 for an unknown adapter tells it apart from an empty bus, which gives 0.
    return chosen ? static_cast<int>(chosen->bus().size()) : -1;
}

int iowsim_get_transmitter(int transmitter, iowsim_transmitter_info *info) {
    return iowsim_get_transmitter_at(0, transmitter, info);
}

int iowsim_get_transmitter_at(int adapter, int transmitter, iowsim_transmitter_info *info) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    iowsim::Adapter *chosen = adapterAt(sim, adapter);
    const Transmitter *chip = chosen ? transmitterAt(*chosen, transmitter) : nullptr;
    if (!chip || !info) return 0;
    info->present = chip->present();
    info->powered = chip->powered();
    info->address = chip->address();
    info->command_mode = chip->commandMode();
    info->current_page = chip->currentPage();
    info->memory_error = chip->memoryError();
    info->opened_page = chip->openedPage();
    // Every page is copied whole, so the test sees memory as the transmitter holds it.
    for (int page = 0; page < iowsim::kPages; ++page)
        std::copy(chip->memory()[page].begin(), chip->memory()[page].end(), info->pages[page]);
    return 1;
}

void iowsim_get_adapter(iowsim_adapter_info *info) {
    iowsim_get_adapter_at(0, info);
}

int iowsim_get_adapter_at(int adapter, iowsim_adapter_info *info) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    const iowsim::Adapter *chosen = adapterAt(sim, adapter);
    if (!chosen || !info) return 0;
    info->plugged = chosen->plugged();
    info->open = chosen->isOpen();
    info->i2c_enabled = chosen->i2cEnabled();
    info->spi_enabled = chosen->spiEnabled();
    info->product_id = chosen->setup().product_id;
    info->read_timeout_ms = chosen->readTimeoutMs();
    info->write_timeout_ms = chosen->writeTimeoutMs();
    std::memcpy(info->pins, chosen->pins(), sizeof info->pins);
    // A serial longer than info->serial is cut to fit and always ends with a null.
    copyText(chosen->setup().serial, info->serial, sizeof info->serial);
    return 1;
}

int iowsim_adapter_count(void) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    return static_cast<int>(sim.adapterCount());
}

int iowsim_adapter_index(const char *serial) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    // A null serial gives -1 without a lookup.
    return serial ? sim.adapterIndex(serial) : -1;
}

unsigned short iowsim_checksum(const unsigned short *words) {
    // Always uses the Crc16 rule; iowsim_checksum_at uses the chosen transmitter's own rule
    // instead.
    return words ? iowsim::pageChecksum(words, iowsim::ChecksumRule::Crc16) : 0;
}

int iowsim_checksum_at(int adapter, int transmitter, const unsigned short *words, unsigned short *checksum) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    iowsim::Adapter *chosen = adapterAt(sim, adapter);
    const Transmitter *chip = chosen ? transmitterAt(*chosen, transmitter) : nullptr;
    if (!chip || !words || !checksum) return 0;
    *checksum = iowsim::pageChecksum(words, chip->checksumRule());
    return 1;
}

size_t iowsim_take_traffic(iowsim_report *out, size_t capacity) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    return sim.traffic().take(out, capacity);
}

size_t iowsim_traffic_size(void) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    return sim.traffic().size();
}

void iowsim_clear_traffic(void) {
    Simulator &sim = Simulator::instance();
    auto lock = sim.lock();
    sim.traffic().clear();
}

}  // extern "C"
