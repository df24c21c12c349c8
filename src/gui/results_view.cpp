/*
 * Lays out the results table, the details of the selected organizer and its pages, and keeps the
 * three in step. Results enter the model, pass through the filter and reach the table, which
 * measures new rows and shares its width among the columns. A change of the current row is mapped
 * back through the filter to the model, and the result found there is handed to both the detail
 * and the page pane. Requests to open or save leave as signals, for the owner of the view to carry
 * out. The line of rows shown is recounted after each change to the model or the filter made here.
 */
#include "results_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

#include "organizer_detail.h"
#include "page_view.h"
#include "results_model.h"

namespace {

// The table of results: whole rows selected one at a time, every column in
// view whatever the width (long texts cut at their end, whole in their
// tooltip and below the table), the run's order until a heading is clicked
// (a third click gives it back). One stop of Tab: the arrow keys move
// within it, and it selects its first row when it takes the focus.
class ResultsTable : public QTableView {
  public:
    explicit ResultsTable(QAbstractItemModel* model) {
        setObjectName("results_table");
        setModel(model);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setTabKeyNavigation(false);
        setWordWrap(false);
        setTextElideMode(Qt::ElideRight);
        // No scroll bar is needed because fit_columns() makes the columns fill the viewport's
        // width.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalHeader()->hide();
        darken_selection();
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
        QHeaderView* header = horizontalHeader();
        header->setSortIndicatorClearable(true);
        // Must come before sorting is enabled, which sorts at once by the indicated column; -1
        // indicates none and leaves the run's order.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        setSortingEnabled(true);
        // Fixed only stops the user from dragging the headings; resizeSection() in fit_columns()
        // still works.
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setStretchLastSection(false);
        // The model here is the filter, so the rows are numbered as the table shows them, and rows
        // that come back when the filter is lifted are measured as well.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            measure(first, last);
            fit_columns();
        });
        // The widest texts only grow as rows are added, so a reset is the one point where they
        // start again from zero.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            widest_ = {};
            fit_columns();
        });
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        fit_columns();
    }
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        if (!currentIndex().isValid() && model()->rowCount() > 0) {
            selectionModel()->setCurrentIndex(model()->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }

  private:
    // The selected row's ground darkened until its text reads at 4.5:1
    // (the desktop's blue is lighter than that in some appearances).
    void darken_selection() {
        QPalette p = palette();
        // The inactive group is treated too, so the selected row stays readable while another
        // window is active.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor text = p.color(group, QPalette::HighlightedText);
            QColor ground = p.color(group, QPalette::Highlight);
            // Each step moves the ground away from the text by a tenth: darker under light text,
            // lighter under dark. The limit of 20 ends the loop where 4.5 can't be reached, as
            // with a pure black ground, which lighter() leaves black.
            for (int i = 0; i < 20 && contrast(text, ground) < 4.5; ++i) {
                ground = text.lightness() > 127 ? ground.darker(110) : ground.lighter(110);
            }
            p.setColor(group, QPalette::Highlight, ground);
        }
        setPalette(p);
    }

    // The widest texts of the file, client and outcome of rows `first` to `last`.
    void measure(int first, int last) {
        const QFontMetrics metrics = fontMetrics();
        for (int r = first; r <= last; ++r) {
            // The two counts are left out, as their width comes from a heading; their entries stay
            // 0.
            for (const int c : {int(ResultsModel::file), int(ResultsModel::client), int(ResultsModel::outcome)}) {
                const int width = metrics.horizontalAdvance(model()->index(r, c).data().toString());
                widest_[static_cast<std::size_t>(c)] = std::max(widest_[static_cast<std::size_t>(c)], width);
            }
        }
    }

    // The counts as wide as their headings; the file and the client as wide
    // as their widest texts, the outcome the rest. Where that leaves the
    // outcome less than its widest text and less than two fifths, the file
    // and the client share three fifths as their widths ask.
    void fit_columns() {
        const QFontMetrics metrics = horizontalHeader()->fontMetrics();
        const int padding = 16;
        const int count = metrics.horizontalAdvance("Pages") + 24;
        const int left = std::max(0, viewport()->width() - 2 * count);
        // The heading sets a lower bound, so the columns of an empty table still have room for
        // their titles.
        auto need = [&](int column, const char* heading) {
            return std::max(widest_[static_cast<std::size_t>(column)], metrics.horizontalAdvance(heading) + 16) +
                   padding;
        };
        const int file_need = need(ResultsModel::file, "File");
        const int client_need = need(ResultsModel::client, "Client");
        const int names =
            std::min(file_need + client_need, left - std::min(need(ResultsModel::outcome, "Outcome"), left * 2 / 5));
        const int file = file_need + client_need > 0 ? names * file_need / (file_need + client_need) : 0;
        QHeaderView* header = horizontalHeader();
        header->resizeSection(ResultsModel::pages, count);
        header->resizeSection(ResultsModel::lines, count);
        header->resizeSection(ResultsModel::file, file);
        // The client takes what the file left, so the pixel lost in the whole-number division
        // isn't missing from the sum.
        header->resizeSection(ResultsModel::client, names - file);
        header->resizeSection(ResultsModel::outcome, left - names);
    }

    std::array<int, ResultsModel::column_count> widest_{};
};

}  // namespace

