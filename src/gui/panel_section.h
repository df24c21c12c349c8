#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// A section of the panel's column of choices: its widgets one below the
// other, each stretched to the column's width with 20 pixels left and
// right and the space asked for above and below. A section is disabled as
// a whole while a run is under way.
class PanelSection : public QWidget {
  public:
    explicit PanelSection(QWidget* parent = nullptr);

  protected:
    // Adds a widget below the others with `above` and `below` pixels of space.
    void place(QWidget* widget, int above = 10, int below = 10);
    // A left-aligned plain-text label; `wrap_width` limits its width.
    QLabel* add_label(const QString& text, int above = 10, int below = 10, int wrap_width = 0);

  private:
    QVBoxLayout* column_;
};

// A native path as the toolkit takes it.
QString native_path(const std::string& path);
