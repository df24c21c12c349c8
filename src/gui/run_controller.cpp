#include "run_controller.h"

RunController::~RunController() {
    stop();
}

void RunController::start(pellinor::RunSettings settings, pellinor::ReadingUses uses,
                          pellinor::RunPanel& panel) {
    wait();
    run_ = std::make_unique<pellinor::BatchRun>(std::move(settings), panel, std::move(uses));
    running_ = true;
    worker_ = std::thread([this, run = run_.get()] {
        run->handler_preparing_data();
        running_ = false;
        QMetaObject::invokeMethod(
            this,
            [this, outcome = run->outcome(), settings = run->settings()] {
                emit finished(outcome, settings);
            },
            Qt::QueuedConnection);
    });
}

void RunController::stop() {
    request_stop();
    wait();
}

void RunController::request_stop() {
    if (run_) {
        run_->request_stop();
    }
}

void RunController::wait() {
    if (worker_.joinable()) {
        worker_.join();
    }
}
