#pragma once
// A bordered table for a "_tabela" bookmark: counts, column-major cells and
// column widths in units of 85 twips.

#include "rtf/KxArray.h"

#include <cstdint>
#include <string>

class CTableData {
public:
    CTableData();

    // Empties the counts and the cells; the widths stay.
    void Clear();

    // The cell's text, or a Polish message that then appears in the document
    // in the cell's place.
    std::string GetCell(int32_t row, int32_t column) const;

    // The whole table as RTF rows spanning the text width.
    std::string ToRtf() const;

    int32_t ColCount = 0;
    int32_t RowCount = 0;
    CKxArray<std::string> Cells;
    CKxArray<int32_t> ColWidths;

    static constexpr int kTwipsPerWidthUnit = 85;

private:
    std::string RowHead(int32_t row) const;
    std::string CellDefinitions() const;
    std::string RowCells(int32_t row) const;
};
