#include "outside/import/PrzygotowanieSWDE.h"
#include "outside/import/SprawdzenieSWDE.h"

#include <QSet>
#include <algorithm>
#include <cstdint>

namespace swde {

namespace {

// What the file gives, table by table.
class Przygotowanie {
public:
    Przygotowanie(Plik &plik, QStringList &bledyTypu, QStringList &bledyOdwolan, int kop)
        : plik_(plik), obiekty_(plik.obiekty), bledyTypu_(bledyTypu), bledyOdwolan_(bledyOdwolan), kop_(kop)
    {
        dodaj(QStringLiteral("_jew"), {QStringLiteral("teryt"), QStringLiteral("nazwa")});
        dodaj(QStringLiteral("_obr"), {QStringLiteral("numer"), QStringLiteral("nazwa"), QStringLiteral("jew")});
        dodaj(QStringLiteral("_jdr"), {QStringLiteral("numer"), QStringLiteral("tjr")});
        dodaj(QStringLiteral("_dze"), {QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("arkusz"),
                                       QStringLiteral("pow"), QStringLiteral("dokl"), QStringLiteral("obr"),
                                       QStringLiteral("jdr")});
        dodaj(QStringLiteral("_bud"), {QStringLiteral("dze")});
        dodaj(QStringLiteral("_lkl"), {QStringLiteral("bud")});
        const QStringList adres{QStringLiteral("miasto"), QStringLiteral("ulica"), QStringLiteral("nrd"),
                                QStringLiteral("nrm"), QStringLiteral("kod_p")};
        dodaj(QStringLiteral("_osf"), QStringList{QStringLiteral("nazwisko"), QStringLiteral("imie1"),
                                                  QStringLiteral("imie2"), QStringLiteral("imieo"),
                                                  QStringLiteral("imiem"), QStringLiteral("plec"),
                                                  QStringLiteral("pesel")}
                                          + adres);
        dodaj(QStringLiteral("_ins"), QStringList{QStringLiteral("nazwa"), QStringLiteral("rodzaj"),
                                                  QStringLiteral("regon"), QStringLiteral("nip")}
                                          + adres);
        dodaj(QStringLiteral("_osz"), {QStringLiteral("nazwa"), QStringLiteral("rodzaj"), QStringLiteral("sklad")});
        dodaj(QStringLiteral("_mlz"), {QStringLiteral("osf1"), QStringLiteral("osf2")});
        dodaj(QStringLiteral("_udz"), {QStringLiteral("jdr"), QStringLiteral("podmiot"),
                                       QStringLiteral("podmiot_klasa"), QStringLiteral("kch"),
                                       QStringLiteral("ul"), QStringLiteral("um"), QStringLiteral("grupa")});
    }

    std::vector<Tabela> tabele;

    void przygotuj()
    {
        // Types and ranges first: a refused object is not there for the
        // references of the others. The rows of objects refused later leave
        // their tables at the end.
        sprawdzWszystkie();
        odrzucPowtorzone();
        sprawdzOdwolania();
        for (Tabela &t : tabele)
            usunOdrzucone(t);
    }

private:
    // Each object's table and the place of its row there, the rows in the
    // order of the file.
    void rozmiesc()
    {
        tabelaObiektu_.assign(obiekty_.size(), -1);
        wierszObiektu_.assign(obiekty_.size(), 0);
        std::vector<std::uint32_t> ile(tabele.size(), 0);
        for (size_t i = 0; i < obiekty_.size(); ++i)
            if (const Tabela *t = tabelaKlasy(obiekty_[i].klasa)) {
                const auto nr = size_t(t - tabele.data());
                tabelaObiektu_[i] = std::int8_t(nr);
                wierszObiektu_[i] = ile[nr]++;
            }
        // The large tables' room made on several threads: the first touch of
        // so much memory takes a while.
        KazdyRownolegle(tabele.size(), obiekty_.size(), [&](size_t nr) {
            Tabela &t = tabele[nr];
            t.wartosci.reserve(ile[nr] * size_t(t.kolumny.size()));
            GrubeStrony(t.wartosci);
            t.wartosci.resize(ile[nr] * size_t(t.kolumny.size()));
            t.obiekty.resize(ile[nr]);
        });
    }

    // Each object checked and its row made, the objects of a large file in
    // parts on several threads: the checks took a third of the importer's
    // time. The errors come in the order of the file all the same.
    void sprawdzWszystkie()
    {
        rozmiesc();
        bledyTypu_ += PoCzesciach(obiekty_.size(), [&](size_t od, size_t doo, QStringList &bledy) {
            const Sprawdzacz sprawdz(plik_, kop_);
            QStringList wiersz;
            for (size_t i = od; i < doo; ++i) {
                Obiekt &o = obiekty_[i];
                sprawdz(o, wiersz, bledy);
                if (tabelaObiektu_[i] < 0) {
                    o.zly = true;
                    continue;
                }
                Tabela &t = tabele[size_t(tabelaObiektu_[i])];
                t.obiekty[wierszObiektu_[i]] = std::uint32_t(i);
                // A row that is not the table's (a class written in small
                // letters) stays empty and leaves with the refused.
                if (wiersz.size() != t.kolumny.size()) {
                    o.zly = true;
                    continue;
                }
                std::move(wiersz.begin(), wiersz.end(), t.wartosci.begin() + wierszObiektu_[i] * t.kolumny.size());
            }
        });
    }

