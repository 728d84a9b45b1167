/*
 * Turns each object read from the file into its staged row after checking its attributes and
 * references for type, length and range. Sprawdzacz::operator() picks the columns by the object's
 * class and reads each through a Sprawdzenie, whose text, pattern, integer and reference readers
 * record only the first fault and mark the object refused through Odrzuc. A pattern check first
 * tries a hand-written recogniser for the commonest attributes and falls back to a regular
 * expression cached per thread. Columns are appended in their table's order even after a refusal,
 * so each row of a known class keeps its width.
 */
#include "outside/import/SprawdzenieSWDE.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace swde {

namespace {

// The whole-text pattern, compiled once for the whole file.
const QRegularExpression &Wyrazenie(const QString &wzor)
{
    // One cache a thread: the checks run on several.
    thread_local QHash<QString, QRegularExpression> skompilowane;
    // Looked up by the pattern text itself, so the first use of each pattern in a thread compiles
    // it and later uses reuse it.
    auto it = skompilowane.find(wzor);
    if (it == skompilowane.end())
        it = skompilowane.insert(wzor, QRegularExpression(QStringLiteral("^(?:%1)$").arg(wzor)));
    return *it;
}

// Whole texts that surely match the patterns of the commonest attributes,
// checked without the regular expression: a file has hundreds of thousands
// of them. What these do not take, the pattern itself judges.
using Pewne = bool (*)(QStringView);

// From i on, ASCII digits, at most doo of them and at least od; i moves past.
bool Cyfry(QStringView v, qsizetype &i, int od, int doo)
{
    const qsizetype p = i;
    // Stops after doo digits without failing. The callers' final check that i reached the end
    // refuses longer runs: 13 unsigned digits in PewnaLiczba leave i at 12 of 13.
    while (i < v.size() && i - p < doo && v[i] >= u'0' && v[i] <= u'9')
        ++i;
    // An od of 0 makes the digits optional.
    return i - p >= od;
}

bool Niezerowa(QStringView v, qsizetype &i)
{
    // The single digit 1–9 that keeps a number from starting with zero.
    if (i >= v.size() || v[i] < u'1' || v[i] > u'9')
        return false;
    ++i;
    return true;
}

// -?\d{1,12}
bool PewnaLiczba(QStringView v)
{
    qsizetype i = v.startsWith(u'-') ? 1 : 0;
    return Cyfry(v, i, 1, 12) && i == v.size();
}

// [1-9]\d{0,8}(/[1-9]\d{0,8})?
bool PewnyNumerDzialki(QStringView v)
{
    qsizetype i = 0;
    if (!Niezerowa(v, i) || !Cyfry(v, i, 0, 8))
        return false;
    // The second part is optional, but a slash with nothing valid after it fails here: "12/" and
    // "12/0" go on to the regular expression, which refuses them too.
    if (i < v.size() && v[i] == u'/') {
        ++i;
        if (!Niezerowa(v, i) || !Cyfry(v, i, 0, 8))
            return false;
    }
    return i == v.size();
}

// \d{1,8}(\.\d{1,4})?
bool PewnaPowierzchnia(QStringView v)
{
    qsizetype i = 0;
    if (!Cyfry(v, i, 1, 8))
        return false;
    // A dot must be followed by 1 to 4 digits, so "12." fails here and in the pattern alike.
    if (i < v.size() && v[i] == u'.') {
        ++i;
        if (!Cyfry(v, i, 1, 4))
            return false;
    }
    return i == v.size();
}

// \d{2}-\d{3}
bool PewnyKodPocztowy(QStringView v)
{
    qsizetype i = 0;
    // Exactly two digits, a hyphen and exactly three digits: "00-950" passes, "0-950" fails.
    if (!Cyfry(v, i, 2, 2) || i >= v.size() || v[i] != u'-')
        return false;
    ++i;
    return Cyfry(v, i, 3, 3) && i == v.size();
}

// Type and range checks of one object; the first fault refuses it.
class Sprawdzenie {
public:
    // Holds references to the file, the object and the fault list, so it must not outlive them.
    // One is made for each object checked.
    Sprawdzenie(const Plik &plik, Obiekt &o, QStringList &bledy) : plik_(plik), o_(o), bledy_(bledy) {}

