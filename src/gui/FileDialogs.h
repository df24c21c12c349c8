#pragma once

#include <QString>
#include <optional>

class QWidget;

// The folder and file choosers of the window. Tests give the next answer
// in advance (an empty text answers as a cancelled chooser), so no person
// is needed to press a button.
class FileDialogs {
  public:
    // The chosen folder, or "" when cancelled.
    static QString existing_directory(QWidget* parent, const QString& caption);
    // The chosen file, or "" when cancelled.
    static QString open_file(QWidget* parent, const QString& caption, const QString& filter);

    static void set_next_directory(const QString& answer);
    static void set_next_file(const QString& answer);

  private:
    static std::optional<QString> next_directory_;
    static std::optional<QString> next_file_;
};
