/*
 * Builds the simulated adapters and their transmitters from a scenario, restores the transmitters'
 * memory from a state file, and runs faults that are set to begin after a given number of reports.
 * load replaces everything at once. lock() takes the mutex and, on first use, loads from the
 * environment, so every caller works on a loaded simulator under the lock. countReport counts down
 * the armed faults and startDueFaults applies those that reach zero. saveMemoryIfChanged writes
 * the state only after some transmitter memory changed, and interruptReads wakes the threads
 * waiting on answered_.
 */
#include "simulator.h"

#include "iowsim_control.h"
#include "fault_control.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace iowsim {

// A function-local static is built once, on the first call, and C++11 makes that first
// construction safe across threads.
Simulator &Simulator::instance() {
    static Simulator simulator;
    return simulator;
}

std::unique_lock<std::mutex> Simulator::lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    // The first lock loads the scenario. The error is dropped here because loadFromEnvironment
    // prints it and falls back to the default scenario itself.
    if (!loaded_) {
        std::string error;
        loadFromEnvironment(error);
    }
    return guard;
}

bool Simulator::load(const std::string &scenario_path, const std::string &state_path, std::string &error) {
    Scenario scenario = defaultScenario();
    // An empty path keeps the default scenario. A scenario that cannot be read returns false
    // before any member is touched, so the previous adapters stay in place.
    if (!scenario_path.empty() && !readScenario(scenario_path, scenario, error)) return false;

    const TimePoint now = Clock::now();
    std::vector<std::vector<Transmitter>> buses(scenario.adapters.size());
    std::vector<StoredBus> stored;
    armed_.clear();
    for (std::size_t a = 0; a < scenario.adapters.size(); ++a) {
        std::vector<TransmitterSetup> &setups = scenario.adapters[a].transmitters;
        for (std::size_t i = 0; i < setups.size(); ++i) {
            TransmitterSetup &setup = setups[i];
            // The faults move into an armed entry and the transmitter starts without them. With
            // faults_after 3, three countReport calls bring remaining to 0, and the next
            // startDueFaults copies the faults in.
            if (setup.faults_after >= 0) {
                ArmedFault later;
                later.adapter = a;
                later.transmitter = static_cast<int>(i);
                later.faults = setup.faults;
                later.remaining = static_cast<unsigned long>(setup.faults_after);
                armed_.push_back(later);
                setup.faults = TransmitterFaults{};
            }
            // Two entries are queued: removal at absent_from and return at absent_from +
            // absent_reports. With 2 and 3, the chip leaves after 2 reports and is back after 5.
            // The leave entry is queued first, so a zero absent_reports applies both in that
            // order.
            if (setup.absent_from >= 0) {
                ArmedFault leaves;
                leaves.adapter = a;
                leaves.transmitter = static_cast<int>(i);
                leaves.fault = IOWSIM_FAULT_REMOVED;
                leaves.value = 1;
                leaves.remaining = static_cast<unsigned long>(setup.absent_from);
                ArmedFault returns = leaves;
                returns.value = 0;
                returns.remaining = static_cast<unsigned long>(setup.absent_from + setup.absent_reports);
                armed_.push_back(leaves);
                armed_.push_back(returns);
            }
            buses[a].emplace_back(setup, static_cast<int>(i), now);
        }
        // These pointers refer to the inner vectors of buses, which has a fixed size, so they stay
        // valid while restore fills the transmitters.
        stored.push_back({scenario.adapters[a].adapter.serial, &buses[a]});
    }
    StateStore state(state_path);
    state.restore(scenario.id, stored);

    adapters_.clear();
    for (std::size_t a = 0; a < scenario.adapters.size(); ++a)
        adapters_.push_back(std::make_unique<Adapter>(scenario.adapters[a].adapter, std::move(buses[a]), now));
    scenario_id_ = scenario.id;
    state_ = state;
    traffic_.clear();
    save_failed_ = false;
    loaded_ = true;
    // The generation bump lets any blocked read notice that the adapters were replaced.
    interruptReads();
    return true;
}

int Simulator::adapterIndex(const std::string &serial) const {
    for (std::size_t i = 0; i < adapters_.size(); ++i)
        if (adapters_[i]->setup().serial == serial) return static_cast<int>(i);
    return -1;
}

int Simulator::openAdapterIndex(const void *handle) const {
    for (std::size_t i = 0; i < adapters_.size(); ++i)
        if (handle == &handle_tags_[i]) return adapters_[i]->isOpen() ? static_cast<int>(i) : -1;
    return -1;
}

std::vector<std::size_t> Simulator::openAdapters() const {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < adapters_.size(); ++i)
        if (adapters_[i]->isOpen()) open.push_back(i);
    return open;
}

bool Simulator::loadFromEnvironment(std::string &error) {
    const char *scenario = std::getenv(IOWSIM_SCENARIO_ENV);
    const char *state = std::getenv(IOWSIM_STATE_ENV);  // set but empty: no persistence
    const std::string state_path = state ? state : StateStore::defaultPath();
    // The fallback load ignores its own error, and the function still returns false so the caller
    // knows the requested scenario was not used.
    if (load(scenario ? scenario : "", state_path, error)) return true;
    std::fprintf(stderr, "iowsim: %s; using the default scenario\n", error.c_str());
    std::string ignored;
    load("", state_path, ignored);
    return false;
}

void Simulator::startDueFaults() {
    for (auto it = armed_.begin(); it != armed_.end();) {
        if (it->remaining > 0) {
            ++it;
            continue;
        }
        // Entries queued from faults_after leave fault at 0 and carry a whole fault set. A
        // transmitter index outside the bus is skipped.
        if (it->fault == 0) {
            std::vector<Transmitter> &bus = adapters_.at(it->adapter)->bus();
            if (it->transmitter >= 0 && static_cast<std::size_t>(it->transmitter) < bus.size())
                bus[static_cast<std::size_t>(it->transmitter)].faults() = it->faults;
        } else {
            setFault(*this, it->adapter, it->transmitter, static_cast<iowsim_fault>(it->fault), it->value);
        }
        // erase returns the next iterator, which keeps the loop valid while due entries are
        // removed.
        it = armed_.erase(it);
    }
}

void Simulator::countReport() {
    // Counts stop at zero. A zero entry waits there until startDueFaults applies it.
    for (ArmedFault &armed : armed_)
        if (armed.remaining > 0) --armed.remaining;
}

void Simulator::interruptReads() {
    ++generation_;
    answered_.notify_all();
}

void Simulator::saveMemoryIfChanged() {
    bool changed = false;
    std::vector<StoredBus> buses;
    for (const std::unique_ptr<Adapter> &adapter : adapters_) {
        // The call comes before the ||, so every transmitter's flag is taken and cleared even
        // after changed is already true.
        for (Transmitter &transmitter : adapter->bus()) changed = transmitter.takeMemoryChanged() || changed;
        buses.push_back({adapter->setup().serial, &adapter->bus()});
    }
    if (!changed || state_.save(scenario_id_, buses)) return;
    // The failure is printed only once per load, because only load clears save_failed_.
    if (!save_failed_) std::fprintf(stderr, "iowsim: cannot write the state file %s\n", state_.path().c_str());
    save_failed_ = true;
}

}  // namespace iowsim
