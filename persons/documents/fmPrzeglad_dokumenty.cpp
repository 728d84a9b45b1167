/*
 * Lists the documents linked to one object, through ListaLinkow. The query joins each link row of
 * M_DOKUMENT_OBIEKT to its document and to the dictionary descriptions of kind and source. It
 * keeps only the rows of the bound object key and kind that pass the visibility rule of register
 * changes. The class fills the calculated basis column, makes rows bold and edits a record through
 * the document editor. A document picked inside that editor is then linked to the object.
 * OtworzDokumentyObiektu shows such a list modally for any object.
 */
#include "persons/documents/fmPrzeglad_dokumenty.h"

#include "app/Globals.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "parcels/changes/RegulyZmian.h"
#include "persons/documents/fmED_dokument.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"

using platform::db::Query;
using platform::ui::DBNavigator;

// The statement ends in "and " so that the condition from reguly_zmian completes the where clause.
// The order puts links with a nonzero basis flag first, then the newest document date, then the
// link key.
TfmPrzeglad_dokumenty::TfmPrzeglad_dokumenty(QWidget *parent)
    : ListaLinkow(
          parent, odlaczanie_linkow::TabelaLinkow::Dokumenty,
          QStringLiteral("select d.kod,dd.kod as kod1, d.kodSIT, s.opis as rodzaj_dokumentu, d.sygnatura, "
                         "s1.opis as zrodlo,\n"
                         "d.data_dok, d.data_upraw, d.data_wplywu, d.opis, d.data, d.kwota,\n"
                         "dd.podstawa, dd.kz, dd.kz1, dd.datax, dd.data1, dd.ktox, dd.kto1,dd.ewid\n"
                         "from M_DOKUMENT_OBIEKT dd join M_DOKUMENT d on dd.kdok=d.kod\n"
                         "left outer join M_SLOWNIK s on s.kod=d.rodzaj\n"
                         "left outer join M_SLOWNIK s1 on s1.kod=d.zrodlo\n"
                         "where dd.obiekt= :obiekt and dd.obiekt_rodzaj= :rodzaj\n"
                         "and ")
              + reguly_zmian::WarunekWidocznosci(QStringLiteral("dd"), true)
              + QStringLiteral("\norder by dd.podstawa desc, d.data_dok desc, dd.kod"),
          {{"cZ", "."},
           {"cPodstawa", "Zasób ?"},
           {"rodzaj_dokumentu", "Rodzaj"},
           {"sygnatura", "Sygnatura"},
           {"zrodlo", "Źródło"},
           {"data_dok", "Data dok."},
           {"data_wplywu", "Data wpł."},
           {"opis", "Opis"},
           {"kwota", "Wartość"},
           {"data1", "Data utw."},
           {"datax", "Data us."},
           {"kto1", "Login tw."},
           {"ktox", "Login us."},
           {"kz1", "Id zm.tw."},
           {"kz", "Id.zm.us."}}),
      QDOK(Q),
      dsDOK(ds)
{
    setObjectName(QStringLiteral("fmPrzeglad_dokumenty"));
    setWindowTitle(QStringLiteral("Lista dokumentów dla działki"));
    // cPodstawa is not a column of the select, so it must be registered before Obliczenia can set
    // it.
    QDOK->addCalcField(QStringLiteral("cPodstawa"));
    for (const char *pole : {"data_dok", "data_upraw", "data_wplywu"})
        QDOK->setDisplayFormat(QString::fromLatin1(pole), QStringLiteral("yyyy-MM-dd"));
    QDOK->setDisplayFormat(QStringLiteral("kwota"), QStringLiteral("0.00"));
    // The indices follow the column list above: 1 is cPodstawa, 2 the kind, 3 the signature, 4 the
    // source and 7 the description.
    DBGrid1->setColumnWidth(1, 55);
    DBGrid1->setColumnWidth(2, 170);
    DBGrid1->setColumnWidth(3, 150);
    DBGrid1->setColumnWidth(4, 160);
    DBGrid1->setColumnWidth(7, 240);
    DBNavigator1->setHint(DBNavigator::Insert, QStringLiteral("Dodaj dokument"));
    DBNavigator1->setHint(DBNavigator::Edit, QStringLiteral("Edytuj dokument"));
    DBNavigator1->setHint(DBNavigator::Delete, QStringLiteral("Odłącz dokument"));
    resize(1000, 400);
}

// The base style is applied first, and only bold is overridden here. A null ewid reads as 0, so
// its row is bold.
void TfmPrzeglad_dokumenty::StylWiersza(int wiersz, platform::ui::CellStyle &styl)
{
    ListaLinkow::StylWiersza(wiersz, styl);
    styl.bold = QDOK->valueAt(wiersz, QDOK->fieldIndex(QStringLiteral("ewid"))).toInt() == 0;
}

// Any nonzero podstawa shows as "T"; zero or null shows as "N".
void TfmPrzeglad_dokumenty::Obliczenia(Query &q)
{
    q.field(QStringLiteral("cPodstawa"))
        .setValue(q.value(QStringLiteral("podstawa")).toInt() != 0 ? QStringLiteral("T")
                                                                   : QStringLiteral("N"));
}

// Returns the key to show after editing. That is the document the editor ended on, or the document
// picked through its filter, which is linked to the object first.
int TfmPrzeglad_dokumenty::EdytujRekord(int kod)
{
    int zapisany = 0;
    int wybrany = 0;
    {
        TfmED_dokument edytor(this);
        edytor.RodzajObiektu = RodzajObiektu;
        edytor.Obiekt = Obiekt;
        edytor.Kod = kod;
        // WybranyKod is cleared before the editor runs, so only a pick made during this showing is
        // linked below.
        WybranyKod = 0;
        edytor.exec();
        // Both results are read inside the block, before the editor is destroyed.
        zapisany = edytor.Kod;
        wybrany = WybranyKod;
    }
    // A document picked through the editor's filter belongs to this object
    // too (linked once).
    if (wybrany > 0 && Obiekt > 0) {
        // With no object (Obiekt 0), nothing is linked and the editor's own key is returned.
        PolaczDokument(QDOK->connection(), RodzajObiektu, Obiekt, wybrany, KodZmiany);
        zapisany = wybrany;
    }
    // Cleared again, so no later caller sees this pick.
    WybranyKod = 0;
    return zapisany;
}

void OtworzDokumentyObiektu(int rodzajObiektu, int obiekt, const QString &tytul, bool tylkoOdczyt,
                            QWidget *wlasciciel)
{
    // exec blocks until the list is closed, and the list is destroyed when the function returns.
    TfmPrzeglad_dokumenty lista(wlasciciel);
    if (!tytul.isEmpty())
        lista.setWindowTitle(tytul);
    lista.RodzajObiektu = rodzajObiektu;
    lista.Obiekt = obiekt;
    lista.TylkoOdczyt = tylkoOdczyt;
    lista.exec();
}
