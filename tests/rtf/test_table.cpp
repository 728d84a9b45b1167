// Tables: cells taken column-major, edges from the running sum of widths,
// the last row marked, and texts in place of missing cells.

#include "RtfFixture.h"

namespace {

// The four borders of a cell, each single and 15 twips wide, then \cellx, whose edge number the
// caller appends.
const std::string kBorders = "\\clbrdrt\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs"
                             "\\clbrdrl\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs\\cellx";

// The row index appears in both \irow and \irowband, and \lastrow marks only the final row.
std::string rowHead(int row, bool last)
{
    return "\\trowd\\irow" + std::to_string(row) + "\\irowband" + std::to_string(row)
           + (last ? "\\lastrow" : "") + "\\trgaph40\\ltrrow\\trftsWidth2\\trwWidth5000";
}

// One border block per cell, each followed by its right edge in twips and a blank.
std::string edges(const std::vector<int> &twips)
{
    std::string rtf;
    for (int edge : twips)
        rtf += kBorders + std::to_string(edge) + " ";
    return rtf;
}

} // namespace

class Table : public RtfFixture {
protected:
    // Generates a document holding just this table's bookmark and returns the text between the
    // bookmark's marks.
    std::string table(int columns, int rows, const std::vector<QString> &cells,
                      const std::vector<int32_t> &widths)
    {
        DocumentDescription d;
        d.addTable("t_tabela", columns, rows, cells, widths);
        return between(generate(d, "{\\rtf1 " + bookmark("t_tabela") + "}"), "t_tabela");
    }
};

TEST_F(Table, CellsAreColumnMajorAndEdgesAddUp)
{
    // 3 rows x 3 columns; the cell in row r, column c is element c * 3 + r.
    const std::string rtf = table(3, 3, {"a0", "a1", "a2", "b0", "b1", "b2", "c0", "c1", "c2"}, {18, 17, 6});
    // Widths are in units of 85 twips. The running sums 18, 35 and 41 give 1530, 2975 and 3485.
    const std::string cellEdges = edges({1530, 2975, 3485});
    std::string expected;
    for (int row = 0; row < 3; ++row) {
        const std::string r = std::to_string(row);
        expected += rowHead(row, row == 2) + cellEdges + "\\pard\\intbl a" + r + "\\cell b" + r
                    + "\\cell c" + r + "\\cell \\row";
    }
    // Every table ends with a closing paragraph, after its rows.
    EXPECT_EQ(rtf, expected + "\\pard\\par");
}

TEST_F(Table, OneRowIsTheLastRow)
{
    // Cell text is copied as it stands, so a control word inside it such as \qr passes into the
    // row. The edge is 20 * 85 = 1700.
    EXPECT_EQ(table(1, 1, {"\\qr 12,50"}, {20}),
              rowHead(0, true) + edges({1700}) + "\\pard\\intbl \\qr 12,50\\cell \\row\\pard\\par");
}

TEST_F(Table, NoRowsGiveOnlyTheClosingParagraph)
{
    // With 0 rows, no row or edge text is written.
    EXPECT_EQ(table(2, 0, {}, {5, 5}), "\\pard\\par");
}

TEST_F(Table, MissingCellsShowWhereDataIsMissing)
{
    // 2 rows x 3 columns with only 4 cells: column 2 has no data.
    const std::string rtf = table(3, 2, {"a0", "a1", "b0", "b1"}, {1, 1, 1});
    EXPECT_NE(rtf.find("a0\\cell b0\\cell Brak danych w tabeli dla wiersza <0> w kolumnie <2>\\cell "),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("a1\\cell b1\\cell Brak danych w tabeli dla wiersza <1> w kolumnie <2>\\cell "),
              std::string::npos)
        << rtf;
}

TEST_F(Table, MissingWidthsKeepTheLastEdge)
{
    const std::string rtf = table(3, 1, {"a", "b", "c"}, {10});
    // Only the first edge is given: 10 * 85 = 850. Columns with no width add nothing, so they
    // repeat 850.
    EXPECT_EQ(rtf, rowHead(0, true) + edges({850, 850, 850}) + "\\pard\\intbl a\\cell b\\cell c\\cell \\row\\pard\\par");
}

TEST_F(Table, NullCellIsEmpty)
{
    DocumentDescription d;
    d.addTable("t_tabela", 2, 1, {"a", "b"}, {1, 1});
    useTemplate(d, "{\\rtf1 " + bookmark("t_tabela") + "}");
    TRtfDataRec data = d.record();
    TRtfTableRec table = data.Tables[0];
    // The record's cells are replaced with an array whose second value is a null pointer.
    const TRtfCellValueRec cells[] = {"a", nullptr};
    table.Cells = cells;
    data.Tables = &table;
    // Calls the library directly on the altered record, in place of generate, and reads the output
    // file afterwards.
    ASSERT_EQ(library_.makeRtfDocument(&data), kxRtfOk);
    EXPECT_NE(readFile("wynik.rtf").toStdString().find("\\pard\\intbl a\\cell \\cell \\row"), std::string::npos);
}