    // The second object of an identifier in its class is refused. Each
    // table's identifiers apart on a thread of their own; the refusals
    // reported in the order of the file.
    void odrzucPowtorzone()
    {
        idy_.resize(tabele.size());
        std::vector<std::vector<std::uint32_t>> powtorzone(tabele.size());
        KazdyRownolegle(tabele.size(), obiekty_.size(), [&](size_t nr) {
            QSet<QString> &idy = idy_[nr];
            idy.reserve(tabele[nr].wierszy());
            for (const std::uint32_t i : tabele[nr].obiekty) {
                if (obiekty_[i].zly)
                    continue;
                const qsizetype bylo = idy.size();
                idy.insert(obiekty_[i].id);
                if (idy.size() == bylo)
                    powtorzone[nr].push_back(i);
            }
        });
        std::vector<std::uint32_t> wszystkie;
        for (const auto &p : powtorzone)
            wszystkie.insert(wszystkie.end(), p.begin(), p.end());
        std::sort(wszystkie.begin(), wszystkie.end());
        for (const std::uint32_t i : wszystkie)
            Odrzuc(obiekty_[i], QStringLiteral("identyfikator powtórzony w pliku"), bledyTypu_);
    }

    // A class a reference may lead to, and the identifiers of its objects
    // staged.
    struct Cel {
        QString klasa;
        const QSet<QString> *idy;
    };
    std::vector<Cel> cele(std::initializer_list<QString> klasy)
    {
        std::vector<Cel> c;
        for (const QString &k : klasy) {
            const Tabela *t = tabelaKlasy(k);
            c.push_back(Cel{k, t ? &idy_[size_t(t - tabele.data())] : nullptr});
        }
        return c;
    }

    // The class the reference leads to. A reference the file cannot resolve
    // is reported, and the object staged with it, for the land register may
    // hold the object already.
    QString sprawdzOdw(const Obiekt &o, const QString &nazwa, const QString &id, const std::vector<Cel> &cele,
                       QStringList &bledy) const
    {
        if (id.isNull())
            return QString();
        for (const Cel &c : cele)
            if (c.idy && c.idy->contains(id))
                return c.klasa;
        int wiersz = o.wiersz;
        for (const Odwolanie &r : plik_.odwolaniaObiektu(o))
            if (r.nazwa == nazwa && r.id == id)
                wiersz = r.wiersz;
        bledy << QStringLiteral("wiersz %1: %2 %3: odwołanie R %4 do nieznanego obiektu %5")
                     .arg(wiersz)
                     .arg(o.klasa, Cudzyslow(o.id.left(60)), nazwa, Cudzyslow(id.left(60)));
        return QString();
    }

