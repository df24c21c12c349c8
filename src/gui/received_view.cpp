/*
 * Shows a run's documents as table rows beside the picture of the selected document's page, and
 * lets the user say which line a document belongs to. show_run() fills the model and selects a
 * row; show_selected() then writes the row out in full, fills the choices and hands over to
 * show_page(), which draws one page with its marks and has fit_page() scale it. The page buttons
 * change page_shown_ and go back through show_page(). The view ticks and opens nothing itself: it
 * emits confirm_asked and open_asked.
 */
#include "received_view.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "intake/received_file.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

using pellinor::ReceivedOutcome;

// Pixels a point of the page as it is drawn; the view scales it to fit.
constexpr double drawn_scale = 2.0;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QImage qt_image(const pellinor::Raster& raster) {
    if (raster.empty()) {
        return {};
    }
    // Three channels are read as RGB, any other count as one grey byte a pixel. The row length is
    // passed because QImage otherwise expects rows padded to 4 bytes: an RGB row of 101 pixels is
    // 303 bytes here, not 304.
    const QImage::Format format = raster.channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
    const QImage wrapped(raster.pixels.data(), raster.width, raster.height, raster.width * raster.channels, format);
    return wrapped.convertToFormat(QImage::Format_RGB32);  // a copy that owns its pixels
}

}  // namespace

// The reset clears the table's current row, so a caller that wants to keep the selection must read
// it first, as show_run() does.
void ReceivedModel::set_rows(std::vector<pellinor::ReceivedRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ReceivedModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReceivedModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

QVariant ReceivedModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const pellinor::ReceivedRow& r = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case file:
                    return q(r.file);
                case pages:
                    return q(r.pages);
                case client:
                    return q(r.client_shown.empty() ? r.client : r.client_shown);
                case form:
                    return q(r.form);
                case payer:
                    return q(r.payer);
                case line:
                    return q(pellinor::text::join(r.lines, "; "));
                case outcome:
                    return q(pellinor::outcome_word(r.outcome));
                default:
                    return {};
            }
        case Qt::ToolTipRole:  // a cell's text in full, the outcome with its reason
            return index.column() == outcome ? q(r.outcome_text() + (r.ocr ? " (read by OCR)" : ""))
                                             : data(index, Qt::DisplayRole);
        case Qt::FontRole: {
            QFont font;
            font.setItalic(r.outcome == ReceivedOutcome::to_review);
            return font;
        }
        case Qt::ForegroundRole:
            // The empty QVariant leaves the table's usual text colour in force; only unreadable
            // documents are greyed.
            return r.outcome == ReceivedOutcome::unreadable ? QVariant(QPalette().color(QPalette::PlaceholderText))
                                                            : QVariant();
        default:
            return {};
    }
}

QVariant ReceivedModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Indexed by section, so the names must stand in the order of the column constants, and a new
    // column needs its name here too.
    static const char* const names[] = {"File", "Pages", "Client", "Form", "Payer", "Line", "Outcome"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= column_count) {
        return {};
    }
    return QString(names[section]);
}