    // A text attribute, null when absent or blank.
    QString tekst(const QString &nazwa, int dlugosc, bool wymagany = false)
    {
        // Surrounding whitespace is dropped before the length and pattern checks, and the trimmed
        // text is what gets staged.
        const QString v = plik_.wartosc(o_, nazwa).trimmed();
        if (v.isEmpty()) {
            if (wymagany)
                blad(QStringLiteral("brak atrybutu %1").arg(nazwa));
            return QString();
        }
        // A value that is too long refuses the object but is still returned, so the row keeps its
        // width.
        if (v.size() > dlugosc)
            blad(QStringLiteral("%1 ma %2 znaków, dozwolone najwyżej %3")
                     .arg(nazwa)
                     .arg(v.size())
                     .arg(dlugosc));
        return v;
    }
    QString wzor(const QString &nazwa, const QString &wyrazenie, const QString &opis,
                 bool wymagany = false, Pewne pewne = nullptr)
    {
        // 200 caps the length of any pattern-checked value before the pattern is tried.
        const QString v = tekst(nazwa, 200, wymagany);
        // The regular expression runs only when there is no recogniser or the recogniser did not
        // take the value. The message quotes at most 40 characters.
        if (!v.isNull() && !(pewne && pewne(v)) && !Wyrazenie(wyrazenie).match(v).hasMatch())
            blad(QStringLiteral("%1 %2 nie jest %3").arg(nazwa, Cudzyslow(v.left(40)), opis));
        return v;
    }
    // An integer from od to do; null when absent and not required.
    QString liczba(const QString &nazwa, qint64 od, qint64 doo, bool wymagany = false)
    {
        // The range is compared only while the object is not yet refused, because text that failed
        // the pattern has no number to compare.
        const QString v = wzor(nazwa, QStringLiteral("-?\\d{1,12}"), QStringLiteral("liczbą całkowitą"),
                               wymagany, PewnaLiczba);
        if (!v.isNull() && !zle_) {
            const qint64 n = v.toLongLong();
            if (n < od || n > doo)
                blad(QStringLiteral("%1 = %2 spoza zakresu %3–%4").arg(nazwa, v).arg(od).arg(doo));
        }
        // Written as the server would print it; mostly it already is.
        if (v.isNull() || (!v.startsWith(u'0') && !v.startsWith(QLatin1String("-0"))) || v == u'0')
            return v;
        // Leading zeros are dropped: "007" becomes "7", "-05" becomes "-5" and "-0" becomes "0". A
        // lone "0" is returned unchanged.
        return QString::number(v.toLongLong());
    }
    // The identifier of the one reference of the name; a required one missing
    // refuses the object.
    QString odwolanie(const QString &nazwa, bool wymagany = true)
    {
        QString wynik;
        int ile = 0;
        // Every reference of the name is counted, so a duplicate refuses the object, and the last
        // one seen is the one returned.
        for (const Odwolanie &r : plik_.odwolaniaObiektu(o_))
            if (r.nazwa == nazwa) {
                ++ile;
                wynik = r.id;
            }
        if (ile == 0 && wymagany)
            blad(QStringLiteral("brak odwołania R %1").arg(nazwa));
        if (ile > 1)
            blad(QStringLiteral("odwołanie R %1 występuje %2 razy").arg(nazwa).arg(ile));
        return wynik.isEmpty() ? QString() : wynik;
    }
    void blad(const QString &tekst)
    {
        // Only the first fault is reported and refuses the object; later ones are ignored.
        if (zle_)
            return;
        zle_ = true;
        Odrzuc(o_, tekst, bledy_);
    }
    bool zle() const { return zle_; }

private:
    const Plik &plik_;
    Obiekt &o_;
    QStringList &bledy_;
    bool zle_ = false;
};

// The postal-code pattern shared by every address.
const QString kKodP = QStringLiteral("\\d{2}-\\d{3}");

} // namespace