    // The references of a large file's objects in parts on several threads,
    // the faults reported in the order of the file.
    void sprawdzOdwolania()
    {
        const std::vector<Cel> jew = cele({QStringLiteral("G5JEW")}), obr = cele({QStringLiteral("G5OBR")}),
                               jdr = cele({QStringLiteral("G5JDR")}), dze = cele({QStringLiteral("G5DZE")}),
                               bud = cele({QStringLiteral("G5BUD")}), osf = cele({QStringLiteral("G5OSF")});
        const std::vector<Cel> podmiot = cele({QStringLiteral("G5OSF"), QStringLiteral("G5MLZ"),
                                               QStringLiteral("G5INS"), QStringLiteral("G5OSZ")});
        const std::vector<Cel> czlonek = cele({QStringLiteral("G5OSF"), QStringLiteral("G5MLZ"),
                                               QStringLiteral("G5INS")});
        const QString JEW = QStringLiteral("JEW"), OBR = QStringLiteral("OBR"), JDR = QStringLiteral("JDR"),
                      DZE = QStringLiteral("DZE"), BUD = QStringLiteral("BUD"), OSF = QStringLiteral("OSF"),
                      PODMIOT = QStringLiteral("PODMIOT");
        bledyOdwolan_ += PoCzesciach(obiekty_.size(), [&](size_t od, size_t doo, QStringList &b) {
            for (size_t i = od; i < doo; ++i) {
                const Obiekt &o = obiekty_[i];
                if (o.zly)
                    continue;
                // The class's columns, after kop and id_ob.
                Tabela &t = tabele[size_t(tabelaObiektu_[i])];
                const auto kol = [&t, w = wierszObiektu_[i]](qsizetype nr) -> QString & {
                    return t.wartosc(w, 2 + nr);
                };
                const QString &k = o.klasa;
                if (k == QLatin1String("G5OBR")) {
                    sprawdzOdw(o, JEW, kol(2), jew, b);
                } else if (k == QLatin1String("G5DZE")) {
                    sprawdzOdw(o, OBR, kol(5), obr, b);
                    sprawdzOdw(o, JDR, kol(6), jdr, b);
                } else if (k == QLatin1String("G5BUD")) {
                    sprawdzOdw(o, DZE, kol(0), dze, b);
                } else if (k == QLatin1String("G5LKL")) {
                    sprawdzOdw(o, BUD, kol(0), bud, b);
                } else if (k == QLatin1String("G5MLZ")) {
                    sprawdzOdw(o, OSF, kol(0), osf, b);
                    sprawdzOdw(o, OSF, kol(1), osf, b);
                } else if (k == QLatin1String("G5UDZ")) {
                    sprawdzOdw(o, JDR, kol(0), jdr, b);
                    const QString klasa = sprawdzOdw(o, PODMIOT, kol(1), podmiot, b);
                    kol(2) = klasa.isNull() ? QString() : klasa.mid(2);
                } else if (k == QLatin1String("G5OSZ")) {
                    QStringList sklad;
                    for (const Odwolanie &r : plik_.odwolaniaObiektu(o)) {
                        if (r.nazwa != QLatin1String("SKLAD"))
                            continue;
                        const QString klasa = sprawdzOdw(o, r.nazwa, r.id, czlonek, b);
                        if (!klasa.isNull())
                            sklad << klasa.mid(2) + u':' + r.id;
                    }
                    kol(2) = TablicaTekstow(sklad);
                }
            }
        });
    }

    // Drops the rows of the objects refused after their rows were made.
    void usunOdrzucone(Tabela &t) const
    {
        const qsizetype n = t.kolumny.size();
        qsizetype zostaje = 0;
        for (qsizetype w = 0; w < t.wierszy(); ++w) {
            if (obiekty_[t.obiekty[size_t(w)]].zly)
                continue;
            if (zostaje != w) {
                std::move(t.wartosci.begin() + w * n, t.wartosci.begin() + (w + 1) * n,
                          t.wartosci.begin() + zostaje * n);
                t.obiekty[size_t(zostaje)] = t.obiekty[size_t(w)];
            }
            ++zostaje;
        }
        t.wartosci.erase(t.wartosci.begin() + zostaje * n, t.wartosci.end());
        t.obiekty.resize(size_t(zostaje));
    }

    void dodaj(const QString &nazwa, const QStringList &kolumny)
    {
        tabele.push_back(Tabela{nazwa, QStringList{QStringLiteral("kop"), QStringLiteral("id_ob")} + kolumny, {}, {}});
    }
    // The table of a class: G5DZE into _dze. Each class the file names is
    // looked up once.
    Tabela *tabelaKlasy(const QString &klasa)
    {
        for (const auto &[k, t] : klasy_)
            if (k == klasa)
                return t;
        Tabela *tabela = nullptr;
        if (klasa.startsWith(QLatin1String("G5")))
            for (Tabela &t : tabele)
                if (QStringView(t.nazwa).mid(1).compare(QStringView(klasa).mid(2), Qt::CaseInsensitive) == 0)
                    tabela = &t;
        klasy_.emplace_back(klasa, tabela);
        return tabela;
    }

    // A PostgreSQL array literal of texts.
    static QString TablicaTekstow(const QStringList &elementy)
    {
        QStringList cz;
        for (QString e : elementy) {
            e.replace(u'\\', QStringLiteral("\\\\"));
            e.replace(u'"', QStringLiteral("\\\""));
            cz << u'"' + e + u'"';
        }
        return u'{' + cz.join(u',') + u'}';
    }

    Plik &plik_;
    std::vector<Obiekt> &obiekty_;
    QStringList &bledyTypu_;
    QStringList &bledyOdwolan_;
    int kop_;
    std::vector<std::pair<QString, Tabela *>> klasy_;
    // The table of each object (-1 for none) and its row there.
    std::vector<std::int8_t> tabelaObiektu_;
    std::vector<std::uint32_t> wierszObiektu_;
    // The identifiers of the objects staged, table by table.
    std::vector<QSet<QString>> idy_;
};

} // namespace

std::vector<Tabela> PrzygotujTabele(Plik &plik, QStringList &bledyTypu, QStringList &bledyOdwolan, int kop)
{
    Przygotowanie przygotowanie(plik, bledyTypu, bledyOdwolan, kop);
    przygotowanie.przygotuj();
    return std::move(przygotowanie.tabele);
}

} // namespace swde
