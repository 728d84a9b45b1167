/*
 * Runs one ProcOperator call. The caller's table of name/value pairs is read into settings and
 * result slots, and the named function becomes a set of chain flags. DaneOperatora then runs with
 * those flags once the library is initialised and the user manager is loaded. A bad table or a
 * failed initialisation gives status bits and a message, and any exception is caught inside.
 * Either way, the message buffer goes to the Komunikat slot and the working directory is put back
 * before the status returns.
 */
#include "operators/ProcOperator.h"

#include "operators/Biblioteka.h"
#include "operators/DaneOperatora.h"
#include "operators/MenedzerUzytkownikow.h"
#include "operators/v_templog.h"
#include "platform/os/Library.h"
#include "platform/text/Cp1250.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

// Upper bound for Tablica_Dlugosc_Pola: any larger length is cut down to this.
constexpr int kNajdluzszaWartosc = 1029;

QString Tekst(const char *t) { return t ? platform::text::fromCp1250(t) : QString(); }

// The match ignores case. A null name reads as empty, so it matches no pattern that has
// characters.
bool Nazwa(const char *nazwa, const char *wzor) { return Tekst(nazwa).compare(QLatin1String(wzor), Qt::CaseInsensitive) == 0; }

// A decimal count; -1 when the text is none.
int Liczba(const char *tekst)
{
    bool ok = false;
    const int n = Tekst(tekst).trimmed().toInt(&ok);
    // Only a non-negative whole number counts: " 12 " gives 12, while "-3", "x" or null give -1.
    return ok && n >= 0 ? n : -1;
}

struct TParametry {
    int flagi = 0;
    bool funkcja = false;
    QString nazwaFunkcji;
    // These three point into the caller's table and stay null when their pair is absent.
    const char *login = nullptr;
    const char *haslo = nullptr;
    const char *lacze = nullptr;
    QString katalogMenedzera;
    bool zleSloty = false;
};

// CzytajTabeleParametrow: the pairs up to the ending one; the result slots are
// skipped; a later pair of a name overrides an earlier one.
TParametry CzytajTabeleParametrow(TParaParametru *tablica, TWyniki &wyniki)
{
    TParametry p;
    for (int k = 0; tablica && tablica[k].Nazwa; ++k) {
        const TParaParametru &para = tablica[k];
        if (Nazwa(para.Nazwa, "Nazwa_funkcji")) {
            p.nazwaFunkcji = Tekst(para.Wartosc);
            const struct {
                const char *nazwa;
                int flagi;
            } funkcje[] = {{"LogujOperatora", flInteraktywny | flGlowny | flMapa | flKalnor},
                           {"DaneOperatoraMarvikVarsaKln", flGlowny | flMapa | flKalnor},
                           {"DaneOperatoraTylkoVarsa", flMapa}};
            // Each Nazwa_funkcji pair starts from no function, so a later unknown name cancels an
            // earlier known one.
            p.funkcja = false;
            p.flagi = 0;
            for (const auto &f : funkcje) {
                if (Nazwa(para.Wartosc, f.nazwa)) {
                    p.funkcja = true;
                    p.flagi = f.flagi;
                }
            }
        } else if (Nazwa(para.Nazwa, "KXMARVIKUSERDLL")) {
            const QString sciezka = platform::os::toLocalPath(Tekst(para.Wartosc).trimmed());
            // Only the directory of the given file path is kept, with a trailing slash: a path to
            // /opt/kx/user.so gives "/opt/kx/". An empty value clears it.
            p.katalogMenedzera = sciezka.isEmpty() ? QString() : QFileInfo(sciezka).absolutePath() + QLatin1Char('/');
        } else if (Nazwa(para.Nazwa, "Operator_Login")) {
            p.login = para.Wartosc;
        } else if (Nazwa(para.Nazwa, "Operator_Haslo")) {
            p.haslo = para.Wartosc;
        } else if (Nazwa(para.Nazwa, "Baza_Lacznik")) {
            p.lacze = para.Wartosc;
        } else if (Nazwa(para.Nazwa, "Tablica_Dlugosc_Pola")) {
            // The caller's value buffers hold this many characters.
            const int dlugosc = Liczba(para.Wartosc);
            // An unreadable or negative length leaves the buffer width as it was; 2000 becomes
            // 1029.
            if (dlugosc >= 0)
                wyniki.dlugoscPola = std::min(dlugosc, kNajdluzszaWartosc);
        } else if (Nazwa(para.Nazwa, "Tablica_Wynikow")) {
            const int n = Liczba(para.Wartosc);
            if (n < 0) {
                p.zleSloty = true;
                break;
            }
            wyniki.sloty = &tablica[k + 1];
            wyniki.indeks = 0;
            // The slots are the caller's buffers, not pairs to read; a count
            // beyond the ending pair is capped at the slots present, so that
            // nothing is written past them.
            int obecne = 0;
            // k moves past each counted slot, so the outer loop resumes after them. With a count
            // of 3 and two slots before the ending pair, obecne is 2 and the outer loop then meets
            // the ending pair.
            for (; obecne < n && tablica[k + 1].Nazwa; ++obecne)
                ++k;
            wyniki.liczba = obecne;
        }
    }
    return p;
}

} // namespace

