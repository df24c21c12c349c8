#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

#include <QString>

#include "batch/batch_run.h"
#include "intake/receiving.h"

// Runs one batch run, or one matching of what clients sent, at a time on a
// worker thread of its own and tells the window, on the window's thread,
// when it has ended.
class RunController : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    // Stops a run under way and waits for it.
    ~RunController() override;

    // Starts the run of `settings` with `uses` on the worker thread,
    // reporting through `panel`, after the run before it (if any) has
    // ended. The run keeps its own copy of the settings.
    void start(pellinor::RunSettings settings, pellinor::ReadingUses uses, pellinor::RunPanel& panel);
    // Starts matching what clients sent (`request`) on the worker thread,
    // its progress and text through `panel`, after the run before it.
    void start_receiving(pellinor::ReceiveRequest request, pellinor::RunPanel& panel);
    // Asks a run under way to stop at the next file boundary and waits for
    // it; the run then writes nothing more.
    void stop();
    // Asks a run under way to stop, without waiting: finished follows.
    void request_stop();
    // Waits for the worker of the last run.
    void wait();
    bool running() const { return running_; }

  signals:
    // The run ended (on the window's thread).
    void finished(const pellinor::RunOutcome& outcome, const pellinor::RunSettings& settings);
    // The matching ended: what it found, or (`run` null) why it could not
    // be done or that it was stopped.
    void received(std::shared_ptr<pellinor::ReceivedDocuments> run, const pellinor::ReceiveRequest& request,
                  const QString& error);

  private:
    std::unique_ptr<pellinor::BatchRun> run_;
    std::thread worker_;
    std::atomic<bool> running_ = false;
    std::atomic<bool> stop_receiving_ = false;
};
