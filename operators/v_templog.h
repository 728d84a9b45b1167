#pragma once
// The message buffer: diagnostic text collected for the messages shown to the
// user. Compiled into the program and into the operator library, each with a
// buffer of its own. The program's variant writes no log file; the library's
// (built with KXU_BIBLIOTEKA) adds the error log beside the library, the call
// trace and copies of texts handed to callers.

#include <QString>

#include <exception>

extern QString BuforKomunikatow;
// Written behind each timestamp; the program never changes it.
extern QString EtykietaModulu;

void DopiszKomunikat(const QString &text);
// The text and CR LF.
void DopiszLinie(const QString &text);
void CzyscKomunikaty();
// The timestamp + EtykietaModulu as one line, then the text as another. The
// program stamps "[yyyy-mm-dd hh:mm:ss:zzz] ", the library "[yy-mm-dd hh:mm:ss] ".
void DopiszLinieZCzasem(const QString &text);

#ifdef KXU_BIBLIOTEKA

// The library file's full path, and its error log (that path + ".log").
extern QString SciezkaModulu;
extern QString PlikLogu;
// The call trace: on while the marker file exists (checked for every line).
extern bool SledzenieWlaczone;
extern QString PlikSledzenia;

// The library's timestamp, "[yy-mm-dd hh:mm:ss] ".
QString ZnacznikCzasu();

void DopiszKomunikatPChar(const char *text);
// Appends "Niespodziewany błąd procedury " + SciezkaModulu + label, the
// exception's class and message, writes the whole buffer to the error log as
// one entry and empties the buffer.
void ZglosBladProcedury(const std::exception_ptr &error, const QString &label);
// Appends the text and CR LF to the error log; 0, or -1 when that fails.
int ZapiszDoLoga(const QString &text);
int ZapiszDoLogaZCzasem(const QString &text);
// A newly allocated zero-terminated Windows-1250 copy (freed with KXUFree);
// null for an empty text.
char *KopiaPChar(const QString &text);

// Switches the trace on when PlikSledzenia exists.
void WlaczSledzenie();
// Appends the timestamp + text (which carries its own CR LF) to the trace
// file; 0, or -1 when that fails (then the error log says why).
int ZapiszSlad(const QString &text);

#endif
