#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "App.h"
#include "FileDialogs.h"
#include "app_organizers.h"
#include "kept_settings.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/temp_dir.h"

namespace gui_testing {

using pellinor::testing::TempDir;

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The panel's widget of this name (its name in the code).
template <class Widget>
Widget* child(QWidget* panel, const char* name) {
    auto* found = panel->findChild<Widget*>(name);
    if (found == nullptr) {
        qFatal("no widget %s", name);
    }
    return found;
}

// A folder of the sample organizers of `package_folder` (all of them, or
// the ones named).
inline void copy_samples(const TempDir& dir, const std::string& package_folder,
                         const std::vector<std::string>& only = {}) {
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(PELLINOR_SOURCE_DIR) /
                                                             "samples" / package_folder)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".pdf" &&
            (only.empty() || std::find(only.begin(), only.end(), name) != only.end())) {
            std::filesystem::copy_file(e.path(), dir / name);
        }
    }
}

// Whether `w` shows, whole, inside `window`.
inline bool in_view(QWidget* window, QWidget* w) {
    return w->isVisible() && w->width() > 0 && w->height() > 0 &&
           window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
}

// The window of a test: the tests' own kept settings (never the user's),
// the installed files of the build, warnings only in the log; each test
// leaves the working directory and the settings as it found them.
class WindowFixture {
  protected:
    std::unique_ptr<App> window;
    std::filesystem::path start_dir;  // the working directory the tests started in

    // From initTestCase.
    void start() {
        start_dir = std::filesystem::current_path();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, kept_dir_.path());
        // The user's data folder (office details, own mapping files) of the tests, never the user's.
        qputenv("XDG_DATA_HOME", kept_dir_.filePath("data").toLocal8Bit());
        qputenv("APPDATA", kept_dir_.filePath("data").toLocal8Bit());
        pellinor::set_installation_base(PELLINOR_BUILD_DATA_DIR);
        pellinor::set_root_level(spdlog::level::warn);
    }
    // From cleanup.
    void finish() {
        window.reset();
        KeptSettings::forget_all();
        QDir(kept_dir_.filePath("data")).removeRecursively();
        pellinor::set_user_mapping_folder({});
        std::filesystem::current_path(start_dir);
        pellinor::set_installation_base(PELLINOR_BUILD_DATA_DIR);
        pellinor::set_root_level(spdlog::level::warn);
    }

    app_organizers* open_window() {
        window = std::make_unique<App>(pellinor::SupportLog("1735689600"));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("the window was not shown");
        }
        return window->panel();
    }

    // Runs `package` over `dir` from the window, as the buttons do.
    static void run_from_window(app_organizers* panel, const TempDir& dir, const QString& package) {
        FileDialogs::set_next_directory(q(dir.path().string()));
        child<QPushButton>(panel, "button_path_to_organizers")->click();
        child<QComboBox>(panel, "combo_tax_software")->setCurrentText(package);
        child<QPushButton>(panel, "button_process_organizers")->click();
        panel->wait_for_run();
        QCoreApplication::processEvents();
    }

  private:
    QTemporaryDir kept_dir_;
};

}  // namespace gui_testing