ReceivedView::ReceivedView(QWidget* parent) : QWidget(parent), model_(new ReceivedModel(this)) {
    table_ = new QTableView;
    table_->setObjectName("received_table");
    // Must come before the connection to selectionModel() below, since setting a model gives the
    // table a new selection model.
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Every column in view: the short ones as wide as their words, the
    // names sharing the rest, cut at their end.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = table_->horizontalHeader();
    for (int c = 0; c < ReceivedModel::column_count; ++c) {
        const bool short_column = c == ReceivedModel::pages || c == ReceivedModel::outcome;
        header->setSectionResizeMode(c, short_column ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    }
    table_->installEventFilter(this);

    reason_ = new QLabel;
    reason_->setObjectName("received_reason");
    reason_->setWordWrap(true);
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lines_ = new QComboBox;
    lines_->setObjectName("received_lines");
    // The box takes its width from the 30 characters set below, not from its longest item, so a
    // long line name can't push the table column wider.
    lines_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lines_->setMinimumContentsLength(30);
    auto* confirm_label = new QLabel("This document is:");
    confirm_ = new QPushButton("Tick as Recei&ved");
    confirm_->setObjectName("button_confirm_received");
    confirm_->setToolTip("Tick the line chosen as received from this document, in the list and in the binder");
    auto* confirm_row = new QHBoxLayout;
    confirm_row->addWidget(confirm_label);
    confirm_row->addWidget(lines_, 1);
    confirm_row->addWidget(confirm_);

    auto* table_column = new QWidget;
    auto* column = new QVBoxLayout(table_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(table_, 1);
    column->addWidget(reason_);
    column->addLayout(confirm_row);

    previous_ = new QToolButton;
    previous_->setText("Previous page");
    page_label_ = new QLabel;
    page_label_->setObjectName("received_page_label");
    next_ = new QToolButton;
    next_->setText("Next page");
    auto* page_row = new QHBoxLayout;
    page_row->addWidget(previous_);
    page_row->addWidget(page_label_, 1, Qt::AlignCenter);
    page_row->addWidget(next_);
    page_ = new QLabel;
    page_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    page_area_ = new QScrollArea;
    page_area_->setObjectName("received_page");
    page_area_->setWidget(page_);
    page_area_->setWidgetResizable(true);
    auto* page_column = new QWidget;
    auto* pages = new QVBoxLayout(page_column);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addLayout(page_row);
    pages->addWidget(page_area_, 1);

    split_ = new QSplitter(Qt::Horizontal);
    split_->setChildrenCollapsible(false);
    split_->addWidget(table_column);
    split_->addWidget(page_column);
    // Shares out later changes of width 3 to 2; the first division is set in resizeEvent(), once
    // the real width is known.
    split_->setStretchFactor(0, 3);
    split_->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split_);

    // Follows the current row, not the cell, so moving along a row doesn't draw its page again.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ReceivedView::show_selected);
    connect(table_, &QTableView::doubleClicked, this, [this] {
        if (selected_row() >= 0) {
            emit open_asked(pellinor::native_text(model_->row(selected_row()).path));
        }
    });
    // No range check is needed here or for the next button: show_page() clamps the number and
    // disables the button at either end.
    connect(previous_, &QToolButton::clicked, this, [this] {
        --page_shown_;
        show_page();
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        ++page_shown_;
        show_page();
    });
    connect(confirm_, &QPushButton::clicked, this, [this] {
        const int row = selected_row();
        const int choice = lines_->currentIndex();
        // The combo box's index is also the index into shown_choices_, which show_selected() fills
        // item for item. The table isn't sorted, so the row emitted is the position in the run's
        // rows.
        if (row >= 0 && choice >= 0 && static_cast<std::size_t>(choice) < shown_choices_.size()) {
            emit confirm_asked(static_cast<std::size_t>(row), shown_choices_[static_cast<std::size_t>(choice)]);
        }
    });
    show_selected();
}

// Keeps the selection by position, not by document. The lines are stored before a row is selected,
// because selecting calls show_selected(), which reads them.
void ReceivedView::show_run(const pellinor::ReceivedDocuments& run, std::vector<LineChoice> lines) {
    const int before = selected_row();
    all_lines_ = std::move(lines);
    model_->set_rows(run.rows);
    if (model_->rowCount() > 0) {
        // With no earlier selection, -1 becomes row 0; with row 7 selected before and 5 rows now,
        // row 4 is taken.
        table_->selectRow(std::clamp(before, 0, model_->rowCount() - 1));
    }
    // Needed for an empty run, where no row is selected and so nothing else would clear the old
    // document from the view.
    show_selected();
}

int ReceivedView::selected_row() const {
    const QModelIndex current = table_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Orders all the lines by likelihood: the row's candidates, then the other lines of its client,
// then the rest. With lines A and C of the row's client, B of another, and C the candidate, the
// result is C, A, B. The pointers lead into all_lines_ and hold only until show_run() replaces it.
std::vector<const LineChoice*> ReceivedView::choices_for(const pellinor::ReceivedRow& row) const {
    std::vector<const LineChoice*> out;
    const auto add = [&](auto&& take) {
        for (const LineChoice& c : all_lines_) {
            // Compares addresses, so a line taken by an earlier pass isn't listed again, while two
            // entries with equal keys both stay.
            if (take(c) && std::find(out.begin(), out.end(), &c) == out.end()) {
                out.push_back(&c);
            }
        }
    };
    add([&](const LineChoice& c) {
        return std::find(row.candidates.begin(), row.candidates.end(), c.key) != row.candidates.end();
    });
    add([&](const LineChoice& c) { return c.key.first == row.client; });
    add([](const LineChoice&) { return true; });
    return out;
}

void ReceivedView::show_selected() {
    const int row = selected_row();
    // Cleared together with shown_choices_, so that no index can point at a key of the row shown
    // before.
    lines_->clear();
    shown_choices_.clear();
    if (row < 0) {
        reason_->setText(model_->rowCount() == 0 ? "No documents found." : "");
        confirm_->setEnabled(false);
        lines_->setEnabled(false);
        show_page();  // none
        return;
    }
    const pellinor::ReceivedRow& r = model_->row(row);
    // The row in full, for a table too narrow to show it.
    std::string says = r.file;
    if (!r.pages.empty()) {
        says += std::string(r.first_page == r.last_page ? ", page " : ", pages ") + r.pages;
    }
    // A missing form or payer still reads as a sentence: a row for scan.pdf with pages "2-3", no
    // form and the payer "Bank" begins "scan.pdf, pages 2-3: a document from Bank".
    if (!r.form.empty() || !r.payer.empty()) {
        says += ": " + (r.form.empty() ? std::string("a document") : r.form) + (r.payer.empty() ? "" : " from " + r.payer);
    }
    if (!r.client.empty()) {
        says += ", for " + (r.client_shown.empty() ? r.client : r.client_shown);
    }
    says += ". " + r.outcome_text() + (r.lines.empty() ? "" : " as " + pellinor::text::join(r.lines, "; ")) +
            (r.ocr ? " (read by OCR)" : "");
    reason_->setText(q(says));
    // A document ticked its lines, or could not be read: nothing to confirm.
    const bool open = r.outcome != ReceivedOutcome::received && r.outcome != ReceivedOutcome::unreadable;
    if (open) {
        for (const LineChoice* c : choices_for(r)) {
            // The first item added to an empty combo box becomes its current one, so the likeliest
            // line is already chosen when the row is shown.
            lines_->addItem(c->shown);
            shown_choices_.push_back(c->key);
        }
    }
    lines_->setEnabled(open && !shown_choices_.empty());
    confirm_->setEnabled(open && !shown_choices_.empty());
    // Page numbers count within the file, so a document that starts on the file's page 4 opens
    // there, not on page 1.
    page_shown_ = r.first_page;
    show_page();
}

// Draws page_shown_ of the selected row. Without a row, or for an unreadable document, it drops
// the old picture and disables both buttons.
void ReceivedView::show_page() {
    const int row = selected_row();
    if (row < 0 || model_->row(row).outcome == ReceivedOutcome::unreadable) {
        image_ = QImage();
        marks_shown_ = 0;
        page_->clear();
        page_label_->clear();
        previous_->setEnabled(false);
        next_->setEnabled(false);
        return;
    }
    const pellinor::ReceivedRow& r = model_->row(row);
    // Keeps the page within the document, even where the file has more pages. It relies on
    // first_page not being above last_page.
    page_shown_ = std::clamp(page_shown_, r.first_page, r.last_page);
    image_ = qt_image(pellinor::received_page_picture(r.path, page_shown_, drawn_scale));
    marks_shown_ = 0;
    // A page that gave no picture gets no marks, but the label and buttons below are still set, so
    // the user can go on to the other pages.
    if (!image_.isNull()) {
        QPainter painter(&image_);
        painter.setPen(QPen(QColor("#E07000"), 3));
        for (const auto& [page, box] : r.marks) {
            if (page == page_shown_) {
                // Marks are in points, scaled here to the picture's pixels and widened by 3 on
                // each side so the frame stands clear of the words: x0 100 and x1 150 give a left
                // edge of 197 and a width of 106.
                painter.drawRect(QRectF(box.x0 * drawn_scale - 3, box.top * drawn_scale - 3,
                                        (box.x1 - box.x0) * drawn_scale + 6, (box.bottom - box.top) * drawn_scale + 6));
                ++marks_shown_;
            }
        }
    }
    const int count = r.last_page - r.first_page + 1;
    // Counted from the document's own first page: page 5 of the file, in a document on pages 4 to
    // 6, reads "Page 2 of 3".
    page_label_->setText(QString("Page %1 of %2").arg(page_shown_ - r.first_page + 1).arg(count));
    previous_->setEnabled(page_shown_ > r.first_page);
    next_->setEnabled(page_shown_ < r.last_page);
    fit_page();
}

// Scales from image_, never from the pixmap already shown, so repeated resizing doesn't blur the
// page further.
void ReceivedView::fit_page() {
    if (image_.isNull()) {
        page_->clear();
        return;
    }
    // The width left beside the scroll bar a page taller than the view has.
    const int bar = page_area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bar's width is taken off whether or not it shows, so its coming and going doesn't change
    // the page's size. An area 400 wide with a frame of 1 and a bar of 16 gives 380; 100 is the
    // least.
    const int width = std::max(100, page_area_->width() - 2 * page_area_->frameWidth() - bar - 2);
    page_->setPixmap(QPixmap::fromImage(image_.scaledToWidth(width, Qt::SmoothTransformation)));
}

void ReceivedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Done once, at the first real width: 1000 pixels become 600 and 400. Later resizes leave the
    // division to the splitter, so one the user has dragged isn't set back.
    if (!split_placed_ && width() > 0) {
        // The page large enough to see its words: two fifths of the width.
        split_placed_ = true;
        split_->setSizes({width() * 3 / 5, width() * 2 / 5});
    }
    fit_page();
}

// Return and the keypad's Enter open the selected document, as a double click does. Returning true
// keeps the key from the table; with no row selected the key goes on as usual.
bool ReceivedView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selected_row() >= 0) {
            emit open_asked(pellinor::native_text(model_->row(selected_row()).path));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