int32_t ProcOperatorWykonaj(TParaParametru *tablica)
{
    TWyniki wyniki;
    uint32_t status = stBladWewnetrzny;
    // Saved so that the caller's working directory is put back at the end, whatever the chain did
    // to it.
    const QString biezacy = QDir::currentPath();
    try {
        TrybCichy = true;
        CzyscKomunikaty();
        ZapiszSlad(QStringLiteral("->ProcOperator:\r\n"));
        // Initialisation is tried on each call until it succeeds. Its failure is reported below,
        // and only after the table has been checked.
        if (!Zainicjowano)
            ZainicjujBiblioteke();
        const TParametry p = CzytajTabeleParametrow(tablica, wyniki);
        if (!p.katalogMenedzera.isEmpty())
            KatalogUserMgrIni = p.katalogMenedzera;
        if (p.zleSloty) {
            status = stBrakFunkcji;
            DopiszLinieZCzasem(QStringLiteral("f. ProcOperator :"));
            DopiszLinie(QStringLiteral("Niepoprawna liczba wyników w parametrze Tablica_Wynikow."));
        } else if (!p.funkcja) {
            status = stBrakFunkcji;
            DopiszLinieZCzasem(QStringLiteral("f. ProcOperator :"));
            DopiszLinie(p.nazwaFunkcji.isEmpty()
                            ? QStringLiteral("Nie wskazano funkcji (brak parametru Nazwa_funkcji).")
                            : QStringLiteral("Nieznana funkcja: ") + p.nazwaFunkcji);
        } else if (!Zainicjowano) {
            // The messages of the failed initialisation are in the buffer.
            status = stBladWewnetrzny;
        } else {
            LadujMenedzerUzytkownikow();
            status = uint32_t(DaneOperatora(wyniki, p.flagi, p.login, p.haslo, p.lacze));
        }
    } catch (...) {
        // Nothing may leave the library; the caller gets a refusal and the reason.
        status = stBladWewnetrzny;
        try {
            // The messages gathered before the exception are copied and appended again after the
            // error report.
            const QString bufor = BuforKomunikatow;
            ZglosBladProcedury(std::current_exception(), QStringLiteral(" :  f. ProcOperator :"));
            DopiszKomunikat(bufor);
            DopiszLinieZCzasem(QStringLiteral("f. ProcOperator :"));
            DopiszLinie(QStringLiteral("Niespodziewany błąd biblioteki; szczegóły w dzienniku błędów ") + PlikLogu);
        } catch (...) {
        }
    }
    try {
        // The message slot is written on success and on failure alike. This block swallows its own
        // errors so that nothing escapes.
        wyniki.Zapisz(QStringLiteral("Komunikat"), BuforKomunikatow);
        QDir::setCurrent(biezacy);
        // The status is traced as eight upper-case hex digits, e.g. 0x8000 as 00008000.
        ZapiszSlad(QStringLiteral("<-ProcOperator:") +
                   QStringLiteral("%1").arg(status, 8, 16, QLatin1Char('0')).toUpper() + QStringLiteral("\r\n"));
    } catch (...) {
    }
    return int32_t(status);
}
