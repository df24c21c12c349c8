/*
 * Runs one job at a time on a worker thread and posts its end to this object's own thread as a
 * queued signal. Both ways of starting join the previous worker first, so the run object and the
 * thread are replaced only once nothing uses them. A stop is a request that the worker notices by
 * itself; joining it is a separate step. The running flag is cleared before the signal is posted,
 * so it can already be false when the window hears of the end.
 */
#include "run_controller.h"

RunController::~RunController() {
    stop();
}

void RunController::start(pellinor::RunSettings settings, pellinor::ReadingUses uses,
                          pellinor::RunPanel& panel) {
    // Assigning to a thread that is still joinable ends the program, and replacing run_ would
    // destroy the object the old worker is using.
    wait();
    run_ = std::make_unique<pellinor::BatchRun>(std::move(settings), panel, std::move(uses));
    running_ = true;
    worker_ = std::thread([this, run = run_.get()] {
        run->handler_preparing_data();
        running_ = false;
        // The captures are evaluated here on the worker, so the signal carries its own outcome and
        // settings even if run_ has been replaced by the time it is delivered.
        QMetaObject::invokeMethod(
            this,
            [this, outcome = run->outcome(), settings = run->settings()] {
                emit finished(outcome, settings);
            },
            Qt::QueuedConnection);
    });
}

void RunController::start_receiving(pellinor::ReceiveRequest request, pellinor::RunPanel& panel) {
    wait();
    // With no batch run left, request_stop reaches a matching through the flag alone.
    run_.reset();
    // Cleared after the join, since clearing it sooner could take back a stop the earlier matching
    // had not yet seen.
    stop_receiving_ = false;
    running_ = true;
    // The panel is held by reference and must outlive the worker; the request is moved in, so the
    // worker owns it.
    worker_ = std::thread([this, request = std::move(request), &panel] {
        std::shared_ptr<pellinor::ReceivedDocuments> run;
        QString error;
        // An exception leaving a thread's function would end the program, so it becomes the error
        // text and run stays null.
        try {
            run = std::make_shared<pellinor::ReceivedDocuments>(pellinor::receive_documents(
                request,
                [&panel](int done, int total, const std::string& file) {
                    panel.set_progress(done, total);
                    if (!file.empty()) {
                        panel.set_text("Reading " + file);
                    }
                },
                [this] { return stop_receiving_.load(); }));
        } catch (const pellinor::UserError& e) {
            error = QString::fromStdString(e.what());
        } catch (const std::exception& e) {
            error = QString::fromStdString(std::string("The matching stopped on an internal error: ") + e.what());
        }
        running_ = false;
        QMetaObject::invokeMethod(
            this, [this, run, request, error] { emit received(run, request, error); }, Qt::QueuedConnection);
    });
}

void RunController::stop() {
    request_stop();
    wait();
}

void RunController::request_stop() {
    stop_receiving_ = true;
    if (run_) {
        run_->request_stop();
    }
}

void RunController::wait() {
    // After a join the thread is no longer joinable, so waiting again, or before a first start,
    // returns at once.
    if (worker_.joinable()) {
        worker_.join();
    }
}
