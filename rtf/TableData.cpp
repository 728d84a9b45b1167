/*
 * Turns a CTableData into RTF rows. ToRtf writes, for each row, RowHead's row properties, the cell
 * borders and right edges from CellDefinitions (built once and shared by every row), then each
 * cell's text from GetCell followed by \cell, and \row. Cells are read column-major, and a cell
 * that is out of range or absent is replaced by a message that then stands in the document.
 */
#include "rtf/TableData.h"

#include "rtf/LibraryText.h"

namespace {

std::string number(long long value) { return std::to_string(value); }

} // namespace

CTableData::CTableData() { Clear(); }

void CTableData::Clear()
{
    ColCount = 0;
    RowCount = 0;
    Cells.clear();
}

std::string CTableData::GetCell(int32_t row, int32_t column) const
{
    if (column > ColCount)
        return LibraryText("Błąd: Liczba kolumn w tabeli jest <") + number(ColCount)
               + LibraryText("> a zarządano dane z kolumny <") + number(column) + ">";
    if (row > RowCount)
        return LibraryText("Błąd: Liczba wierszy w tabeli jest <") + number(RowCount)
               + LibraryText("> a zarządano dane z wiersza <") + number(row) + ">";
    // Column-major and computed in 64 bits: with RowCount 3, row 1 of column 2 is index 2*3+1 = 7.
    // A negative row or column gives a negative index, which fails the range test and yields the
    // no-data message.
    const long long index = static_cast<long long>(column) * RowCount + row;
    if (index >= 0 && index < static_cast<long long>(Cells.size()))
        return Cells[size_t(index)];
    return LibraryText("Brak danych w tabeli dla wiersza <") + number(row)
           + LibraryText("> w kolumnie <") + number(column) + ">";
}

std::string CTableData::RowHead(int32_t row) const
{
    // Only the final row is flagged \lastrow: with RowCount 4 that is row 3.
    const bool last = row == RowCount - 1;
    return "\\trowd\\irow" + number(row) + "\\irowband" + number(row) + (last ? "\\lastrow" : "")
           + "\\trgaph40\\ltrrow\\trftsWidth2\\trwWidth5000";
}

// A width the caller left out counts as 0, so the cell edge stays where the
// previous one was instead of reading past the widths.
std::string CTableData::CellDefinitions() const
{
    std::string rtf;
    // The right edges accumulate: widths 10 and 20 give \cellx850 and \cellx2550 (10*85, then
    // 30*85).
    long long edge = 0;
    for (int32_t column = 0; column < ColCount; ++column) {
        if (size_t(column) < ColWidths.size())
            edge += ColWidths[size_t(column)];
        rtf += "\\clbrdrt\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs"
               "\\clbrdrl\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs\\cellx"
               + number(edge * kTwipsPerWidthUnit) + " ";
    }
    return rtf;
}

std::string CTableData::RowCells(int32_t row) const
{
    std::string rtf;
    for (int32_t column = 0; column < ColCount; ++column)
        rtf += GetCell(row, column) + "\\cell ";
    return rtf;
}

std::string CTableData::ToRtf() const
{
    std::string rtf;
    const std::string definitions = CellDefinitions();
    for (int32_t row = 0; row < RowCount; ++row)
        rtf += RowHead(row) + definitions + "\\pard\\intbl " + RowCells(row) + "\\row";
    // The closing \pard resets the paragraph properties, so the text after the table is no longer
    // \intbl.
    return rtf + "\\pard\\par";
}
