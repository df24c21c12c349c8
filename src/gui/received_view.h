#pragma once

#include <QAbstractTableModel>
#include <QImage>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "intake/receiving.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableView;
class QToolButton;

// The documents of a matching run, a row each in the folder's order:
// "File", "Pages", "Client", "Form", "Payer", "Line", "Outcome" (the words of
// the workbook "Received Documents"). A row to review stands in italics,
// one that could not be read in grey; the outcome's reason is its tooltip.
class ReceivedModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { file, pages, client, form, payer, line, outcome, column_count };
    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(std::vector<pellinor::ReceivedRow> rows);
    const pellinor::ReceivedRow& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<pellinor::ReceivedRow> rows_;
};

// A line of the list a document can be confirmed as, as the chooser shows it.
struct LineChoice {
    pellinor::LineKey key;
    QString shown;  // "W-2: Acme Manufacturing Inc (John A and Mary Smith)"
};

// What a matching run found: the documents (ReceivedModel) and, for the
// one selected, its outcome in full, its page with the words that decided
// it marked ("Previous page", "Page 1 of 2", "Next page" across the
// document's pages), and "This document is:" with the lines it may be (its
// candidates first, then its client's other lines, then every other
// client's) and "Tick as Received", for a document the office has looked
// at.
// Enter (or a double click) opens the selected document's file.
class ReceivedView : public QWidget {
    Q_OBJECT

  public:
    explicit ReceivedView(QWidget* parent = nullptr);

    // Shows the run's documents, the row selected before selected again;
    // `lines`: every line of the list, in its order.
    void show_run(const pellinor::ReceivedDocuments& run, std::vector<LineChoice> lines);

    ReceivedModel& model() const { return *model_; }
    QTableView& table() const { return *table_; }
    QComboBox& lines() const { return *lines_; }
    QPushButton& confirm() const { return *confirm_; }
    // The page shown, with its marks; null when none is.
    const QImage& page_image() const { return image_; }
    // The number of marks drawn on the page shown.
    int marks_shown() const { return marks_shown_; }

  signals:
    // "Tick as Received": the document of row `row` is line `line`.
    void confirm_asked(std::size_t row, const pellinor::LineKey& line);
    void open_asked(const std::string& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void show_selected();
    void show_page();
    void fit_page();
    // The lines the document of `row` may be confirmed as, best first.
    std::vector<const LineChoice*> choices_for(const pellinor::ReceivedRow& row) const;
    int selected_row() const;

    ReceivedModel* model_;
    QTableView* table_;
    QLabel* reason_;
    QToolButton* previous_;
    QLabel* page_label_;
    QToolButton* next_;
    QScrollArea* page_area_;
    QLabel* page_;
    QComboBox* lines_;
    QPushButton* confirm_;
    QSplitter* split_;
    std::vector<LineChoice> all_lines_;
    std::vector<pellinor::LineKey> shown_choices_;  // what lines_ offers, in its order
    int page_shown_ = 0;                            // of the file
    QImage image_;
    int marks_shown_ = 0;
    bool split_placed_ = false;  // the table and the page given their first widths
};
