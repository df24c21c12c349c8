/*
 * Shows the system's file dialogs, or returns an answer set beforehand without showing one. Each
 * call first records the folder it was given in last_folder_, then uses up a waiting answer if
 * there is one.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <utility>

// An optional, so that an empty string can be a set answer too, the same result as a cancelled
// dialog.
std::optional<QString> FileDialogs::next_directory_;
std::optional<QString> FileDialogs::next_file_;
QString FileDialogs::last_folder_;

QString FileDialogs::existing_directory(QWidget* parent, const QString& caption, const QString& folder) {
    last_folder_ = folder;
    // The exchange clears the answer as it takes it, so the next call shows a dialog again.
    if (const std::optional<QString> answer = std::exchange(next_directory_, std::nullopt)) {
        return *answer;
    }
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QString FileDialogs::open_file(QWidget* parent, const QString& caption, const QString& filter,
                               const QString& folder) {
    last_folder_ = folder;
    if (const std::optional<QString> answer = std::exchange(next_file_, std::nullopt)) {
        return *answer;
    }
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

// Takes its answer from the same slot as open_file(), so whichever is called first uses it up. For
// "/home/a/list.xlsx" the recorded folder is "/home/a".
QString FileDialogs::save_file(QWidget* parent, const QString& caption, const QString& filter,
                               const QString& suggested) {
    last_folder_ = QFileInfo(suggested).absolutePath();
    if (const std::optional<QString> answer = std::exchange(next_file_, std::nullopt)) {
        return *answer;
    }
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

void FileDialogs::set_next_directory(const QString& answer) {
    next_directory_ = answer;
}

void FileDialogs::set_next_file(const QString& answer) {
    next_file_ = answer;
}
