/*
 * Sets up the main window and carries it from start to close. The constructor sizes the window,
 * restores its kept geometry and puts in the first panel; a reset request from the panel swaps in
 * a new one. The panel reports back through signals, and closeEvent() asks it about a run before
 * letting the window go.
 */
#include "App.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <stdexcept>

#include "Questions.h"
#include "app_organizers.h"
#include "kept_settings.h"
#include "support/installation.h"
#include "support/version.h"

namespace {
const QString geometry_key = "window/geometry";

// The first size: 800 by 800, less where the screen's free area is smaller.
QSize first_size(const QWidget& window) {
    // A free area of 1366 by 728 gives 800 by 680. Without a screen the fallback gives 784 by 752.
    const QScreen* screen = window.screen();
    const QSize free = screen != nullptr ? screen->availableGeometry().size() : QSize(800, 800);
    // The frame the system draws around the window takes some of the free area.
    return QSize(std::min(800, free.width() - 16), std::min(800, free.height() - 48));
}
}  // namespace

App::App(pellinor::SupportLog support_log) : support_log_(std::move(support_log)) {
    setWindowTitle(title());
    const QString icon_path =
        QString::fromStdU16String(pellinor::resource_path("assets/QVN-windows-icon-16x16.ico").u16string());
    // QIcon does not report a file it cannot load, so a QPixmap tests it first.
    if (QPixmap(icon_path).isNull()) {
        throw std::runtime_error("The window icon " + icon_path.toStdString() +
                                 " is missing or cannot be read");
    }
    setWindowIcon(QIcon(icon_path));
    resize(first_size(*this));
    // Must follow resize(): with nothing kept yet the byte array is empty, restoreGeometry()
    // changes nothing and the first size stands.
    restoreGeometry(KeptSettings().value(geometry_key).toByteArray());
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setRowStretch(0, 1);
    grid_->setColumnStretch(0, 1);
    show_new_panel();
}

QString App::title() {
    return QString::fromStdString("Quorvane - Pellinor v." + std::string(pellinor::version()));
}

void App::show_new_panel() {
    if (panel_ != nullptr) {
        panel_->hide();
        panel_->deleteLater();  // its button's handler may still be running
    }
    panel_ = new app_organizers(this, support_log_);
    grid_->addWidget(panel_, 0, 0);
    // Connected anew for each panel, since the connections end with the old one. An empty folder
    // brings the plain title back.
    connect(panel_, &app_organizers::reading, this, [this](const QString& folder) {
        setWindowTitle(folder.isEmpty() ? title() : "Reading " + folder + " - " + title());
    });
    connect(panel_, &app_organizers::reset_requested, this, [this] {
        resize(first_size(*this));
        show_new_panel();
    });
}

void App::closeEvent(QCloseEvent* event) {
    // Answer 0 is "Keep Running", the first button, and cancels the close. Without a run the
    // question is not asked.
    if (panel_->run_under_way() &&
        Questions::ask(this, "Close", "A run is under way. Close the window and stop it? Nothing of the run is written.",
                       {"Keep Running", "Stop and Close"}, 0) == 0) {
        event->ignore();
        return;
    }
    panel_->stop_run();
    KeptSettings().setValue(geometry_key, saveGeometry());
    event->accept();
}
