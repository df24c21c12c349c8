#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kept_settings.h"
#include "panel_section.h"
#include "resources/package_table.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The items checklist: "Refresh Items Checklist", one ticked box per
// checklist entry of the tax software's mapping file (eight in view), the
// mapping file in use, and "Inspect an Organizer...". The entries a user
// unticks are kept per tax software.
class ChecklistSection : public PanelSection {
    Q_OBJECT

  public:
    explicit ChecklistSection(KeptSettings& kept, QWidget* parent = nullptr);

    // Shows the checklist of `package` (named as the box names it), each
    // entry ticked unless the user unticked it for this package before.
    // Returns why it cannot: the mapping file's error (the entries loaded
    // last are shown again), or, for a package without a reader, that it
    // cannot be read (the checklist stays as it is).
    std::optional<std::string> load(pellinor::Package package, const QString& package_name);

    // The texts of the ticked entries, in checklist order.
    std::vector<std::string> get_checkbox_filter_pages() const;
    // The entries last loaded.
    const std::vector<std::string>& checkbox_list() const { return entries_; }

  signals:
    void refresh_asked();  // "Refresh Items Checklist"
    void inspect_asked();  // "Inspect an Organizer..."

  private:
    void keep_unticked() const;

    KeptSettings& kept_;
    QVBoxLayout* boxes_layout_;
    QScrollArea* frame_;
    QLabel* mapping_;
    std::vector<std::string> entries_;
    std::vector<QCheckBox*> boxes_;
    QString package_name_;  // the tax software whose entries are shown
};
