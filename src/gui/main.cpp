// pellinor: the window program.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "App.h"
#include "kept_settings.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/platform.h"
#include "support/support_log.h"
#include "support/version.h"

namespace {
constexpr const char* default_log_level = "info";

// What the command line asks for: a log level to start the window with, or
// an exit status when the program ends without a window.
struct CommandLine {
    spdlog::level::level_enum level = spdlog::level::info;
    bool reset_settings = false;
    std::optional<int> exit_status;
};

CommandLine usage_error(const QCommandLineParser& parser, const QString& error) {
    std::fprintf(stderr, "pellinor: %s\n\n%s", qUtf8Printable(error), qUtf8Printable(parser.helpText()));
    return {.exit_status = 64};
}

// Reads and checks the command line without starting the toolkit, so that
// --help and a bad argument need no display: usage on standard output for
// --help; the error and the usage on standard error for anything else the
// program does not take.
CommandLine read_command_line(int argc, char** argv) {
    const QCoreApplication reader(argc, argv);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription("Quorvane Pellinor");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version_option("version", "Print the version and stop.");
    parser.addOption(version_option);
    const QCommandLineOption reset_option(
        "reset-settings", "Forget the folder, the choices and the window size kept from earlier starts.");
    parser.addOption(reset_option);
    const QCommandLineOption log_option("log", "Log level: debug, info, warning, error or critical.", "level",
                                        default_log_level);
    parser.addOption(log_option);
    // The same option under its other names, which the help leaves out.
    QCommandLineOption log_aliases(QStringList{"loglevel"}, "", "level");
    log_aliases.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(log_aliases);
    if (!parser.parse(QCoreApplication::arguments())) {
        return usage_error(parser, parser.errorText());
    }
    if (parser.isSet(help) || parser.isSet("help-all")) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        return {.exit_status = 0};
    }
    if (parser.isSet(version_option)) {
        std::printf("%s\n", pellinor::version_line().c_str());
        return {.exit_status = 0};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usage_error(parser, "unexpected argument '" + parser.positionalArguments().first() + "'");
    }
    const QString level_name =
        parser.isSet(log_aliases) ? parser.value(log_aliases) : parser.value(log_option);
    const auto level = pellinor::parse_level_name(level_name.toStdString());
    if (!level) {
        return usage_error(
            parser, "unknown log level '" + level_name + "' (use debug, info, warning, error or critical)");
    }
    return {.level = *level, .reset_settings = parser.isSet(reset_option)};
}

}  // namespace

int main(int argc, char** argv) {
    pellinor::use_utf8_console();
    const CommandLine command_line = read_command_line(argc, argv);
    if (command_line.exit_status) {
        return *command_line.exit_status;
    }
    const auto timestamp = static_cast<long long>(std::time(nullptr));
    pellinor::set_up_console_logging(command_line.level);
    pellinor::locate_installation(argv[0]);

    QApplication application(argc, argv);
    // The names under which Qt finds the user's folders (AppDataLocation).
    QApplication::setOrganizationName("Quorvane");
    QApplication::setApplicationName("Pellinor");
    const QString app_data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!app_data.isEmpty()) {
        pellinor::set_user_mapping_folder(std::filesystem::path(app_data.toStdU16String()) / "mappings");
    }
    QApplication::setApplicationVersion(QString::fromStdString(std::string(pellinor::version())));
    if (command_line.reset_settings) {
        KeptSettings::forget_all();
    }
    try {
        App window(pellinor::SupportLog(std::to_string(timestamp)));
        window.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellinor: %s\n", e.what());
        QMessageBox::critical(nullptr, "Quorvane Pellinor", e.what());
        return 1;
    }
}
