/*
 * Lists the claims or proceedings linked through M_SPRAWA_OBIEKT to one object, and opens
 * TfmED_sprawa to add or edit one. ListaLinkow shows the list; this class supplies the statement,
 * the column headings and the Typ filter.
 */
#include "persons/records/fmPrzeglad_sprawy.h"

#include "persons/records/fmED_sprawa.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

// A link row shows while its kz is empty or equals :kz, or for any :arch above 0; the newest links
// come first.
TfmPrzeglad_sprawy::TfmPrzeglad_sprawy(QWidget *parent)
    : ListaLinkow(
          parent, odlaczanie_linkow::TabelaLinkow::Sprawy,
          QStringLiteral("select s.kod,so.kod as kod1, s1.opis as rodzaj_sprawy, s.opis as opis_sprawy,\n"
                         "so.kz, so.kz1, so.datax, so.data1, so.ktox, so.kto1,so.ksp\n"
                         "from M_SPRAWA_OBIEKT so join M_SPRAWA s on so.ksp=s.kod\n"
                         "left outer join M_SLOWNIK s1 on s1.kod=s.rodzaj\n"
                         "where so.obiekt= :obiekt and so.obiekt_rodzaj= :rodzaj and s.typ= :typ\n"
                         "and (so.kz is null or so.kz= :kz or :arch >0)\n"
                         "order by so.data1 desc"),
          {{QStringLiteral("cZ"), QStringLiteral(".")},
           {QStringLiteral("rodzaj_sprawy"), QStringLiteral("Rodzaj")},
           {QStringLiteral("opis_sprawy"), QStringLiteral("Opis")},
           {QStringLiteral("data1"), QStringLiteral("Data utw.")},
           {QStringLiteral("datax"), QStringLiteral("Data us.")},
           {QStringLiteral("kto1"), QStringLiteral("Login tw.")},
           {QStringLiteral("ktox"), QStringLiteral("Login us.")},
           {QStringLiteral("kz1"), QStringLiteral("Id zm. tw.")},
           {QStringLiteral("kz"), QStringLiteral("Id. zm. us.")}})
{
    setObjectName(QStringLiteral("fmPrzeglad_sprawy"));
    setWindowTitle(QStringLiteral("Lista spraw/roszczeń dla działki"));
    // Typ is still 1 here; UstawParametry passes on a value the caller sets later.
    Q->setParam(QStringLiteral("typ"), Typ);
    DBGrid1->setColumnWidth(1, 220);
    DBGrid1->setColumnWidth(2, 420);
}

void TfmPrzeglad_sprawy::UstawParametry() { Q->setParam(QStringLiteral("typ"), Typ); }

// Kod 0 opens a new record. The key returned is whatever the editor holds on close, which stays 0
// if a new record was never saved.
int TfmPrzeglad_sprawy::EdytujRekord(int kod)
{
    TfmED_sprawa edytor(this);
    edytor.Typ = Typ;
    edytor.RodzajObiektu = RodzajObiektu;
    edytor.Obiekt = Obiekt;
    edytor.Kod = kod;
    edytor.exec();
    return edytor.Kod;
}
