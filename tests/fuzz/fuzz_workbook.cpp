// The extra-sheets reader: any bytes give sheets or a WorkbookReadError.
// An input that is not a zip archive is taken as the parts of one, split
// at lines "----" (workbook, its relationships, shared strings, first
// sheet), so the fuzzer reaches the XML past the archive's checksums.
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx_reader.h"

namespace {

void write_parts(const std::string& path, std::string_view input) {
    static const char* const names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                        "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 4) {
        const std::size_t at = input.find("\n----\n", start);
        parts.emplace_back(
            input.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            break;
        }
        start = at + 6;
    }
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        zip_source_t* source = zip_source_buffer(zip, parts[i].data(), parts[i].size(), 0);
        zip_file_add(zip, names[i], source, ZIP_FL_OVERWRITE);
    }
    zip_close(zip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/pellinor-fuzz-workbook-" + std::to_string(getpid()) + ".xlsx";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.starts_with("PK")) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        write_parts(path, input);
    }
    try {
        pellinor::read_xlsx_sheets(path);
    } catch (const pellinor::WorkbookReadError&) {
    }
    std::remove(path.c_str());
    return 0;
}