// Marks the object refused and adds a line giving its input line number, its class, at most 60
// characters of its id, and the reason.
void Odrzuc(Obiekt &o, const QString &tekst, QStringList &bledy)
{
    o.zly = true;
    bledy << QStringLiteral("wiersz %1: %2 %3: %4").arg(o.wiersz).arg(o.klasa, Cudzyslow(o.id.left(60)), tekst);
}

// The session number is turned into text once, since it opens every row.
Sprawdzacz::Sprawdzacz(const Plik &plik, int kop) : plik_(plik), kop_(QString::number(kop)) {}

void Sprawdzacz::operator()(Obiekt &o, QStringList &w, QStringList &bledy) const
{
    Sprawdzenie s(plik_, o, bledy);
    // An id that is empty or too long refuses the object, yet the row is still built.
    if (o.id.isEmpty() || o.id.size() > 60)
        s.blad(QStringLiteral("identyfikator obiektu pusty lub dłuższy niż 60 znaków"));
    const QString &k = o.klasa;
    // w is reused from one object to the next, hence cleared. Every row starts with the session
    // number and the object id.
    w.clear();
    w << kop_ << o.id;
    // Gives the five address columns in the order MIASTO, ULICA, NRD, NRM, KODP. Braced-list
    // elements are evaluated left to right, so the first fault reported follows that order.
    auto adres = [&] {
        return QStringList{s.tekst(QStringLiteral("MIASTO"), 40), s.tekst(QStringLiteral("ULICA"), 50),
                           s.tekst(QStringLiteral("NRD"), 50), s.tekst(QStringLiteral("NRM"), 10),
                           s.wzor(QStringLiteral("KODP"), kKodP, QStringLiteral("kodem pocztowym"), false,
                                  PewnyKodPocztowy)};
    };
    if (k == QLatin1String("G5JEW")) {
        QString teryt = s.wzor(QStringLiteral("TERYT"), QStringLiteral("\\d{6}_?\\d"),
                               QStringLiteral("kodem TERYT jednostki"), true);
        // The optional underscore is removed, so "123456_7" and "1234567" stage the same seven
        // digits.
        w << teryt.remove(u'_') << s.tekst(QStringLiteral("NAZWA"), 60);
    } else if (k == QLatin1String("G5OBR")) {
        w << s.tekst(QStringLiteral("NUMER"), 10, true) << s.tekst(QStringLiteral("NAZWA"), 60)
          << s.odwolanie(QStringLiteral("JEW"));
    } else if (k == QLatin1String("G5JDR")) {
        w << s.tekst(QStringLiteral("NUMER"), 20, true) << s.liczba(QStringLiteral("TYP"), 1, 3, true);
    } else if (k == QLatin1String("G5DZE")) {
        const QString numer = s.wzor(QStringLiteral("NUMER"), QStringLiteral("[1-9]\\d{0,8}(/[1-9]\\d{0,8})?"),
                                     QStringLiteral("numerem działki"), true, PewnyNumerDzialki);
        const QString arkusz = s.tekst(QStringLiteral("ARKUSZ"), 20);
        const QString pow = s.wzor(QStringLiteral("POW"), QStringLiteral("\\d{1,8}(\\.\\d{1,4})?"),
                                   QStringLiteral("powierzchnią w ha (do 4 miejsc po kropce)"), true,
                                   PewnaPowierzchnia);
        // The area "12.345" gives a scale of 3, while "1.5" and "12" give 2. The number "12/3" is
        // split into "12" and "3", and "12" alone leaves the second column null.
        const qsizetype kropka = pow.indexOf(u'.');
        const qsizetype kreska = numer.indexOf(u'/');
        const QString n2 = kreska < 0 ? QString() : numer.mid(kreska + 1);
        w << (kreska < 0 ? numer : numer.left(kreska)) << (n2.isEmpty() ? QString() : n2) << arkusz << pow
          << QString::number(kropka < 0 ? 2 : std::max<qsizetype>(2, pow.size() - kropka - 1))
          << s.odwolanie(QStringLiteral("OBR")) << s.odwolanie(QStringLiteral("JDR"));
    } else if (k == QLatin1String("G5BUD")) {
        w << s.odwolanie(QStringLiteral("DZE"));
    } else if (k == QLatin1String("G5LKL")) {
        w << s.odwolanie(QStringLiteral("BUD"));
    } else if (k == QLatin1String("G5OSF")) {
        w << s.tekst(QStringLiteral("NAZWISKO"), 50, true) << s.tekst(QStringLiteral("IMIE1"), 30)
          << s.tekst(QStringLiteral("IMIE2"), 30) << s.tekst(QStringLiteral("IMIEO"), 30)
          << s.tekst(QStringLiteral("IMIEM"), 30);
        // The column before PESEL is written as "1" for an odd tenth digit and "0" for an even
        // one, and is null when PESEL is absent or not 11 characters.
        const QString pesel = s.wzor(QStringLiteral("PESEL"), QStringLiteral("\\d{11}"),
                                     QStringLiteral("numerem PESEL"));
        // The tenth digit of PESEL is odd for a man.
        w << (pesel.size() == 11 ? QString::number(pesel.at(9).digitValue() % 2) : QString()) << pesel
          << adres();
    } else if (k == QLatin1String("G5INS")) {
        w << s.tekst(QStringLiteral("NAZWA"), 150, true);
        const QString rodzaj = s.liczba(QStringLiteral("RODZAJ"), 1, 99);
        // A RODZAJ from 32 to 35 refuses an institution. G5OSZ requires exactly that range.
        if (!rodzaj.isNull() && rodzaj.toInt() >= 32 && rodzaj.toInt() <= 35)
            s.blad(QStringLiteral("RODZAJ = %1 jest rodzajem podmiotu grupowego").arg(rodzaj));
        w << rodzaj
          << s.wzor(QStringLiteral("REGON"), QStringLiteral("\\d{9}|\\d{14}"), QStringLiteral("numerem REGON"))
          << s.wzor(QStringLiteral("NIP"), QStringLiteral("[0-9-]{10,13}"), QStringLiteral("numerem NIP"))
          << adres();
    } else if (k == QLatin1String("G5OSZ")) {
        w << s.tekst(QStringLiteral("NAZWA"), 150, true) << s.liczba(QStringLiteral("RODZAJ"), 32, 35, true)
          << QString();
    } else if (k == QLatin1String("G5MLZ")) {
        QStringList osoby;
        for (const Odwolanie &r : plik_.odwolaniaObiektu(o))
            if (r.nazwa == QLatin1String("OSF"))
                osoby << r.id;
        // Both references are staged in the order they appear; with fewer than two, the missing
        // ones give null columns.
        if (osoby.size() != 2)
            s.blad(QStringLiteral("małżeństwo wymaga dwóch odwołań R OSF, jest %1").arg(osoby.size()));
        w << osoby.value(0) << osoby.value(1);
    } else if (k == QLatin1String("G5UDZ")) {
        w << s.odwolanie(QStringLiteral("JDR")) << s.odwolanie(QStringLiteral("PODMIOT")) << QString()
          << s.liczba(QStringLiteral("KCH"), 0, 999, true);
        const QString ul = s.liczba(QStringLiteral("UL"), 1, 2147483647, true);
        const QString um = s.liczba(QStringLiteral("UM"), 1, 2147483647, true);
        // The comparison runs only while the object still stands, because a refused or missing
        // share has no number. For example, UL 3 with UM 2 refuses it.
        if (!s.zle() && ul.toLongLong() > um.toLongLong())
            s.blad(QStringLiteral("udział %1/%2 większy od całości").arg(ul, um));
        w << ul << um << s.liczba(QStringLiteral("GRUPA"), 0, 153);
    } else {
        // An unknown class leaves the row with only the session number and the id.
        s.blad(QStringLiteral("nieznana klasa obiektu"));
    }
}

} // namespace swde
