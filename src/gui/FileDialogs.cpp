#include "FileDialogs.h"

#include <QFileDialog>

std::optional<QString> FileDialogs::next_directory_;
std::optional<QString> FileDialogs::next_file_;
QString FileDialogs::last_folder_;

QString FileDialogs::existing_directory(QWidget* parent, const QString& caption, const QString& folder) {
    last_folder_ = folder;
    if (next_directory_) {
        const QString answer = *next_directory_;
        next_directory_.reset();
        return answer;
    }
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QString FileDialogs::open_file(QWidget* parent, const QString& caption, const QString& filter,
                               const QString& folder) {
    last_folder_ = folder;
    if (next_file_) {
        const QString answer = *next_file_;
        next_file_.reset();
        return answer;
    }
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

void FileDialogs::set_next_directory(const QString& answer) {
    next_directory_ = answer;
}

void FileDialogs::set_next_file(const QString& answer) {
    next_file_ = answer;
}
