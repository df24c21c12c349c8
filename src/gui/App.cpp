#include "App.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <stdexcept>

#include "app_organizers.h"
#include "support/installation.h"
#include "support/version.h"

App::App(pellinor::SupportLog support_log) {
    setWindowTitle(QString::fromStdString("Quorvane - Pellinor v." + std::string(pellinor::version())));
    const QString icon_path =
        QString::fromStdU16String(pellinor::resource_path("assets/QVN-windows-icon-16x16.ico").u16string());
    if (QPixmap(icon_path).isNull()) {
        throw std::runtime_error("The window icon " + icon_path.toStdString() +
                                 " is missing or cannot be read");
    }
    setWindowIcon(QIcon(icon_path));
    resize(800, 800);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    panel_ = new app_organizers(this, std::move(support_log));
    grid->addWidget(panel_, 0, 0);
}

void App::closeEvent(QCloseEvent* event) {
    panel_->stop_run();
    event->accept();
}
