/*
 * Runs one read, change and write pass over a PDF held in memory, with the edits and the writer's
 * options supplied by the caller.
 */
#include "rewrite.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace pellinor::builder {

std::string rewrite(const std::string& pdf, const std::function<void(QPDF&)>& change,
                    const std::function<void(QPDFWriter&)>& setup) {
    QPDF q;
    q.processMemoryFile("organizer", pdf.data(), pdf.size());
    change(q);
    QPDFWriter writer(q);
    writer.setOutputMemory();
    writer.setDeterministicID(true);
    // Comes after the ID setting above, so `setup` can replace it.
    if (setup) {
        setup(writer);
    }
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

}  // namespace pellinor::builder
