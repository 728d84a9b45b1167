/*
 * Checks the global message buffer: text is appended as written, each line ends in \r\n, a stamped
 * entry adds a bracketed date and time to the millisecond, and clearing empties the buffer.
 */
#include "operators/v_templog.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Templog, BufferCollectsTextLinesAndStampedEntries)
{
    // Cleared first so that anything earlier tests left in the buffer is dropped.
    CzyscKomunikaty();
    DopiszKomunikat("Błąd ładowania ");
    DopiszLinie("KXVeltaUser");
    DopiszLinieZCzasem("Brak klucza KORVEX w sekcji [DLL]");
    const QRegularExpression expected(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(Błąd ładowania KXVeltaUser\r\n)"
                       R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] Moduł\r\n)"
                       R"(Brak klucza KORVEX w sekcji \[DLL\]\r\n)")));
    EXPECT_TRUE(expected.match(BuforKomunikatow).hasMatch()) << BuforKomunikatow.toStdString();

    CzyscKomunikaty();
    EXPECT_TRUE(BuforKomunikatow.isEmpty());
}
