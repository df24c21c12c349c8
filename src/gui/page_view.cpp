/*
 * Shows an organizer's pages one at a time, drawn on a worker thread. PageView holds what is
 * wanted (result, page, fit, zoom), and ask sends it as a numbered request to PageDrawer. The
 * finished PageDrawn comes back to show_drawn, which takes over the page, zoom and line boxes that
 * were really used. The ticket is checked before drawing and again on return, so an outdated page
 * does not replace a newer one. Boxes are held in page points with y running down; the zoom turns
 * them into pixels for painting and scrolling, and turns clicks back into points.
 */
#include "page_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

#include "inspect/inspection.h"
#include "inspect/organizer_pages.h"

namespace {

// Zooming in from 1 gives 1.25, then about 1.56. The least and most zoom below bound the fitted
// zooms as well as the steps.
constexpr double zoom_step = 1.25;
constexpr double least_zoom = 0.25;  // pixels a point
constexpr double most_zoom = 4;
constexpr double fit_most_zoom = 2.5;  // "Fit" draws the boxes no larger than this
constexpr double box_margin = 14;      // points beside the boxes that "Fit" shows
constexpr int page_margin = 8;         // pixels around the page

QColor colour_of(const pellinor::Colour& c) {
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

// `image` as Qt holds an image.
QImage qt_image(const pellinor::PdfTextDocument::Image& image, double pixel_ratio) {
    QImage out(image.width, image.height, QImage::Format_RGB888);
    const auto row = static_cast<std::size_t>(image.width) * 3;
    // Copied row by row because the source rows are packed and QImage pads each row to four bytes:
    // a width of 101 is 303 bytes in the source but 304 in a scan line.
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.rgb.data() + row * static_cast<std::size_t>(y), row, out.scanLine(y));
    }
    // With a ratio of 2, an image 1200 pixels wide takes 600 units on screen, the units in which
    // the overlay and the mouse are measured.
    out.setDevicePixelRatio(pixel_ratio);
    return out;
}

QRectF on_screen(const pellinor::BBox& box, double zoom) {
    return {box.x0 * zoom, box.top * zoom, (box.x1 - box.x0) * zoom, (box.bottom - box.top) * zoom};
}

