#pragma once

#include <QImage>
#include <QPointF>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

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
// inspection's drawing, without its banner): "Previous page", "Page 3 of
// 40", "Next page", the form's name as the page's title (its label code in
// the tooltip), "Fit", "Whole page", "Zoom out" and "Zoom in" above the
// page, and a key of the drawing's colours. "Fit" makes the page's boxes
// fill the width, so that the values read are large enough to read; zoom
// keeps the selected box, or the point under the mouse (Ctrl and the
// wheel), in view. A click on a box that gave a document line selects it
// and says which line; a line chosen elsewhere shows its page with its box
// selected. Pages are drawn on a thread of their own; a page asked for and
// passed over before it was drawn is not drawn, and no page of another
// organizer shows while the next is drawn. Page Up and Page Down turn the
// pages, and anywhere in the window Ctrl+Page Up, Ctrl+Page Down, Ctrl+-,
// Ctrl++ and Ctrl+0 (fit) do.
class PageView : public QWidget {
    Q_OBJECT

  public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // Shows the pages of `result`'s organizer from the page of its first
    // document line, fitted; none for nullptr.
    void show_organizer(std::shared_ptr<const pellinor::OrganizerResult> result);
    // Shows the page of document line `line` with its box selected (in view).
    void select_line(int line);

    int page() const { return page_; }
    int page_count() const { return page_count_; }
    // The document line whose box is selected; -1 for none.
    int selected_line() const { return selected_; }
    // The page's title: its form's name, "" for a page without one.
    QString title() const;
    // The page as last drawn (without the drawing over it), null before.
    const QImage& image() const;
    // The page as shown: the page with the drawing over it.
    QImage shown() const;
    // Pixels a point of the page shown.
    double zoom() const { return zoom_; }
    // Whether a page asked for is still being drawn.
    bool drawing() const { return asked_ != shown_ticket_; }
    // Where the box of document line `line` stands in the page's widget
    // (the point clicked to choose it); nothing when it is not on this page.
    std::optional<QPointF> line_point(int line) const;
    // The key of the drawing's colours.
    QWidget& key() const { return *key_; }
    // The area the page is drawn in.
    QScrollArea& area() const { return *scroll_; }

    void next_page();
    void previous_page();
    void zoom_in();
    void zoom_out();
    // The page's boxes across the width ("Fit"), or the whole page.
    void fit_width();
    void whole_page();

  signals:
    // Page `page` is shown, drawn, or its organizer could not be read
    // (the view then says why).
    void page_shown(int page);
    // A box that gave document line `line` was clicked.
    void line_chosen(int line);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Fit { boxes, page, none };
    // The buttons above the page, connected, and their shortcuts.
    QHBoxLayout* build_tools();
    // Asks the drawer for the page to show at the zoom in force; `anchor`:
    // the page's point to keep where it is in the view (points, and the
    // view's pixel it stands at).
    void ask(std::optional<std::pair<QPointF, QPointF>> anchor = std::nullopt);
    void show_drawn(const PageDrawn& drawn);
    void update_controls();
    void zoom_by(double factor, std::optional<QPointF> at_view = std::nullopt);
    // The page's point at the view's pixel `at`, and the middle of the view.
    QPointF page_point(QPointF at) const;
    QPointF view_middle() const;
    // Scrolls so that the selected box shows.
    void show_selected_box();

    QToolButton* previous_;
    QLabel* place_;
    QToolButton* next_;
    QLabel* title_;
    QToolButton* fit_;
    QToolButton* whole_;
    QToolButton* zoom_out_;
    QToolButton* zoom_in_;
    QWidget* key_;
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
    Fit fit_mode_ = Fit::boxes;
    double zoom_ = 1;  // pixels a point
    int selected_ = -1;
    std::vector<std::pair<int, pellinor::BBox>> lines_;  // the document lines of the page shown, and their boxes
    std::optional<std::pair<QPointF, QPointF>> anchor_;  // kept in place by the next page drawn
};
