#include "page_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "inspect/organizer_pages.h"

namespace {

constexpr double zoom_step = 1.25;
constexpr double least_zoom = 0.25;  // pixels a point
constexpr double most_zoom = 4;
constexpr int page_margin = 8;  // pixels around the page

QColor colour_of(const pellinor::Colour& c) {
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

// `image` as Qt holds an image.
QImage qt_image(const pellinor::PdfTextDocument::Image& image, double pixel_ratio) {
    QImage out(image.width, image.height, QImage::Format_RGB888);
    const auto row = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.rgb.data() + row * static_cast<std::size_t>(y), row, out.scanLine(y));
    }
    out.setDevicePixelRatio(pixel_ratio);
    return out;
}

// Draws `overlay` at `zoom` pixels a point: rectangles, lines, then texts,
// as the inspection PDF draws them.
void draw_overlay(QPainter& painter, const pellinor::PageOverlay& overlay, double zoom) {
    painter.setRenderHint(QPainter::Antialiasing, false);  // boxes on whole pixels: crisp at any zoom
    for (const pellinor::PageOverlay::Rect& r : overlay.rects) {
        const QRectF at(r.box.x0 * zoom, r.box.top * zoom, (r.box.x1 - r.box.x0) * zoom,
                        (r.box.bottom - r.box.top) * zoom);
        if (r.filled) {
            painter.fillRect(at, colour_of(r.colour));
        } else {
            painter.setPen(QPen(colour_of(r.colour), std::max(1.0, r.line_width * zoom)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(at);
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
        font.setPixelSize(std::max(1, static_cast<int>(t.size * zoom + 0.5)));
        painter.setFont(font);
        painter.setPen(colour_of(t.colour));
        // The page model reads a glyph from `top` down by its size; the
        // baseline stands at four fifths of it.
        painter.drawText(QPointF(t.x0 * zoom, (t.top + 0.79 * t.size) * zoom),
                         QString::fromStdString(t.text));
    }
}

}  // namespace

// A page as drawn: the picture, the drawing over it, and at what zoom.
struct PageDrawn {
    quint64 ticket = 0;
    int page = 0;
    int pages = 0;
    double zoom = 1;  // pixels a point
    QImage image;
    pellinor::PageOverlay overlay;
    QString error;  // why the organizer's pages cannot be shown
};

// The page on screen: the picture with the drawing over it.
class PageCanvas : public QWidget {
  public:
    void show_page(const PageDrawn& drawn) {
        image_ = drawn.image;
        overlay_ = drawn.overlay;
        zoom_ = drawn.zoom;
        setFixedSize(image_.deviceIndependentSize().toSize());
        update();
    }
    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), image_);
        draw_overlay(painter, overlay_, zoom_);
    }

  private:
    QImage image_;
    pellinor::PageOverlay overlay_;
    double zoom_ = 1;
};

// Draws pages on its own thread, one organizer open at a time.
class PageDrawer : public QObject {
  public:
    struct Request {
        quint64 ticket = 0;
        std::shared_ptr<const pellinor::OrganizerResult> result;
        int page = 0;
        int fit_width = 0;  // pixels the page is to fill across; 0 for `zoom`
        double zoom = 1;
        double pixel_ratio = 1;
    };

    explicit PageDrawer(std::shared_ptr<std::atomic<quint64>> latest) : latest_(std::move(latest)) {}

    // The page `request` asks for, or nullptr when a later request came
    // before it was begun.
    std::shared_ptr<PageDrawn> draw(const Request& request) {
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
        const double width = pages_->frame(drawn->page).width();
        drawn->zoom = request.fit_width > 0 && width > 0 ? request.fit_width / width : request.zoom;
        drawn->zoom = std::clamp(drawn->zoom, least_zoom, most_zoom);
        pellinor::OrganizerPages::Page page = pages_->page(drawn->page, drawn->zoom * request.pixel_ratio);
        drawn->image = qt_image(page.image, request.pixel_ratio);
        drawn->overlay = std::move(page.overlay);
        return drawn;
    }

  private:
    void open(const std::shared_ptr<const pellinor::OrganizerResult>& result) {
        if (result == open_for_) {
            return;
        }
        open_for_ = result;
        pages_.reset();
        try {
            pages_ = std::make_unique<pellinor::OrganizerPages>(*result);
        } catch (const std::exception& e) {
            error_ = QString::fromStdString(e.what());
        }
    }

    std::shared_ptr<std::atomic<quint64>> latest_;
    std::shared_ptr<const pellinor::OrganizerResult> open_for_;
    std::unique_ptr<pellinor::OrganizerPages> pages_;
    QString error_;
};

