#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/data_table.h"

// What a workbook's cell (and the XML of any Office document) can hold.
namespace pellinor {

// The most characters (code points) a workbook's cell holds.
inline constexpr std::size_t max_cell_characters = 32767;

// `text` as a cell holds it: without the characters XML cannot hold
// (control characters such as BEL and ESC, U+FFFE, U+FFFF), and, with
// `cut`, no longer than max_cell_characters.
std::string cell_text(std::string_view text, bool cut = true);

// Makes every text and document line of `table` one that the program's
// files can hold: the characters XML cannot hold left out and, with `cut`
// (the table goes into a workbook), each cell no longer than
// max_cell_characters (document lines past the limit left out of a cell of
// several). Returns what it changed, a line each (each once), naming the column and
// quoting the start of the text ("Documents \"W-2: ACME...\": cut from 40003
// to 32767 characters, the most a workbook cell holds").
std::vector<std::string> make_cells_writable(DataTable& table, bool cut);

}  // namespace pellinor
