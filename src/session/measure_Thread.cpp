/*
 * Runs the worker loop until a stop is asked: each cycle posts a measurement, or, when none came,
 * refreshes the window's address list or pressure scaling if the search rescanned the bus or
 * re-read the identity, then waits the delay.
 */
#include "session/measure_Thread.h"

TMeasThread::THandOver TMeasThread::handOver() const
{
    return {{&TWorkerGui::disable_readdress, &TWorkerGui::disable_scan},
            {&TWorkerGui::enable_readdress, &TWorkerGui::enable_scan}};
}

void TMeasThread::cycles()
{
    while (!stopRequested()) {
        run_cycle::Cycle cycle = f_cycle.next(handler(), [this] { postCommError(); });
        if (cycle.taken) {
            postMeasurement(std::move(*cycle.taken));
        } else {
            if (cycle.bus_scanned)
                synchronize(&TWorkerGui::show_slaveAddr);
            if (cycle.identity_read)
                synchronize(&TWorkerGui::show_pressure_scaling);
        }
        waitTerminate(Get_delay());
    }
}
