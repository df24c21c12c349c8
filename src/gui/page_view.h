#pragma once

#include <QImage>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <memory>

#include "batch/organizer_result.h"
#include "pdf/page_overlay.h"

class QHBoxLayout;
class QLabel;
class QToolButton;
class QScrollArea;
class PageCanvas;
class PageDrawer;
struct PageDrawn;

// An organizer's pages with what its reader read drawn over them (the
// inspection's drawing): "Previous page", "Page 3 of 40", "Next page",
// "Fit width", "Zoom out" and "Zoom in" above the page (Ctrl+- and Ctrl++). Pages are drawn on
// a thread of their own; the page shown stays until the next one is drawn,
// and a page asked for and passed over before it was drawn is not drawn.
// Page Up and Page Down turn the pages.
class PageView : public QWidget {
    Q_OBJECT

  public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // Shows the pages of `result`'s organizer from the page that gave its
    // first document line, fitted to the width; none for nullptr.
    void show_organizer(std::shared_ptr<const pellinor::OrganizerResult> result);

    int page() const { return page_; }
    int page_count() const { return page_count_; }
    // The page as last drawn (without the drawing over it), null before.
    const QImage& image() const;
    // The page as shown: the page with the drawing over it.
    QImage shown() const;
    // Whether a page asked for is still being drawn.
    bool drawing() const { return asked_ != shown_ticket_; }

    void next_page();
    void previous_page();
    void zoom_in();
    void zoom_out();
    void fit_width();

  signals:
    // Page `page` is shown, drawn, or its organizer could not be read
    // (the view then says why).
    void page_shown(int page);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The buttons above the page, connected, and their shortcuts.
    QHBoxLayout* build_tools();
    // Asks the drawer for the page to show at the zoom in force.
    void ask();
    void show_drawn(const PageDrawn& drawn);
    void update_controls();

    QToolButton* previous_;
    QLabel* place_;
    QToolButton* next_;
    QToolButton* fit_;
    QToolButton* zoom_out_;
    QToolButton* zoom_in_;
    QScrollArea* scroll_;
    PageCanvas* canvas_;
    QLabel* message_;

    QThread thread_;
    PageDrawer* drawer_;
    std::shared_ptr<std::atomic<quint64>> latest_;  // the last ticket asked for, read by the drawer
    quint64 asked_ = 0;
    quint64 shown_ticket_ = 0;
    std::shared_ptr<const pellinor::OrganizerResult> result_;
    int page_ = 0;
    int page_count_ = 0;
    bool fitted_ = true;
    double zoom_ = 1;  // pixels a point, when not fitted
};
