#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <string>

#include "batch/organizer_result.h"

class OrganizerDetail;
class PageView;
class QCheckBox;
class QLabel;
class QSplitter;
class QTableView;
class ResultsFilter;
class ResultsModel;

// The results of the last run: a row per organizer as it is read
// (ResultsModel), every column in view, sortable by any, "Problems only"
// and the number of rows above it; below it the organizer selected
// (OrganizerDetail), and beside them its pages (PageView): a line chosen
// below shows its box on its page, a box clicked on the page marks its
// line. The arrow keys move through the rows; Enter (or a double click)
// opens the selected organizer.
class ResultsView : public QWidget {
    Q_OBJECT

  public:
    // `failed`: the error colour of failed rows.
    explicit ResultsView(QColor failed, QWidget* parent = nullptr);

    // No rows, nothing selected.
    void clear();
    // A new run: cleared. `bold_labels`: the run writes the lines' labels
    // in bold.
    void start_run(bool bold_labels);
    // Rows for the results, at the end.
    void add(std::vector<std::shared_ptr<const pellinor::OrganizerResult>> results);
    // "Open Organizer" and "Save Inspection PDF..." can be pressed.
    void set_actions_enabled(bool enabled);

    ResultsModel& model() const { return *model_; }
    QTableView& table() const { return *table_; }
    OrganizerDetail& detail() const { return *detail_; }
    PageView& pages() const { return *pages_; }

  signals:
    void open_asked(const std::string& pdf_path);
    void save_inspection_asked(const std::string& pdf_path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void show_selected();
    void count_rows();
    void open_selected();

    ResultsModel* model_;
    ResultsFilter* filter_;
    QTableView* table_;
    QCheckBox* problems_;
    QLabel* count_;
    OrganizerDetail* detail_;
    PageView* pages_;
    QSplitter* split_;
    bool split_placed_ = false;  // the table and the page given their first widths
    bool bold_labels_ = false;
};
