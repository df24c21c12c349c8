#include "results_model.h"

#include <QFont>
#include <QPalette>

using Outcome = pellinor::ReportRow::Outcome;

ResultsModel::ResultsModel(QColor failed, QObject* parent) : QAbstractTableModel(parent), failed_(failed) {}

void ResultsModel::clear() {
    beginResetModel();
    results_.clear();
    endResetModel();
}

void ResultsModel::add(std::shared_ptr<const pellinor::OrganizerResult> result) {
    const int row = static_cast<int>(results_.size());
    beginInsertRows({}, row, row);
    results_.push_back(std::move(result));
    endInsertRows();
}

const std::shared_ptr<const pellinor::OrganizerResult>& ResultsModel::result(int row) const {
    return results_.at(static_cast<std::size_t>(row));
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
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
            return row.outcome == Outcome::failed && row.read.pages == 0
                       ? QString()
                       : QString("%1 of %2").arg(row.read.pages_recognised).arg(row.read.pages);
        case lines:
            return QString::number(row.documents_listed);
        case outcome:
            switch (row.outcome) {
                case Outcome::documents_listed:
                    return "documents";
                case Outcome::no_documents:
                    return "nothing to request";
                case Outcome::skipped:
                    return "skipped: " + QString::fromStdString(row.detail);
                case Outcome::failed:
                    return "failed: " + QString::fromStdString(row.detail);
            }
    }
    return {};
}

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
            return index.column() == outcome || index.column() == file ? text(result, index.column())
                                                                       : QVariant();
        case sort_role:
            switch (index.column()) {
                case pages:
                    return row.read.pages_recognised;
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
            return row.outcome == Outcome::failed ? QVariant(failed_) : QVariant();
        case Qt::ForegroundRole:
            return row.outcome == Outcome::skipped ? QVariant(QPalette().color(QPalette::PlaceholderText))
                                                   : QVariant();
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
    if (orientation != Qt::Horizontal || section < 0 || section >= column_count) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The two long names on two lines, so that the columns stay narrow.
    static const char* const names[column_count] = {"File", "Client", "Pages\nrecognised", "Document\nlines",
                                                    "Outcome"};
    switch (role) {
        case Qt::DisplayRole:
            return QString(names[section]);
        case Qt::ToolTipRole:
            return QString(names[section]).replace('\n', ' ');
        default:
            return QAbstractTableModel::headerData(section, orientation, role);
    }
}

ResultsFilter::ResultsFilter(ResultsModel* model) : QSortFilterProxyModel(model), model_(model) {
    setSourceModel(model);
    setSortRole(ResultsModel::sort_role);
}

void ResultsFilter::set_problems_only(bool on) {
    problems_only_ = on;
    invalidateFilter();
}

bool ResultsFilter::filterAcceptsRow(int row, const QModelIndex&) const {
    return !problems_only_ || model_->result(row)->row.outcome != Outcome::documents_listed;
}
