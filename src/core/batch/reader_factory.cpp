/*
 * Turns a run's request into the reader of its package, handing over the parent, the paths and the
 * ticked entries.
 */
#include <stdexcept>

#include "batch/batch_run.h"
#include "resources/qvn_cch_organizer.h"
#include "resources/qvn_drake_organizer.h"
#include "resources/qvn_lacerte_organizer.h"
#include "resources/qvn_ultratax_organizer.h"

namespace pellinor {

// The caller owns the reader returned and never gets null: a package without a reader throws, with
// its shown name in the message. Both CCH packages share one class, so r.product goes to that
// constructor alone.
std::unique_ptr<OrganizerReader> make_reader(const ReaderRequest& r) {
    switch (r.package) {
        case Package::cch_axcess:
        case Package::cch_prosystem:
            return std::make_unique<cch_organizer>(r.parent, r.pdf_file, r.organizer_file_path, r.product,
                                                   r.ticked_entries);
        case Package::drake:
            return std::make_unique<DrakeOrganizer>(r.parent, r.pdf_file, r.organizer_file_path,
                                                    r.ticked_entries);
        case Package::lacerte:
            return std::make_unique<lacerte_organizer>(r.parent, r.pdf_file, r.organizer_file_path,
                                                       r.ticked_entries);
        case Package::ultratax:
            return std::make_unique<ultratax_organizer>(r.parent, r.pdf_file, r.organizer_file_path,
                                                        r.ticked_entries);
        // Leaves the switch for the throw below, as a value outside the enum would.
        case Package::gosystem:
            break;
    }
    throw std::invalid_argument("No reader for " + package_info(r.package).name);
}

}  // namespace pellinor
