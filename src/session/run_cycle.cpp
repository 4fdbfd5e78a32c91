#include "session/run_cycle.h"

#include "transmitter/OrvelDevice.h"
#include "transmitter/OrvelHandler.h"
#include "transmitter/readdress.h"

#include <QDateTime>
#include <QThread>

namespace run_cycle {

namespace {

// The chip needs a moment after the scan before it gives its identity.
constexpr unsigned long RecoveryPauseMs = 100;

} // namespace

session::Measurement taken(const T_OrvelDevice &device)
{
    session::Measurement m;
    // In UTC: the local time zone is the main thread's to read, which makes it local.
    m.time = QDateTime::currentDateTimeUtc();
    m.address = device.Get_slave_addr();
    m.pressure_raw = uint16_t(device.Get_pressure_U16_raw());
    m.temperature_raw = uint16_t(device.Get_temperature_U16_raw());
    m.range_min = float(device.Get_pmin());
    m.range_max = float(device.Get_pmax());
    m.pressure = device.Get_pressure();
    m.temperature = device.Get_temperature();
    m.status = device.Get_status();
    m.in_run = true;
    return m;
}

Cycle TRunCycle::next(T_Orvel_Handler &h, const std::function<void()> &lost)
{
    Cycle cycle;
    if (!f_missing) {
        // The scan or a search may have left the model on another address.
        h.Get_Device().Set_slave_addr(uint8_t(f_pin.address));
        if (h.get_measurement()) {
            cycle.taken = taken(h.Get_Device());
            return cycle;
        }
        f_missing = true;
    }
    if (lost)
        lost();
    cycle.search = find_again(h, cycle);
    f_missing = *cycle.search != Search::Found;
    return cycle;
}

Search TRunCycle::find_again(T_Orvel_Handler &h, Cycle &cycle) const
{
    // A busy or lost answer is retried without cutting the supply; only when the transmitter is
    // not found is the adapter opened afresh and the bus powered up again.
    const auto answers = [&] {
        h.get_slave_address();
        for (const T_SlaveAddr &entry : h.Get_slave_addr_list())
            if (entry.Get_int_Addr() == f_pin.address)
                return h.Get_scan_complete();
        return false;
    };
    bool found = h.Get_serial_no() == f_pin.adapter_serial && answers();
    if (!found) {
        // The run's adapter, not the first one attached.
        const QString chosen = h.Get_chosen_serial();
        if (!f_pin.adapter_serial.isEmpty())
            h.Set_chosen_serial(f_pin.adapter_serial);
        const bool detected = h.detect_dongle();
        h.Set_chosen_serial(chosen);
        if (!detected)
            return Search::NoAdapter;
        readdress::power_up(h, readdress::RecoveryChain);
        found = answers();
    }
    if (!h.Get_scan_complete())
        return Search::AdapterSilent;
    // The scan selects the lowest address when the run's is silent: never measure another.
    h.Get_Device().Set_slave_addr(uint8_t(f_pin.address));
    cycle.bus_scanned = true;
    if (!found)
        return Search::Missing;
    QThread::msleep(RecoveryPauseMs);
    if (!h.get_device_scaling())
        return Search::Missing;
    // Another transmitter put at the address meanwhile is not the run's.
    if (!f_pin.product_code.isEmpty() && h.Get_ProductString() != f_pin.product_code)
        return Search::Missing;
    cycle.identity_read = true;
    return Search::Found;
}

} // namespace run_cycle
