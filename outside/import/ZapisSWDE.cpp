#include "outside/import/ZapisSWDE.h"

#include <QByteArray>
#include <algorithm>
#include <future>

namespace swde {

namespace {

// A value in COPY's text format.
// Encoded into UTF-8 in place: converting each of the million values into a
// byte array of its own took more than the rest of the writing.
// Written through a pointer into room made once for the value (three bytes
// a character at most): appending byte by byte took a third of the writing.
void Pole(QByteArray &out, const QString &v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    const QChar *z = v.constData();
    const qsizetype n = v.size();
    const qsizetype poczatek = out.size();
    out.resize(poczatek + 3 * n);
    char *d = out.data() + poczatek;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = z[i].unicode();
        if (u < 0x80) {
            switch (u) {
            case '\\': *d++ = '\\', *d++ = '\\'; break;
            case '\t': *d++ = '\\', *d++ = 't'; break;
            case '\n': *d++ = '\\', *d++ = 'n'; break;
            case '\r': *d++ = '\\', *d++ = 'r'; break;
            default: *d++ = char(u);
            }
        } else if (u < 0x800) {
            *d++ = char(0xC0 | (u >> 6));
            *d++ = char(0x80 | (u & 0x3F));
        } else if (!z[i].isSurrogate()) {
            *d++ = char(0xE0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        } else {
            const qsizetype dl = z[i].isHighSurrogate() && i + 1 < n && z[i + 1].isLowSurrogate() ? 2 : 1;
            const QByteArray utf8 = QStringView(z + i, dl).toUtf8();
            d = std::copy(utf8.begin(), utf8.end(), d);
            i += dl - 1;
        }
    }
    out.resize(d - out.constData());
}

// The table's rows in COPY's text format.
QByteArray TekstCopy(const Tabela &t)
{
    QByteArray tekst;
    tekst.reserve(qsizetype(t.wartosci.size()) * 12);
    const qsizetype n = t.kolumny.size();
    for (qsizetype w = 0; w < t.wierszy(); ++w) {
        for (qsizetype i = 0; i < n; ++i) {
            if (i)
                tekst += '\t';
            Pole(tekst, t.wartosci[size_t(w * n + i)]);
        }
        tekst += '\n';
    }
    return tekst;
}

void Wykonaj(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok)
        throw Przerwanie{QStringLiteral("Błąd serwera: %1").arg(BladPolaczenia(c))};
}

} // namespace

QString BladPolaczenia(PGconn *c) { return QString::fromUtf8(PQerrorMessage(c)).trimmed(); }

void Zapisz(PGconn *c, const std::vector<Tabela> &tabele, Postep &postep)
{
    // The text of every table made at once, each on a thread of its own,
    // while the server takes the tables before it: the server waited for
    // the text of each table as long as it took to store it.
    std::vector<std::future<QByteArray>> teksty;
    qint64 wszystkie = 0;
    for (const Tabela &t : tabele) {
        teksty.push_back(std::async(t.wierszy() ? std::launch::async : std::launch::deferred,
                                    [&t] { return TekstCopy(t); }));
        wszystkie += qint64(t.wierszy());
    }
    qint64 wyslane = 0;
    Wykonaj(c, "begin");
    for (size_t k = 0; k < tabele.size(); ++k) {
        const Tabela &t = tabele[k];
        if (t.wierszy() == 0)
            continue;
        const QByteArray sql = QStringLiteral("copy gmina.%1 (%2) from stdin")
                                   .arg(t.nazwa, t.kolumny.join(QStringLiteral(", ")))
                                   .toUtf8();
        PGresult *r = PQexec(c, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            throw Przerwanie{QStringLiteral("Błąd serwera: %1").arg(BladPolaczenia(c))};
        const QByteArray tekst = teksty[k].get();
        // In pieces of a megabyte, which the server starts on as they come.
        constexpr qsizetype kKawalek = 1 << 20;
        for (qsizetype od = 0; od < tekst.size(); od += kKawalek)
            if (PQputCopyData(c, tekst.constData() + od, int(std::min(kKawalek, tekst.size() - od))) != 1)
                throw Przerwanie{QStringLiteral("Błąd serwera: %1").arg(BladPolaczenia(c))};
        if (PQputCopyEnd(c, nullptr) != 1)
            throw Przerwanie{QStringLiteral("Błąd serwera: %1").arg(BladPolaczenia(c))};
        bool dobrze = true;
        while (PGresult *wynik = PQgetResult(c)) {
            dobrze = dobrze && PQresultStatus(wynik) == PGRES_COMMAND_OK;
            PQclear(wynik);
        }
        if (!dobrze)
            throw Przerwanie{QStringLiteral("Błąd zapisu tabeli gmina.%1: %2").arg(t.nazwa, BladPolaczenia(c))};
        wyslane += qint64(t.wierszy());
        postep.pozycja(wyslane, wszystkie);
    }
    Wykonaj(c, "commit");
}

} // namespace swde
