#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QSortFilterProxyModel>
#include <memory>
#include <vector>

#include "batch/organizer_result.h"

// The contrast of two colours, from 1 (the same) to 21 (black on white), as
// the accessibility guidelines reckon it from their relative luminance;
// text reads at 4.5 or more.
double contrast(const QColor& a, const QColor& b);

// The results of a run, one row per organizer in the order they were read
// (the folder's, as the list's): "File", "Client" (names as people write
// them, else the client number), "Pages" (the organizer's; the forms read
// in the tooltip), "Lines" (document lines, a count) and "Outcome"
// ("Documents", "Nothing to request", "Skipped: {why}", "Failed: {why}"):
// the facts and words of the run report's rows. A failed row stands on
// `failed` (the error colour), a skipped one in grey and one with nothing
// to request in italics; every row's text keeps a contrast of 4.5:1 with
// its ground, in light and dark appearances.
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { file, client, pages, lines, outcome, column_count };
    // What the columns sort by: texts without regard to case, counts as numbers.
    static constexpr int sort_role = Qt::UserRole;

    explicit ResultsModel(QColor failed, QObject* parent = nullptr);

    void clear();
    // Adds the results as rows at the end, in one step.
    void add(std::vector<std::shared_ptr<const pellinor::OrganizerResult>> results);
    // The result of row `row` (below rowCount()).
    const std::shared_ptr<const pellinor::OrganizerResult>& result(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The texts of a row's cells, as the table shows them.
    static QString text(const pellinor::OrganizerResult& result, int column);
    // "5 pages; forms read: Wages, Interest Income": the pages and forms of a row.
    static QString pages_and_forms(const pellinor::OrganizerResult& result);

  private:
    QColor failed_;
    std::vector<std::shared_ptr<const pellinor::OrganizerResult>> results_;
};

// The results as the table shows them: sorted by the column the user
// chose (the run's order when none), and with "Problems only" the
// organizers that failed, were skipped or had nothing to request.
class ResultsFilter : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    explicit ResultsFilter(ResultsModel* model);

    void set_problems_only(bool on);

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

  private:
    ResultsModel* model_;
    bool problems_only_ = false;
};