// Draws `overlay` at `zoom` pixels a point: rectangles, lines, then texts,
// as the inspection PDF draws them.
void draw_overlay(QPainter& painter, const pellinor::PageOverlay& overlay, double zoom) {
    painter.setRenderHint(QPainter::Antialiasing, false);  // boxes on whole pixels: crisp at any zoom
    for (const pellinor::PageOverlay::Rect& r : overlay.rects) {
        if (r.filled) {
            painter.fillRect(on_screen(r.box, zoom), colour_of(r.colour));
        } else {
            // At least one pixel, so a thin frame survives a small zoom: 0.5 points at 0.25 would
            // be an eighth of a pixel.
            painter.setPen(QPen(colour_of(r.colour), std::max(1.0, r.line_width * zoom)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(on_screen(r.box, zoom));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (const pellinor::PageOverlay::Line& l : overlay.lines) {
        painter.setPen(QPen(colour_of(l.colour), std::max(1.0, l.width * zoom)));
        painter.drawLine(QPointF(l.x0 * zoom, l.y0 * zoom), QPointF(l.x1 * zoom, l.y1 * zoom));
    }
    QFont font("Helvetica");
    font.setStyleHint(QFont::SansSerif);
    for (const pellinor::PageOverlay::Text& t : overlay.texts) {
        // Rounded to the nearest pixel and at least 1, as a font's pixel size must be above zero:
        // 9 points at 1.25 is 11.25 and gives 11.
        font.setPixelSize(std::max(1, static_cast<int>(t.size * zoom + 0.5)));
        painter.setFont(font);
        painter.setPen(colour_of(t.colour));
        // The page model reads a glyph from `top` down by its size; the
        // baseline stands at four fifths of it.
        painter.drawText(QPointF(t.x0 * zoom, (t.top + 0.79 * t.size) * zoom), QString::fromStdString(t.text));
    }
}

// The key of the drawing's colours, as the inspection's key page says them:
// two items a row, each swatch beside its words.
QString key_html() {
    namespace colour = pellinor::inspection_colour;
    auto item = [](const pellinor::Colour& c, const QString& what, bool underline = false) {
        const QString name = colour_of(c).name();
        const QString swatch = underline ? "<span style=\"color:" + name + "\"><u>abc</u></span>"
                                         : "<span style=\"color:" + name + "; font-size:large\">&#9633;</span>";
        return "<td>" + swatch + "</td><td style=\"padding-right:8px\">" + what + "</td>";
    };
    return "<table cellspacing=\"0\" cellpadding=\"1\"><tr>" + item(colour::label, "where the form's label is looked for") +
           item(colour::found, "a field that gave text") + "</tr><tr>" +
           item(colour::empty, "a field that gave nothing") +
           item(colour::nearby, "words near an empty field that no field read", true) + "</tr></table>";
}

}  // namespace

// A page as drawn: the picture, the drawing over it, and at what zoom.
struct PageDrawn {
    // The number of the request this answers, by which show_drawn knows whether it is still
    // wanted.
    quint64 ticket = 0;
    int page = 0;
    int pages = 0;
    // The zoom after fitting and limiting, which can differ from the one asked for.
    double zoom = 1;  // pixels a point
    QImage image;
    pellinor::PageOverlay overlay;
    QString title;  // the form's name, "" for none
    QString label;  // its label code
    // The first of each pair is the index into the result's documents, the same number that
    // line_chosen and select_line use.
    std::vector<std::pair<int, pellinor::BBox>> lines;  // the document lines read on the page, and their boxes
    double boxes_x0 = 0;  // where the page's boxes begin, in points
    // When this is set, only the ticket is filled in besides it.
    QString error;        // why the organizer's pages cannot be shown
};

// The page on screen: the picture with the drawing over it and the
// selected box marked. A click says where, in the page's points.
class PageCanvas : public QWidget {
  public:
    std::function<void(QPointF)> clicked;

    // Leaves the selection as it was, in points of the page before, so show_drawn calls select
    // straight after.
    void show_page(const PageDrawn& drawn) {
        image_ = drawn.image;
        overlay_ = drawn.overlay;
        zoom_ = drawn.zoom;
        // Sized in screen units and not in image pixels, so the boxes multiplied by the zoom fall
        // on the picture on dense screens too.
        setFixedSize(image_.deviceIndependentSize().toSize());
        update();
    }
    void select(std::optional<pellinor::BBox> box) {
        selected_ = box;
        update();
    }
    void clear() {
        image_ = QImage();
        overlay_ = {};
        selected_.reset();
        setFixedSize(0, 0);
        update();
    }
    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), image_);
        draw_overlay(painter, overlay_, zoom_);
        if (selected_) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(QColor(30, 110, 255), 3));
            painter.setBrush(QColor(30, 110, 255, 40));
            // Widened by three pixels on each side, so the thick frame stands around the words and
            // not on them.
            painter.drawRect(on_screen(*selected_, zoom_).adjusted(-3, -3, 3, 3));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (clicked && event->button() == Qt::LeftButton && zoom_ > 0) {
            // From pixels to points: a click at (300, 150) with a zoom of 1.5 is the point (200,
            // 100).
            clicked(event->position() / zoom_);
        }
    }

  private:
    QImage image_;
    pellinor::PageOverlay overlay_;
    double zoom_ = 1;
    std::optional<pellinor::BBox> selected_;
};

// Draws pages on its own thread, one organizer open at a time.
class PageDrawer : public QObject {
  public:
    // The values must stand in the same order as in PageView's own Fit, because ask casts one to
    // the other by value.
    enum class Fit { boxes, page, none };
    struct Request {
        quint64 ticket = 0;
        // Shared, so the result outlives its wait in the queue even if PageView has moved on to
        // another organizer.
        std::shared_ptr<const pellinor::OrganizerResult> result;
        int page = 0;
        Fit fit = Fit::boxes;
        int view_width = 0;  // pixels the page is fitted into
        // Counts with Fit::none; the other two work out their own zoom.
        double zoom = 1;
        double pixel_ratio = 1;
    };

