// The extra-sheets reader: any bytes give sheets or a WorkbookReadError.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "workbook/xlsx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/pellinor-fuzz-workbook-" + std::to_string(getpid()) + ".xlsx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        pellinor::read_xlsx_sheets(path, std::size_t{64} << 20);
    } catch (const pellinor::WorkbookReadError&) {
    }
    std::remove(path.c_str());
    return 0;
}