// The filter is built from the model, so model_ must stay declared before filter_ in the class.
// The widgets made here without a parent get one from the layout or splitter they are added to,
// which then sees to their deletion.
ResultsView::ResultsView(QColor failed, QWidget* parent)
    : QWidget(parent), model_(new ResultsModel(failed, this)), filter_(new ResultsFilter(model_)) {
    auto* table_column = new QWidget;
    auto* column = new QVBoxLayout(table_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* above = new QHBoxLayout;
    count_ = new QLabel;
    count_->setObjectName("results_count");
    problems_ = new QCheckBox("Pro&blems only");
    problems_->setObjectName("check_problems_only");
    problems_->setToolTip("Only the organizers that failed, were skipped or had nothing to request");
    above->addWidget(count_, 1);
    above->addWidget(problems_);
    column->addLayout(above);

    table_ = new ResultsTable(filter_);
    // Lets eventFilter() see the table's keys before the table does.
    table_->installEventFilter(this);
    detail_ = new OrganizerDetail;
    detail_->setObjectName("organizer_detail");
    auto* table_and_detail = new QSplitter(Qt::Vertical);
    table_and_detail->setObjectName("table_split");
    table_and_detail->setChildrenCollapsible(false);
    table_and_detail->addWidget(table_);
    table_and_detail->addWidget(detail_);
    column->addWidget(table_and_detail, 1);

    pages_ = new PageView;
    pages_->setObjectName("page_view");
    split_ = new QSplitter(Qt::Horizontal);
    split_->setObjectName("results_split");
    split_->setChildrenCollapsible(false);
    split_->addWidget(table_column);
    split_->addWidget(pages_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(split_);

    // The filter has to change first, as the count is taken from its rows.
    connect(problems_, &QCheckBox::toggled, this, [this](bool on) {
        filter_->set_problems_only(on);
        count_rows();
    });
    // The table gets its selection model along with its model, so this connection must come after
    // the table is built with the filter; setting another model later would leave it on the old
    // selection model.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ResultsView::show_selected);
    connect(table_, &QTableView::doubleClicked, this, &ResultsView::open_selected);
    connect(detail_, &OrganizerDetail::open_asked, this, &ResultsView::open_asked);
    connect(detail_, &OrganizerDetail::save_inspection_asked, this, &ResultsView::save_inspection_asked);
    connect(detail_, &OrganizerDetail::line_chosen, pages_, &PageView::select_line);
    connect(pages_, &PageView::line_chosen, detail_, &OrganizerDetail::mark_line);
    count_rows();
}

void ResultsView::clear() {
    model_->clear();
    // A model reset clears the table's current row without a signal, so the panes have to be
    // emptied by hand or they would keep the last run's organizer.
    show_selected();
    count_rows();
}

void ResultsView::start_run(bool bold_labels) {
    // Set before clear(), which already passes the flag on to the detail pane.
    bold_labels_ = bold_labels;
    clear();
}

void ResultsView::add(std::vector<std::shared_ptr<const pellinor::OrganizerResult>> results) {
    model_->add(std::move(results));
    count_rows();
}

void ResultsView::set_actions_enabled(bool enabled) {
    detail_->set_actions_enabled(enabled);
}

void ResultsView::show_selected() {
    // The table's rows are the filter's: with "Problems only" on, its row 0 may be row 3 of the
    // model. An invalid index maps to an invalid one, and both panes are then given a null result.
    const QModelIndex current = filter_->mapToSource(table_->currentIndex());
    const std::shared_ptr<const pellinor::OrganizerResult> result =
        current.isValid() ? model_->result(current.row()) : nullptr;
    detail_->show_result(result, bold_labels_);
    pages_->show_organizer(result);
}

void ResultsView::count_rows() {
    const int all = model_->rowCount();
    const int shown = filter_->rowCount();
    if (all == 0) {
        // Reads "1 organizer" or "12 organizers" when every row is shown, and "2 of 12 organizers"
        // when the filter hides some. If all rows are problems, the plain count stands even with
        // the filter on.
        count_->setText("No organizers read yet");
    } else if (shown == all) {
        count_->setText(QString("%1 organizer%2").arg(all).arg(all == 1 ? "" : "s"));
    } else {
        count_->setText(QString("%1 of %2 organizers").arg(shown).arg(all));
    }
}

void ResultsView::open_selected() {
    const QModelIndex current = filter_->mapToSource(table_->currentIndex());
    // With no current row, as in an empty table, Enter does nothing.
    if (current.isValid()) {
        emit open_asked(model_->result(current.row())->pdf_path);
    }
}

void ResultsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The halves are set once, at the first resize while the view is visible; later resizes keep
    // the widths the user has dragged. A width of 1001 gives 500 and 501.
    if (!split_placed_ && isVisible()) {
        split_placed_ = true;
        const int table = split_->width() / 2;
        split_->setSizes({table, split_->width() - table});
    }
}

// Return and the keypad's Enter are used up here, even when no row is current, so the table
// doesn't act on them as well. Other keys and events go on to the table.
bool ResultsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            open_selected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
