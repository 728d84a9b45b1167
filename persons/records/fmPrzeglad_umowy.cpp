/*
 * Lists the contracts linked through M_UMOWA_OBIEKT to one object, and opens TfmED_Umowa to add,
 * edit or pick one. ListaLinkow shows the list; this class supplies the statement, the column
 * headings and the editor.
 */
#include "persons/records/fmPrzeglad_umowy.h"

#include "persons/records/fmED_Umowa.h"
#include "platform/ui/DBGrid.h"

// Kind and way of use come from outer joins, so a contract with neither is still listed, with
// those columns empty. A link shows while its kz is empty or equals :kz, or for any :arch above 0.
TfmPrzeglad_umowy::TfmPrzeglad_umowy(QWidget *parent)
    : ListaLinkow(
          parent, odlaczanie_linkow::TabelaLinkow::Umowy,
          QStringLiteral("select u.kod,uo.kod as kod1, s1.opis as rodzaj_umowy, u.data, u.data_koniec, "
                         "s2.opis as sposob, u.sygnatura, u.opis,\n"
                         "uo.data1, uo.kz1, uo.datax, uo.kz,uo.kto1, uo.ktox\n"
                         "from M_UMOWA_OBIEKT uo join M_UMOWA u on uo.kum=u.kod\n"
                         "left outer join M_SLOWNIK s1 on u.rodzaj=s1.kod\n"
                         "left outer join M_SLOWNIK s2 on u.sposob=s2.kod\n"
                         "where uo.obiekt_rodzaj= :rodzaj and obiekt= :obiekt\n"
                         "and (uo.kz is null or uo.kz= :kz or :arch >0)\n"
                         "order by data desc"),
          {{QStringLiteral("cZ"), QStringLiteral(".")},
           {QStringLiteral("rodzaj_umowy"), QStringLiteral("Rodzaj umowy")},
           {QStringLiteral("sygnatura"), QStringLiteral("Sygnatura")},
           {QStringLiteral("data"), QStringLiteral("Data umowy")},
           {QStringLiteral("data_koniec"), QStringLiteral("Data zak. umowy")},
           {QStringLiteral("sposob"), QStringLiteral("Sposób wyk. przedmiotu umowy")},
           {QStringLiteral("opis"), QStringLiteral("Opis dodatkowy umowy")},
           {QStringLiteral("data1"), QStringLiteral("Data utw.")},
           {QStringLiteral("datax"), QStringLiteral("Data us.")},
           {QStringLiteral("kto1"), QStringLiteral("Login tw.")},
           {QStringLiteral("ktox"), QStringLiteral("Login us.")},
           {QStringLiteral("kz1"), QStringLiteral("Id zm. tw.")},
           {QStringLiteral("kz"), QStringLiteral("Id zm. us.")}})
{
    setObjectName(QStringLiteral("fmPrzeglad_umowy"));
    setWindowTitle(QStringLiteral("Umowy dla działki"));
    DBGrid1->setColumnWidth(1, 160);
    DBGrid1->setColumnWidth(6, 260);
}

// Unlike the claims list, no type is passed. The returned key is the saved, edited or picked
// contract, or 0 when a new one was neither saved nor picked.
int TfmPrzeglad_umowy::EdytujRekord(int kod)
{
    TfmED_Umowa edytor(this);
    edytor.RodzajObiektu = RodzajObiektu;
    edytor.Obiekt = Obiekt;
    edytor.Kod = kod;
    edytor.exec();
    return edytor.Kod;
}
