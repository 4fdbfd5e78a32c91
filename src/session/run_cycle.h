// The cycle of a measurement run on the thread that holds the adapter: one measurement, or, once
// the run's transmitter stopped answering, the search for it. A run never measures another
// transmitter: it looks for its own only (same adapter, same address, same product code), and
// measures nothing until that one answers again.
// Threading: a TRunCycle belongs to the one thread that holds the adapter while the run goes on.
#pragma once

#include "session/session_records.h"

#include <QString>
#include <functional>
#include <optional>

class T_Orvel_Handler;
class T_OrvelDevice;

namespace run_cycle {

// The transmitter a run belongs to, as it was read at the run's start.
struct Pin {
    QString adapter_serial; // empty: whichever adapter the handler opens
    int address = -1;
    QString product_code; // empty when the identity was not read
};

enum class Search {
    Found,         // it answers again, with its own identity
    Missing,       // the bus answers, the run's transmitter does not
    AdapterSilent, // the adapter does not answer the scan
    NoAdapter,     // the run's adapter is not attached
};

// What one cycle did.
struct Cycle {
    // The measurement the transmitter delivered, in UTC and without texts (the main thread's).
    std::optional<session::Measurement> taken;
    // Nothing was measured: the measurement failed or the transmitter is missing, and this is
    // what the search found.
    std::optional<Search> search;
    bool bus_scanned = false;  // the search scanned the bus whole: its list is current
    bool identity_read = false; // the transmitter's identity is in the device model again
};

// What the transmitter delivered in its last measurement, now (UTC), without texts.
session::Measurement taken(const T_OrvelDevice &device);

class TRunCycle
{
public:
    explicit TRunCycle(Pin pin) : f_pin(std::move(pin)) {}

    // `lost` is told, before the search, when the cycle measures nothing.
    Cycle next(T_Orvel_Handler &h, const std::function<void()> &lost = {});
    const Pin &pin() const { return f_pin; }

private:
    Search find_again(T_Orvel_Handler &h, Cycle &cycle) const;

    Pin f_pin;
    bool f_missing = false;
};

} // namespace run_cycle