    // The counter is shared by two threads, written by PageView and read here, which is why it is
    // atomic.
    explicit PageDrawer(std::shared_ptr<std::atomic<quint64>> latest) : latest_(std::move(latest)) {}

    // The page `request` asks for, or nullptr when a later request came
    // before it was begun.
    std::shared_ptr<PageDrawn> draw(const Request& request) {
        // Turning ten pages quickly queues ten requests, and those not begun when the last was
        // asked for end here at once. A page already begun is finished, and show_drawn drops it.
        if (request.ticket != latest_->load()) {
            return nullptr;
        }
        auto drawn = std::make_shared<PageDrawn>();
        drawn->ticket = request.ticket;
        open(request.result);
        if (!pages_) {
            drawn->error = error_;
            return drawn;
        }
        drawn->pages = pages_->page_count();
        drawn->page = std::clamp(request.page, 0, drawn->pages - 1);
        drawn->overlay = pages_->overlay(drawn->page, false);
        const double width = pages_->frame(drawn->page).width();
        // Started the wrong way round, so a page without boxes keeps x1 <= x0, which the tests
        // below take as "nothing to fit".
        double x0 = width;
        double x1 = 0;
        for (const pellinor::PageOverlay::Rect& r : drawn->overlay.rects) {
            x0 = std::min(x0, r.box.x0);
            x1 = std::max(x1, r.box.x1);
        }
        drawn->boxes_x0 = x1 > x0 ? std::max(0.0, x0 - box_margin) : 0;
        const double view = std::max(1, request.view_width);
        drawn->zoom = request.zoom;
        if (request.fit == Fit::page || (request.fit == Fit::boxes && x1 <= x0)) {
            drawn->zoom = width > 0 ? view / width : 1;
        } else if (request.fit == Fit::boxes) {
            const double span = std::min(width, x1 - x0 + 2 * box_margin);
            // On a page 612 points wide in a view of 918 pixels, with boxes from 100 to 300, the
            // span is 200 + 28 = 228. 918 / 228 is about 4, cut to 2.5, and the whole width would
            // need 1.5, so the zoom is 2.5. The outer max lets a wide view go beyond 2.5 rather
            // than leave part of its width unused.
            drawn->zoom = std::max(view / width, std::min(view / span, fit_most_zoom));
        }
        drawn->zoom = std::clamp(drawn->zoom, least_zoom, most_zoom);
        // Rendered at the screen's real density: a zoom of 1.5 with a ratio of 2 draws 3 pixels a
        // point, and the picture still takes up 1.5 units a point.
        drawn->image = qt_image(pages_->render(drawn->page, drawn->zoom * request.pixel_ratio), request.pixel_ratio);
        if (const pellinor::PageReading* reading = pages_->reading(drawn->page); reading && reading->form_name) {
            drawn->title = QString::fromStdString(*reading->form_name);
            drawn->label = QString::fromStdString(reading->label);
        }
        // The places run parallel to the document lines, so the index is the line's number; a line
        // without a place is left out.
        for (std::size_t i = 0; i < places_.size(); ++i) {
            if (places_[i] && places_[i]->page == drawn->page) {
                drawn->lines.emplace_back(static_cast<int>(i), places_[i]->box);
            }
        }
        return drawn;
    }

  private:
    // Keeps one organizer open between requests, so turning its pages does not open the PDF again.
    // Results are compared by pointer, and a failed opening is remembered too: the same result
    // gives the same error without another try.
    void open(const std::shared_ptr<const pellinor::OrganizerResult>& result) {
        if (result == open_for_) {
            return;
        }
        open_for_ = result;
        pages_.reset();
        places_.clear();
        try {
            pages_ = std::make_unique<pellinor::OrganizerPages>(*result);
            places_ = pages_->line_places();
        } catch (const std::exception& e) {
            // Kept as text, so a PDF that cannot be opened comes back as a message and no
            // exception leaves the drawing thread's event loop.
            error_ = QString::fromStdString(e.what());
        }
    }

