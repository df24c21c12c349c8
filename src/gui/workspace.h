#pragma once

#include <QWidget>

class KeptSettings;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// The run's choices in one line ("Drake - tax year 2025 - One line per
// entry - xlsx"), where the options are folded away, with the way to open
// them.
class OptionsSummary : public QWidget {
    Q_OBJECT

  public:
    explicit OptionsSummary(QWidget* parent = nullptr);
    void set_text(const QString& text);
    QString text() const;

  signals:
    void open_asked();  // "Show options"

  private:
    QLabel* text_;
};

// How the window lays out its parts: the header across the top, the run
// controls across the bottom, always in view. From wide_from pixels wide,
// the options on the left and the results on the right, a splitter between
// them whose place is kept; the options fold away to the summary line above
// the results (when a run starts, or by hand) and unfold from it. Narrower,
// "Options" and "Results" tabs, the summary line above the results. The
// switch point keeps the page of the results at least as large side by side
// as in the Results tab.
class Workspace : public QWidget {
    Q_OBJECT

  public:
    static constexpr int wide_from = 1500;

    // Takes the parts as its children.
    Workspace(QWidget* header, QWidget* options, QWidget* controls, QWidget* results, OptionsSummary* summary,
              KeptSettings& kept, QWidget* parent = nullptr);

    // Whether the options and the results stand side by side.
    bool wide() const { return wide_; }
    // Whether the options are folded to the summary line (side by side).
    bool options_folded() const { return folded_; }
    // A run starts: side by side, the options fold; narrow, the Results tab comes forward.
    void show_results();
    // The options in view: unfolded, or their tab forward.
    void show_options();
    // Side by side: the options fold to the summary line.
    void fold_options();
    QTabBar& tabs() const { return *tabs_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void arrange(bool wide);
    void show_tab(int tab);
    // Which parts show, as the layout and the tab or fold say.
    void show_parts();

    KeptSettings& kept_;
    QVBoxLayout* column_;
    QTabBar* tabs_;
    OptionsSummary* summary_;
    QSplitter* split_;
    QWidget* left_;
    QToolButton* fold_;
    QWidget* results_;
    bool wide_ = false;
    bool folded_ = false;
    bool arranged_ = false;
};

// The slim header: the logo and the welcome text beside it, smaller, and
// below them, when debug logging is on, a warning that every page is dumped.
// Throws std::runtime_error when the logo is missing.
QWidget* slim_header(const QString& warning_colour);
