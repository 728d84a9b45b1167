/*
 * Collects diagnostic text in one global buffer through the append functions. The program build
 * adds only timestamped lines. The library build adds more: ZglosBladProcedury flushes the whole
 * buffer to the error log and clears it. ZapiszDoLoga needs PlikLogu set, or it returns -1. The
 * trace is written only after WlaczSledzenie has found the marker file, and ZapiszSlad checks the
 * marker again on every line.
 */
#include "operators/v_templog.h"

#include <QDateTime>

#ifdef KXU_BIBLIOTEKA
#include "platform/text/Cp1250.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>
#endif

QString BuforKomunikatow;
QString EtykietaModulu = QStringLiteral("Moduł");

void DopiszKomunikat(const QString &text) { BuforKomunikatow += text; }

void DopiszLinie(const QString &text)
{
    BuforKomunikatow += text;
    BuforKomunikatow += QStringLiteral("\r\n");
}

void CzyscKomunikaty() { BuforKomunikatow.clear(); }

#ifndef KXU_BIBLIOTEKA

void DopiszLinieZCzasem(const QString &text)
{
    // Two lines: the timestamp and the label, then the text.
    DopiszLinie(QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss:zzz] "))
                + EtykietaModulu);
    DopiszLinie(text);
}

#else

QString SciezkaModulu;
QString PlikLogu;
bool SledzenieWlaczone = false;
QString PlikSledzenia;

QString ZnacznikCzasu()
{
    // A two-digit year and no milliseconds, unlike the program's stamp.
    return QDateTime::currentDateTime().toString(QStringLiteral("[yy-MM-dd hh:mm:ss] "));
}

void DopiszLinieZCzasem(const QString &text)
{
    DopiszLinie(ZnacznikCzasu() + EtykietaModulu);
    DopiszLinie(text);
}

void DopiszKomunikatPChar(const char *text)
{
    // A null pointer adds nothing; the bytes are decoded as Windows-1250.
    if (text)
        DopiszKomunikat(platform::text::fromCp1250(text));
}

namespace {

QString NazwaKlasy(const std::type_info &typ)
{
    int status = 0;
    // On failure, or when the name cannot be demangled, the raw name is used; freeing the null
    // result is a no-op.
    char *nazwa = abi::__cxa_demangle(typ.name(), nullptr, nullptr, &status);
    const QString wynik = QString::fromLatin1(status == 0 && nazwa ? nazwa : typ.name());
    std::free(nazwa);
    return wynik;
}

} // namespace

void ZglosBladProcedury(const std::exception_ptr &error, const QString &label)
{
    QString klasa = QStringLiteral("?");
    QString tresc;
    try {
        // With a null exception_ptr nothing is rethrown, so the class stays "?" and the message
        // stays empty.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        klasa = NazwaKlasy(typeid(e));
        tresc = QString::fromUtf8(e.what());
    } catch (...) {
        // An exception not derived from std::exception keeps the class "?".
        tresc = QStringLiteral("Nieznany błąd.");
    }
    DopiszLinieZCzasem(QStringLiteral("Niespodziewany błąd procedury ") + SciezkaModulu + label);
    DopiszLinie(klasa);
    DopiszLinie(tresc);
    // The log entry holds everything collected so far, not just this error, and the buffer is then
    // emptied.
    ZapiszDoLoga(BuforKomunikatow);
    CzyscKomunikaty();
}

int ZapiszDoLoga(const QString &text)
{
    if (PlikLogu.isEmpty())
        return -1;
    QFile plik(PlikLogu);
    // The file is opened and closed on each call, so every entry is appended on its own.
    if (!plik.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return -1;
    const QByteArray bajty = (text + QStringLiteral("\n")).toUtf8();
    // Returns 0 only when every byte was written.
    return plik.write(bajty) == bajty.size() ? 0 : -1;
}

int ZapiszDoLogaZCzasem(const QString &text)
{
    return ZapiszDoLoga(ZnacznikCzasu() + EtykietaModulu + QStringLiteral("\r\n") + text);
}

char *KopiaPChar(const QString &text)
{
    // An empty text gives null, not an empty string.
    if (text.isEmpty())
        return nullptr;
    const QByteArray bajty = platform::text::toCp1250(text);
    char *kopia = static_cast<char *>(std::malloc(size_t(bajty.size()) + 1));
    if (!kopia)
        return nullptr;
    std::memcpy(kopia, bajty.constData(), size_t(bajty.size()));
    kopia[bajty.size()] = '\0';
    return kopia;
}

// Checked only here; deleting the marker later stops the trace, because ZapiszSlad checks again.
void WlaczSledzenie() { SledzenieWlaczone = !PlikSledzenia.isEmpty() && QFileInfo::exists(PlikSledzenia); }

int ZapiszSlad(const QString &text)
{
    if (!SledzenieWlaczone || !QFileInfo::exists(PlikSledzenia))
        return 0;
    QFile plik(PlikSledzenia);
    if (plik.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QByteArray bajty = (ZnacznikCzasu() + text).toUtf8();
        if (plik.write(bajty) == bajty.size() && plik.flush())
            return 0;
    }
    // The failed text goes to the error log together with the file's error, so it is not lost.
    ZapiszDoLogaZCzasem(QStringLiteral("Błąd w procedurze zapisu do pliku testowego : ") +
                        PlikSledzenia + QStringLiteral("\r\n") + plik.errorString() +
                        QStringLiteral("\r\nZapisywany tekst:\r\n") + text);
    return -1;
}

#endif
