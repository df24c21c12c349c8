// Writes an extra-sheets workbook that is small on disk and wide on paper:
// one sheet of ROWS rows, each holding one value in the last column (XFD).
//
//   bench_make_workbook ROWS OUT.xlsx
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "workbook/xlsx_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: bench_make_workbook ROWS OUT.xlsx\n");
        return 64;
    }
    try {
        pellinor::XlsxWriter wb(argv[2], argv[2]);
        wb.add_sheet("Far");
        const long rows = std::atol(argv[1]);
        for (long row = 0; row < rows; ++row) {
            wb.write_text(static_cast<std::uint32_t>(row), 16383, "note " + std::to_string(row));
        }
        wb.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
