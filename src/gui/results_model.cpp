/*
 * Holds the results of a run as shared pointers in the order they arrive and answers a view's
 * questions about them, one role of one cell at a time. The cell texts come from one function, so
 * display, tooltips and text sorting agree, while the counts sort through a role of their own. A
 * filter proxy on top hides rows by outcome and asks the model directly for the result behind a
 * source row. The contrast calculation here also serves the results table, which picks its
 * selection colour by it.
 */
#include "results_model.h"

#include <QFont>
#include <QPalette>
#include <algorithm>
#include <cmath>

using Outcome = pellinor::ReportRow::Outcome;

// Each channel is made linear before weighting, then the lighter luminance is divided by the
// darker, so the order of the arguments makes no difference. The 0.05 on both sides keeps black
// from dividing by zero. A grey of 0.5 per channel has a luminance of about 0.214, which gives
// 1.05 / 0.264, about 3.98, against white: too little for text.
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ResultsModel::ResultsModel(QColor failed, QObject* parent) : QAbstractTableModel(parent), failed_(failed) {}

void ResultsModel::clear() {
    beginResetModel();
    results_.clear();
    endResetModel();
}

// An empty batch must return early, since its last row would come before its first. With 3 rows
// held and 2 added, the inserted range is 3 to 4, both ends included.
void ResultsModel::add(std::vector<std::shared_ptr<const pellinor::OrganizerResult>> results) {
    if (results.empty()) {
        return;
    }
    const int first = static_cast<int>(results_.size());
    beginInsertRows({}, first, first + static_cast<int>(results.size()) - 1);
    for (auto& r : results) {
        results_.push_back(std::move(r));
    }
    endInsertRows();
}

// The row counts in this model's order, so a row of a sorted or filtered table has to be mapped to
// the source first. A row out of range throws std::out_of_range.
const std::shared_ptr<const pellinor::OrganizerResult>& ResultsModel::result(int row) const {
    return results_.at(static_cast<std::size_t>(row));
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a cell has no rows beneath it, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(results_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

QString ResultsModel::text(const pellinor::OrganizerResult& result, int column) {
    const pellinor::ReportRow& row = result.row;
    switch (column) {
        case file:
            return QString::fromStdString(row.file_name);
        case client:
            return QString::fromStdString(row.read.client_name.empty() ? row.read.client_number
                                                                       : row.read.client_name);
        case pages:
            // A failed organizer without a page count shows a blank cell rather than "0"; a failed
            // one whose pages were counted still shows them.
            return row.outcome == Outcome::failed && row.read.pages == 0 ? QString()
                                                                          : QString::number(row.read.pages);
        case lines:
            return QString::number(row.documents_listed);
        case outcome:
            return QString::fromStdString(row.outcome_text());
    }
    return {};
}

QString ResultsModel::pages_and_forms(const pellinor::OrganizerResult& result) {
    const pellinor::ReadingSummary& read = result.row.read;
    const QString pages = QString("%1 page%2").arg(read.pages).arg(read.pages == 1 ? "" : "s");
    if (read.forms_read.empty()) {
        return pages + "; no form read";
    }
    QStringList forms;
    for (const std::string& f : read.forms_read) {
        forms << QString::fromStdString(f);
    }
    return pages + "; forms read: " + forms.join(", ");
}

namespace {

// Judged from the application's palette at each call, so colours asked for after a change of
// appearance follow it.
bool dark() {
    return QPalette().color(QPalette::Base).lightness() < 128;
}

}  // namespace

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const pellinor::OrganizerResult& result = *results_[static_cast<std::size_t>(index.row())];
    const pellinor::ReportRow& row = result.row;
    switch (role) {
        case Qt::DisplayRole:
            return text(result, index.column());
        case Qt::ToolTipRole:
            return index.column() == pages ? pages_and_forms(result) : text(result, index.column());
        // Counts go out as numbers, so 9 sorts before 10, where as texts "10" would come first. A
        // failed row with a blank page cell sorts as 0.
        case sort_role:
            switch (index.column()) {
                case pages:
                    return row.read.pages;
                case lines:
                    return row.documents_listed;
                default:
                    return text(result, index.column()).toLower();
            }
        case Qt::TextAlignmentRole:
            return index.column() == pages || index.column() == lines
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // An empty QVariant leaves the ground to the view's own palette.
            return row.outcome == Outcome::failed ? QVariant(failed_) : QVariant();
        case Qt::ForegroundRole:
            // Colours whose contrast with their ground is at least 4.5:1 (the error colour is
            // light in the light appearance and dark in the dark one).
            if (row.outcome == Outcome::failed) {
                return QColor(dark() ? Qt::white : Qt::black);
            }
            return row.outcome == Outcome::skipped ? QVariant(QColor(dark() ? "#A6A6A6" : "#595959")) : QVariant();
        case Qt::FontRole:
            if (row.outcome == Outcome::no_documents) {
                QFont italic;
                italic.setItalic(true);
                return italic;
            }
            return {};
        default:
            return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Keeps the section within the two arrays below; vertical headings and other sections go to
    // the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= column_count) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Both arrays are indexed by section, so their order must stay that of the Column enum.
    static const char* const names[column_count] = {"File", "Client", "Pages", "Lines", "Outcome"};
    static const char* const tips[column_count] = {"The organizer's file", "The client's names or number",
                                                   "The organizer's pages (the forms read in each row's tip)",
                                                   "The document lines it gave", "What came of it"};
    switch (role) {
        case Qt::DisplayRole:
            return QString(names[section]);
        case Qt::ToolTipRole:
            return QString(tips[section]);
        default:
            return QAbstractTableModel::headerData(section, orientation, role);
    }
}

// The model is the filter's source and its parent too, so the filter is deleted with it.
ResultsFilter::ResultsFilter(ResultsModel* model) : QSortFilterProxyModel(model), model_(model) {
    setSourceModel(model);
    setSortRole(ResultsModel::sort_role);
}

void ResultsFilter::set_problems_only(bool on) {
    problems_only_ = on;
    // Has the rows already present judged again; the changed flag alone would leave the table as
    // it was.
    invalidateFilter();
}

// The row is the source model's, so it needs no mapping. The model stores new results before it
// ends the insertion, so the result is there when a new row is judged.
bool ResultsFilter::filterAcceptsRow(int row, const QModelIndex&) const {
    return !problems_only_ || model_->result(row)->row.outcome != Outcome::documents_listed;
}