    std::shared_ptr<std::atomic<quint64>> latest_;
    std::shared_ptr<const pellinor::OrganizerResult> open_for_;
    std::unique_ptr<pellinor::OrganizerPages> pages_;
    std::vector<std::optional<pellinor::OrganizerPages::LinePlace>> places_;
    QString error_;
};

namespace {

QToolButton* tool_button(const QString& text, const QString& tip, const char* name) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setToolTip(tip);
    b->setObjectName(name);
    // A click on a button does not take the focus, so Page Up and Page Down still reach PageView's
    // keyPressEvent.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

PageView::PageView(QWidget* parent) : QWidget(parent), latest_(std::make_shared<std::atomic<quint64>>(0)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(build_tools());
    auto* key = new QLabel(key_html());
    key->setObjectName("page_key");
    key->setWordWrap(true);
    key->setTextFormat(Qt::RichText);
    key_ = key;
    column->addWidget(key_);
    canvas_ = new PageCanvas;
    // The clicked point and the boxes are both in page points, so the zoom plays no part here.
    // Where boxes overlap, the first in line order wins; a click outside them leaves the selection
    // alone.
    canvas_->clicked = [this](QPointF at) {
        for (const auto& [line, box] : lines_) {
            if (at.x() >= box.x0 && at.x() <= box.x1 && at.y() >= box.top && at.y() <= box.bottom) {
                selected_ = line;
                canvas_->select(box);
                emit line_chosen(line);
                return;
            }
        }
    };
    scroll_ = new QScrollArea;
    scroll_->setObjectName("page_area");
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Always there, so that a fitted width does not change with the page.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll area owns the canvas from here on.
    scroll_->setWidget(canvas_);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Lets eventFilter see Ctrl and the wheel before the scroll area scrolls by them.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);
    message_ = new QLabel;
    message_->setObjectName("page_message");
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    column->addWidget(message_, 1);
    message_->hide();

    // Made without a parent, since an object with one cannot be moved to another thread; the
    // destructor deletes it.
    drawer_ = new PageDrawer(latest_);
    drawer_->moveToThread(&thread_);
    thread_.setObjectName("page drawer");
    thread_.start();
    setFocusPolicy(Qt::StrongFocus);
    // Last, as it uses the buttons and the label that build_tools made.
    update_controls();
}

QHBoxLayout* PageView::build_tools() {
    auto* tools = new QHBoxLayout;
    previous_ = tool_button("<", "Previous page (Page Up, or Ctrl+Page Up anywhere)", "button_previous_page");
    previous_->setArrowType(Qt::LeftArrow);
    place_ = new QLabel;
    place_->setObjectName("page_place");
    next_ = tool_button(">", "Next page (Page Down, or Ctrl+Page Down anywhere)", "button_next_page");
    next_->setArrowType(Qt::RightArrow);
    title_ = new QLabel;
    title_->setObjectName("page_title");
    title_->setTextFormat(Qt::PlainText);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setMinimumWidth(0);
    // The title takes the width left over and asks for none, so a long form name does not widen
    // the window.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fit_ = tool_button("Fit", "The page's boxes across the width, their values large enough to read (Ctrl+0)",
                       "button_fit_width");
    whole_ = tool_button("Whole page", "The whole page across the width", "button_whole_page");
    zoom_out_ = tool_button("-", "Zoom out (Ctrl+-)", "button_zoom_out");
    zoom_in_ = tool_button("+", "Zoom in (Ctrl++)", "button_zoom_in");
    for (QToolButton* b : {previous_, next_, zoom_out_, zoom_in_}) {
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance("MM") + 12);
    }
    tools->addWidget(previous_);
    tools->addWidget(place_);
    tools->addWidget(next_);
    tools->addWidget(title_, 1);
    tools->addWidget(fit_);
    tools->addWidget(whole_);
    tools->addWidget(zoom_out_);
    tools->addWidget(zoom_in_);
    connect(previous_, &QToolButton::clicked, this, &PageView::previous_page);
    connect(next_, &QToolButton::clicked, this, &PageView::next_page);
    connect(fit_, &QToolButton::clicked, this, &PageView::fit_width);
    connect(whole_, &QToolButton::clicked, this, &PageView::whole_page);
    connect(zoom_out_, &QToolButton::clicked, this, &PageView::zoom_out);
    connect(zoom_in_, &QToolButton::clicked, this, &PageView::zoom_in);
    // Anywhere in the window, while the pages show.
    auto shortcut = [this](const QKeySequence& keys, void (PageView::*act)()) {
        connect(new QShortcut(keys, this, nullptr, nullptr, Qt::WindowShortcut), &QShortcut::activated, this, act);
    };
    shortcut(QKeySequence::ZoomIn, &PageView::zoom_in);
    // On many keyboards the plus shares a key with "=", so this spares the Shift.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PageView::zoom_in);
    shortcut(QKeySequence::ZoomOut, &PageView::zoom_out);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), &PageView::fit_width);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), &PageView::next_page);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), &PageView::previous_page);
    return tools;
}

