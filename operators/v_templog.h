#pragma once
// The message buffer: diagnostic text collected for the messages shown to the
// user. The program has its own buffer; it writes no log file.

#include <QString>

extern QString BuforKomunikatow;
// Written behind each timestamp; the program never changes it.
extern QString EtykietaModulu;

void DopiszKomunikat(const QString &text);
// The text and CR LF.
void DopiszLinie(const QString &text);
void CzyscKomunikaty();
// "[yyyy-mm-dd hh:mm:ss:zzz] " + EtykietaModulu as one line, then the text as another.
void DopiszLinieZCzasem(const QString &text);
