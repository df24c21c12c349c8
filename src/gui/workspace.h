#pragma once

#include <QWidget>

class KeptSettings;
class QSplitter;
class QTabBar;
class QVBoxLayout;

// How the window lays out its parts: the header across the top; from
// wide_from pixels wide, the options with the run controls below them on
// the left and the results on the right, a splitter between them whose
// place is kept; narrower, "Options" and "Results" tabs with the run
// controls below either, always in view.
class Workspace : public QWidget {
    Q_OBJECT

  public:
    static constexpr int wide_from = 1100;

    // Takes the four parts as its children.
    Workspace(QWidget* header, QWidget* options, QWidget* controls, QWidget* results, KeptSettings& kept,
              QWidget* parent = nullptr);

    // Whether the options and the results stand side by side.
    bool wide() const { return wide_; }
    // Narrow: the Results tab comes forward (wide: both are in view).
    void show_results();
    QTabBar& tabs() const { return *tabs_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void arrange(bool wide);
    void show_tab(int tab);

    KeptSettings& kept_;
    QVBoxLayout* column_;
    QTabBar* tabs_;
    QSplitter* split_;
    QWidget* left_;
    QVBoxLayout* left_column_;
    QWidget* controls_;
    QWidget* results_;
    bool wide_ = false;
    bool arranged_ = false;
};

// The slim header: the logo and the welcome text beside it, smaller, and
// below them, when debug logging is on, a warning that every page is dumped.
// Throws std::runtime_error when the logo is missing.
QWidget* slim_header(const QString& warning_colour);