PageView::~PageView() {
    latest_->store(0);  // nothing more to draw
    // The order matters: quit ends the event loop, wait lets a page being drawn finish, and only
    // then can the drawer be deleted from this thread.
    thread_.quit();
    thread_.wait();
    delete drawer_;
}

void PageView::show_organizer(std::shared_ptr<const pellinor::OrganizerResult> result) {
    result_ = std::move(result);
    page_ = result_ ? pellinor::first_page_shown(*result_) : 0;
    // A first figure from the reading, replaced by the PDF's own count once a page is drawn. It is
    // never below the page shown: with 0 pages read and page index 4, it is 5.
    page_count_ = result_ ? std::max(result_->row.read.pages, page_ + 1) : 0;
    fit_mode_ = Fit::boxes;
    selected_ = -1;
    anchor_.reset();
    // Nothing of the organizer before stays in view while the next is drawn.
    canvas_->clear();
    lines_.clear();
    title_->clear();
    title_->setToolTip({});
    if (!result_) {
        message_->hide();
        // Nothing is asked for, but the number still moves on, so waiting requests are skipped and
        // a page on its way back is dropped. Without this the earlier organizer's page could
        // appear in the emptied view.
        latest_->store(++asked_);
        shown_ticket_ = asked_;
    } else {
        ask();
    }
    update_controls();
}

void PageView::select_line(int line) {
    if (!result_) {
        return;
    }
    // Set before anything is drawn, because show_drawn looks for the box of selected_ when the
    // page arrives.
    selected_ = line;
    const auto here = std::find_if(lines_.begin(), lines_.end(), [&](const auto& l) { return l.first == line; });
    if (here != lines_.end()) {
        canvas_->select(here->second);
        show_selected_box();
        return;
    }
    // Another page: its box is selected once it is drawn.
    const std::vector<std::optional<pellinor::LineSource>> sources =
        pellinor::fields_of_lines(result_->pages, result_->documents);
    // Turns to the page only for a line that has a source; -1 and lines that came from no field
    // leave the page as it is.
    if (line >= 0 && static_cast<std::size_t>(line) < sources.size() && sources[static_cast<std::size_t>(line)]) {
        page_ = sources[static_cast<std::size_t>(line)]->page;
        ask();
        update_controls();
    }
}

QString PageView::title() const {
    return title_->text();
}

// The page's picture alone, without the boxes drawn over it; shown() gives the canvas with them
// and the selection.
const QImage& PageView::image() const {
    return canvas_->image();
}

QImage PageView::shown() const {
    return canvas_->grab().toImage();
}