namespace {

QToolButton* tool_button(const QString& text, const QString& tip, const char* name) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setToolTip(tip);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

PageView::PageView(QWidget* parent) : QWidget(parent), latest_(std::make_shared<std::atomic<quint64>>(0)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(build_tools());
    canvas_ = new PageCanvas;
    scroll_ = new QScrollArea;
    scroll_->setObjectName("page_area");
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Always there, so that a fitted width does not change with the page.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidget(canvas_);
    scroll_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(scroll_, 1);
    message_ = new QLabel;
    message_->setObjectName("page_message");
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    column->addWidget(message_, 1);
    message_->hide();

    drawer_ = new PageDrawer(latest_);
    drawer_->moveToThread(&thread_);
    thread_.setObjectName("page drawer");
    thread_.start();
    setFocusPolicy(Qt::StrongFocus);
    update_controls();
}

QHBoxLayout* PageView::build_tools() {
    auto* tools = new QHBoxLayout;
    previous_ = tool_button("<", "Previous page (Page Up)", "button_previous_page");
    previous_->setArrowType(Qt::LeftArrow);
    place_ = new QLabel;
    place_->setObjectName("page_place");
    next_ = tool_button(">", "Next page (Page Down)", "button_next_page");
    next_->setArrowType(Qt::RightArrow);
    fit_ = tool_button("Fit width", "Fit the page to the width", "button_fit_width");
    zoom_out_ = tool_button("-", "Zoom out (Ctrl+-)", "button_zoom_out");
    zoom_in_ = tool_button("+", "Zoom in (Ctrl++)", "button_zoom_in");
    for (QToolButton* b : {previous_, next_, zoom_out_, zoom_in_}) {
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance("MM") + 12);
    }
    tools->addWidget(previous_);
    tools->addWidget(place_);
    tools->addWidget(next_);
    tools->addStretch(1);
    tools->addWidget(fit_);
    tools->addWidget(zoom_out_);
    tools->addWidget(zoom_in_);
    connect(previous_, &QToolButton::clicked, this, &PageView::previous_page);
    connect(next_, &QToolButton::clicked, this, &PageView::next_page);
    connect(fit_, &QToolButton::clicked, this, &PageView::fit_width);
    connect(zoom_out_, &QToolButton::clicked, this, &PageView::zoom_out);
    connect(zoom_in_, &QToolButton::clicked, this, &PageView::zoom_in);
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)}) {
        connect(new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
                &QShortcut::activated, this, &PageView::zoom_in);
    }
    connect(new QShortcut(QKeySequence::ZoomOut, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, &PageView::zoom_out);
    return tools;
}

PageView::~PageView() {
    latest_->store(0);  // nothing more to draw
    thread_.quit();
    thread_.wait();
    delete drawer_;
}

void PageView::show_organizer(std::shared_ptr<const pellinor::OrganizerResult> result) {
    result_ = std::move(result);
    page_ = result_ ? pellinor::first_page_shown(*result_) : 0;
    page_count_ = result_ ? std::max(result_->row.read.pages, page_ + 1) : 0;
    fitted_ = true;
    if (!result_) {
        canvas_->show_page({});
        message_->hide();
        latest_->store(++asked_);
        shown_ticket_ = asked_;
    } else {
        ask();
    }
    update_controls();
}

const QImage& PageView::image() const {
    return canvas_->image();
}

QImage PageView::shown() const {
    return canvas_->grab().toImage();
}

void PageView::ask() {
    if (!result_) {
        return;
    }
    PageDrawer::Request request{++asked_, result_, page_, 0, zoom_, devicePixelRatioF()};
    if (fitted_) {
        request.fit_width = std::max(1, scroll_->viewport()->width() - 2 * page_margin);
    }
    latest_->store(request.ticket);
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
    } else {
        message_->hide();
        scroll_->show();
        page_ = drawn.page;
        page_count_ = drawn.pages;
        zoom_ = drawn.zoom;
        canvas_->show_page(drawn);
    }
    update_controls();
    emit page_shown(page_);
}

void PageView::update_controls() {
    const bool open = result_ != nullptr;
    place_->setText(open ? QString("Page %1 of %2").arg(page_ + 1).arg(page_count_) : QString());
    previous_->setEnabled(open && page_ > 0);
    next_->setEnabled(open && page_ + 1 < page_count_);
    for (QToolButton* b : {fit_, zoom_out_, zoom_in_}) {
        b->setEnabled(open);
    }
}

void PageView::next_page() {
    if (result_ && page_ + 1 < page_count_) {
        ++page_;
        scroll_->verticalScrollBar()->setValue(0);
        ask();
        update_controls();
    }
}

void PageView::previous_page() {
    if (result_ && page_ > 0) {
        --page_;
        scroll_->verticalScrollBar()->setValue(0);
        ask();
        update_controls();
    }
}

void PageView::zoom_in() {
    fitted_ = false;
    zoom_ = std::min(zoom_ * zoom_step, most_zoom);
    ask();
}

void PageView::zoom_out() {
    fitted_ = false;
    zoom_ = std::max(zoom_ / zoom_step, least_zoom);
    ask();
}

void PageView::fit_width() {
    fitted_ = true;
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
            QWidget::keyPressEvent(event);
    }
}

void PageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fitted_) {
        ask();
    }
}
