// pellinor: the window program.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <ctime>

#include "App.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/support_log.h"

namespace {
constexpr const char* year = "2025";
constexpr const char* default_log_level = "info";
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("pellinor");
    QApplication::setApplicationVersion(App::version);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription("Quorvane Pellinor");
    parser.addHelpOption();
    const QCommandLineOption log_option(QStringList{"log", "loglevel"},
                                        "Log level: debug, info, warning, error or critical.", "level",
                                        default_log_level);
    parser.addOption(log_option);
    parser.process(application);

    const auto timestamp = static_cast<long long>(std::time(nullptr));
    const std::string level_name = parser.value(log_option).toStdString();
    const auto level = pellinor::parse_level_name(level_name);
    if (!level) {
        std::fprintf(stderr, "pellinor: unknown log level '%s' (use debug, info, warning, error or critical)\n",
                     level_name.c_str());
        return 2;
    }
    pellinor::set_up_console_logging(*level);
    pellinor::locate_installation(argv[0]);

    try {
        App window(year, pellinor::SupportLog(App::version, year, std::to_string(timestamp)));
        window.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellinor: %s\n", e.what());
        QMessageBox::critical(nullptr, "Quorvane Pellinor", e.what());
        return 1;
    }
}