// The middle of the line's box in canvas pixels, or nothing when the line is not on the page in
// view. A box from 100 to 200 points at a zoom of 1.5 has its middle at 225.
std::optional<QPointF> PageView::line_point(int line) const {
    for (const auto& [l, box] : lines_) {
        if (l == line) {
            return QPointF((box.x0 + box.x1) / 2 * zoom_, (box.top + box.bottom) / 2 * zoom_);
        }
    }
    return std::nullopt;
}

void PageView::ask(std::optional<std::pair<QPointF, QPointF>> anchor) {
    if (!result_) {
        return;
    }
    // Replaced by each request, so an anchor from an earlier zoom cannot move a page asked for
    // without one.
    anchor_ = anchor;
    PageDrawer::Request request{++asked_,
                                result_,
                                page_,
                                static_cast<PageDrawer::Fit>(fit_mode_),
                                std::max(1, scroll_->viewport()->width() - 2 * page_margin),
                                zoom_,
                                devicePixelRatioF()};
    // Stored before the call is queued, so that requests already waiting see at once that they are
    // out of date.
    latest_->store(request.ticket);
    // The outer call runs on the drawer's thread, where drawer_ lives, and the inner one on the
    // view's, since widgets may be touched only there. The request is copied into the call, so
    // later changes to the view's members do not reach it.
    QMetaObject::invokeMethod(drawer_, [drawer = drawer_, view = this, request] {
        if (std::shared_ptr<PageDrawn> drawn = drawer->draw(request)) {
            QMetaObject::invokeMethod(view, [view, drawn] { view->show_drawn(*drawn); });
        }
    });
}

void PageView::show_drawn(const PageDrawn& drawn) {
    if (drawn.ticket != asked_) {
        return;  // a later page is on its way
    }
    shown_ticket_ = drawn.ticket;
    if (!drawn.error.isEmpty()) {
        message_->setText("The pages of this organizer cannot be shown: " + drawn.error);
        message_->show();
        scroll_->hide();
        update_controls();
        // Sent for a failure too, so whoever waits for the page is not left waiting.
        emit page_shown(page_);
        return;
    }
    message_->hide();
    scroll_->show();
    page_ = drawn.page;
    page_count_ = drawn.pages;
    // Takes over the fitted zoom, so the next zoom step starts from what is on screen.
    zoom_ = drawn.zoom;
    lines_ = drawn.lines;
    canvas_->show_page(drawn);
    title_->setText(drawn.title.isEmpty() ? "No form read on this page" : drawn.title);
    title_->setToolTip(drawn.label.isEmpty() ? QString() : "Form label " + drawn.label);
    const auto selected = std::find_if(drawn.lines.begin(), drawn.lines.end(),
                                       [this](const auto& l) { return l.first == selected_; });
    // Without a box on this page, the mark left from the page before is removed.
    canvas_->select(selected == drawn.lines.end() ? std::nullopt : std::optional(selected->second));
    // Before the scroll bars are moved: a value beyond a bar's range is cut, and the range follows
    // the canvas size.
    scroll_->widget()->adjustSize();
    if (anchor_) {  // the point kept where it was in the view
        const auto [point, at] = *anchor_;
        // A point at 200 with a new zoom of 1.25 lies at pixel 250; to stay 100 pixels into the
        // view, the bar goes to 150.
        scroll_->horizontalScrollBar()->setValue(static_cast<int>(point.x() * zoom_ - at.x()));
        scroll_->verticalScrollBar()->setValue(static_cast<int>(point.y() * zoom_ - at.y()));
        anchor_.reset();
    } else if (fit_mode_ == Fit::boxes) {
        // Brings the left edge of the boxes into view: boxes beginning at 86 points with a zoom of
        // 2.5 scroll to 215.
        scroll_->horizontalScrollBar()->setValue(static_cast<int>(drawn.boxes_x0 * zoom_));
    }
    if (selected != drawn.lines.end()) {
        show_selected_box();
    }
    update_controls();
    emit page_shown(page_);
}

void PageView::show_selected_box() {
    if (const std::optional<QPointF> at = line_point(selected_)) {
        scroll_->ensureVisible(static_cast<int>(at->x()), static_cast<int>(at->y()), 60, 60);
    }
}

