// Runs the live measurement at the pace of the speed slider and hands each result to the window;
// after a failed measurement it reports a communication error and looks for the run's
// transmitter, and only that one, until it answers again.
// Threading: see TWorkerThread; the delay may be changed while it runs.
#pragma once

#include "session/run_cycle.h"
#include "session/worker_thread.h"

class TMeasThread : public TWorkerOf<TMeasThread>
{
    Q_OBJECT
public:
    bool meas_activ() const { return activeFlag(); }
    QString Get_mess_message() const { return Get_message(); }
    void Set_mess_message(const QString &message) { Set_message(message); }

private:
    friend class TWorkerOf<TMeasThread>;
    TMeasThread(QObject *hWnd, TWorkerGui *nGui, T_Orvel_Handler *const *pParam, uint32_t delay, run_cycle::Pin pin)
        : TWorkerOf(hWnd, nGui, pParam, delay), f_cycle(std::move(pin))
    {
    }

    void cycles() override;
    THandOver handOver() const override;

    run_cycle::TRunCycle f_cycle; // the worker thread's
};
