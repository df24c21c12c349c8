#pragma once

#include <string>
#include <utility>

#include "batch/reading_use.h"
#include "resources/qvn_document_list.h"

namespace pellinor {

// The document request list of a run: every organizer's rows join the list
// in folder order; at the end the list is named and written in the chosen
// layout and file type.
class DocumentListUse : public ReadingUse {
  public:
    // Renames the list's first column to "Client Counter" when the
    // package numbers its rows by their place in the run.
    void start(const RunSettings& settings) override;
    // Adds the organizer's rows. Throws std::invalid_argument (a fault of
    // the program) when they do not fit the list.
    void take(const OrganizerReading& reading) override;
    // Writes the list: "Data exported to {path}" (the folder for separate
    // files), or the file-in-use answer or the write failure in error
    // colour; no_data, writing nothing, when the list has no rows.
    End finish(const Finish& run) override;

    const document_list& list() const { return list_; }

  private:
    document_list list_;
};

// The file-name prefix: the override with each of < > : " / \ | ? *
// replaced by "_", or "Document Request List" when the override is empty.
std::string export_prefix(const std::string& name_override);

}  // namespace pellinor