void PageView::update_controls() {
    const bool open = result_ != nullptr;
    // Pages are counted from 0 inside and from 1 for the reader.
    place_->setText(open ? QString("Page %1 of %2").arg(page_ + 1).arg(page_count_) : QString());
    previous_->setEnabled(open && page_ > 0);
    next_->setEnabled(open && page_ + 1 < page_count_);
    for (QToolButton* b : {fit_, whole_, zoom_out_, zoom_in_}) {
        b->setEnabled(open);
    }
}

void PageView::next_page() {
    // The window's shortcuts lead here too, so a view that is not showing must not turn its page.
    if (result_ && isVisible() && page_ + 1 < page_count_) {
        // Moved on at once and not when the page is drawn, so three quick presses go three pages
        // on and only the last need be drawn.
        ++page_;
        scroll_->verticalScrollBar()->setValue(0);
        ask();
        update_controls();
    }
}

void PageView::previous_page() {
    if (result_ && isVisible() && page_ > 0) {
        --page_;
        scroll_->verticalScrollBar()->setValue(0);
        ask();
        update_controls();
    }
}

// The reverse of the scrolling in show_drawn: a bar at 150 and a point 100 pixels into the view,
// at a zoom of 1.25, give the page point 200.
QPointF PageView::page_point(QPointF at) const {
    return QPointF((scroll_->horizontalScrollBar()->value() + at.x()) / zoom_,
                   (scroll_->verticalScrollBar()->value() + at.y()) / zoom_);
}

QPointF PageView::view_middle() const {
    return QPointF(scroll_->viewport()->width() / 2.0, scroll_->viewport()->height() / 2.0);
}

// Keeps one point of the page in place while the zoom changes: the one under the mouse, else the
// selected box, else the middle of the view. The anchor pairs a page point with its place in the
// view and must be worked out with the old zoom_.
void PageView::zoom_by(double factor, std::optional<QPointF> at_view) {
    if (!result_ || !isVisible()) {
        return;
    }
    // Ends the fitting, so a later resize does not undo the zoom chosen by hand.
    fit_mode_ = Fit::none;
    std::optional<std::pair<QPointF, QPointF>> anchor;
    if (at_view) {  // the point under the mouse
        anchor = std::pair{page_point(*at_view), *at_view};
    } else if (const std::optional<QPointF> box = line_point(selected_)) {  // the selected box
        // line_point answers in pixels, so it is divided back into points. The box is brought to
        // the middle of the view, wherever it stood before.
        anchor = std::pair{*box / zoom_, view_middle()};
    } else {
        anchor = std::pair{page_point(view_middle()), view_middle()};
    }
    zoom_ = std::clamp(zoom_ * factor, least_zoom, most_zoom);
    ask(anchor);
}

void PageView::zoom_in() {
    zoom_by(zoom_step);
}

void PageView::zoom_out() {
    zoom_by(1 / zoom_step);
}

void PageView::fit_width() {
    if (isVisible()) {
        fit_mode_ = Fit::boxes;
        ask();
    }
}

void PageView::whole_page() {
    fit_mode_ = Fit::page;
    ask();
}

void PageView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageDown:
            next_page();
            return;
        case Qt::Key_PageUp:
            previous_page();
            return;
        default:
            // Other keys go on to the base class, so that they can still reach the parent.
            QWidget::keyPressEvent(event);
    }
}

bool PageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {  // zoom about the point under the mouse
            // The event was sent to the viewport, so its position is already measured from the
            // view's corner, as zoom_by expects.
            zoom_by(wheel->angleDelta().y() > 0 ? zoom_step : 1 / zoom_step, wheel->position());
            // Stops the event here, or the page would scroll as well as zoom.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A fitted zoom depends on the view's width and must be worked out again; a zoom set by hand
    // does not change. While the window is dragged, the tickets let the drawer skip the sizes in
    // between.
    if (fit_mode_ != Fit::none) {
        ask();
    }
}
