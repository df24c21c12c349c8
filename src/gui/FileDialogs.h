#pragma once

#include <QString>
#include <optional>

class QWidget;

// The folder and file choosers of the window. Tests give the next answer
// in advance (an empty text answers as a cancelled chooser), so no person
// is needed to press a button.
class FileDialogs {
  public:
    // The chosen folder, or "" when cancelled; the chooser opens at
    // `folder` when given.
    static QString existing_directory(QWidget* parent, const QString& caption, const QString& folder = {});
    // The chosen file, or "" when cancelled; the chooser opens in `folder`
    // when given.
    static QString open_file(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& folder = {});
    // The file to write, or "" when cancelled; the chooser opens at
    // `suggested` (a folder and a file name) and asks before replacing a
    // file.
    static QString save_file(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& suggested);
    // The folder the last chooser was asked to open at (tests).
    static QString last_folder() { return last_folder_; }

    static void set_next_directory(const QString& answer);
    // The answer of the next open or save chooser.
    static void set_next_file(const QString& answer);

  private:
    static std::optional<QString> next_directory_;
    static std::optional<QString> next_file_;
    static QString last_folder_;
};
