// The document editor on its own database: a new document and its link
// stored together, validation, land-register documents, picking a document
// that is already linked, the search on the server, removal of an object's
// document.
#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/fmMenuG.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "persons/ModulOsob.h"
#include "persons/documents/SzukanieDokumentu.h"
#include "persons/documents/fmED_dokument.h"
#include "persons/documents/fmFiltr_Dokument.h"
#include "persons/documents/fmWyb_dokument.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QTest>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::db::DatasetState;
using platform::ui::ScriptedResponder;

namespace {

// Each test of this suite runs on its own database: prepareDatabase seeds two document kinds (typ
// 15), two sources (typ 11) and documents 1 to 3, and links document 1 to object 1 of kind 1. It
// then restarts the key sequence at 100, so every document a test creates gets a key of 100 or
// more.
class DokumentyTest : public testsupport::AppDatabaseSuite<DokumentyTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_dokumenty"); }
    // Document 2 is the only seeded row with a kodSIT, and it is the one the read-only test opens;
    // document 3's signature holds an apostrophe for the search cases.
    static void prepareDatabase()
    {
        sql(R"SQL(
insert into M_SLOWNIK (kod, typ, opis) values (9101, 15, 'AKT NOTARIALNY'),
  (9102, 15, 'DECYZJA'), (9201, 11, 'SĄD REJONOWY'), (9202, 11, 'STAROSTWO');
insert into M_DOKUMENT (kod, kodSIT, rodzaj, zrodlo, sygnatura, data_dok, opis) overriding system value values
  (1, null, 9101, 9201, 'Rep. A 100/2024', '2024-03-05 14:30', 'Sprzedaż'),
  (2, 77, 9102, 9202, 'KW 5/2020', null, 'z ewidencji'),
  (3, null, 9101, 9201, 'Rep. A O''Brien/2024', '2024-03-06', null);
alter table M_DOKUMENT alter column kod restart with 100;
insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (1, 1, 1)
)SQL");
    }

protected:
    void startTest() override
    {
        // These globals are read by the document editor: the change code, the picked key, the
        // land-register editing flag and the permissions. They are zeroed so that one test's
        // values cannot reach the next.
        KodZmiany = 0;
        WybranyKod = 0;
        EdycjaDanychEGB = false;
        Uprawnienia = 0;
    }
    void endTest() override
    {
        // The same globals are zeroed again, then the picker hooks are cleared, because
        // SzukajNieLaczyDrugiRaz replaces przegladaj.
        startTest();
        wyborDokumentow() = {};
    }
    // Gives the integer value of a statement on the application connection; the tests use it
    // mostly to count rows.
    int liczba(const QString &sql) { return sqltest::intOf(*dm->ADO, sql); }
};

TEST_F(DokumentyTest, NowyDokumentZapisujeSieZLinkiem)
{
    // The first pass runs outside any change (0) and the second inside change 57, so the link's
    // kz1 must be null in the first pass and 57 in the second.
    for (int zmiana : {0, 57}) {
        SCOPED_TRACE(zmiana);
        KodZmiany = zmiana;
        ScriptedResponder odpowiedzi;
        TfmED_dokument f;
        f.RodzajObiektu = 1;
        f.Obiekt = 2;
        f.show();
        // A form opened without a Kod starts a new record, and the scan button stays off until the
        // document has a key.
        EXPECT_EQ(f.QDOK->state(), DatasetState::Insert);
        EXPECT_TRUE(f.cbPodstawa->isVisible());
        EXPECT_FALSE(f.btSkan->isEnabled());

        // Kind and signature are both needed; the record stays being entered.
        f.QDOK->field(QStringLiteral("sygnatura")).setValue(QStringLiteral("GN.6840.%1").arg(zmiana));
        // A signature alone is refused with a single message, and the record stays in Insert so
        // the clerk can finish it.
        f.Zapisz();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Rodzaj dokumentu i sygmatura są wymagane!"));
        EXPECT_EQ(f.QDOK->state(), DatasetState::Insert);

        f.QDOK->field(QStringLiteral("rodzaj")).setValue(9102);
        f.cbPodstawa->setChecked(true);
        f.Zapisz();
        // The key is at least 100 because prepareDatabase restarts the sequence at 100.
        ASSERT_GE(f.Kod, 100);
        EXPECT_TRUE(f.btSkan->isEnabled());
        const QString link = QStringLiteral("from M_DOKUMENT_OBIEKT where kdok = %1 and obiekt = 2 "
                                            "and obiekt_rodzaj = 1")
                                 .arg(f.Kod);
        EXPECT_EQ(liczba("select count(*) " + link), 1);
        EXPECT_EQ(liczba("select podstawa " + link), 1);
        const QVariant kz1 = sqltest::valueOf(*dm->ADO, "select kz1 " + link);
        EXPECT_EQ(kz1.isNull(), zmiana == 0);
        if (zmiana) {
            EXPECT_EQ(kz1.toInt(), zmiana);
        }
        // CALY sums up the record; for the pass with change 57 it reads
        // "RODZAJ:DECYZJA;SYGN:GN.6840.57;ŹRÓDŁO:", with an empty source because none was set.
        EXPECT_EQ(f.QDOK->value(QStringLiteral("CALY")).toString(),
                  QStringLiteral("RODZAJ:DECYZJA;SYGN:GN.6840.%1;ŹRÓDŁO:").arg(zmiana));
        f.close();
    }
}

// A date typed wrong stays in its field as typed, the field has the focus
// again, and nothing is saved until it is mended; what the clerk typed
// elsewhere stays his.
TEST_F(DokumentyTest, ZlaDataZostajeWPoluIWstrzymujeZapis)
{
    ScriptedResponder odpowiedzi;
    TfmED_dokument f;
    f.RodzajObiektu = 1;
    f.Obiekt = 2;
    f.show();
    f.QDOK->field(QStringLiteral("rodzaj")).setValue(9101);
    f.QDOK->field(QStringLiteral("sygnatura")).setValue(QStringLiteral("Rep. A 200/2026"));
    // Clears the date field and types the digits from its start; "20260230" then shows as
    // "2026-02-30".
    const auto wpiszDate = [&](const char *cyfry) {
        f.edDataDok->selectAll();
        QTest::keyClick(f.edDataDok, Qt::Key_Delete);
        f.edDataDok->setCursorPosition(0);
        QTest::keyClicks(f.edDataDok, cyfry);
    };
    wpiszDate("20260230");
    // Tab to the description.
    f.edOpis->setFocus();
    // The date check runs when this focus-out reaches the date field.
    QFocusEvent wyjscie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.edDataDok, &wyjscie);
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("\"2026-02-30\" nie jest poprawną datą!"));
    EXPECT_EQ(f.edDataDok->displayText(), QStringLiteral("2026-02-30"));
    // After the refusal the field still shows what was typed and has the focus back.
    EXPECT_EQ(f.focusWidget(), f.edDataDok);

    f.edOpis->setText(QStringLiteral("Akt notarialny"));
    // While the bad date is still in the field, saving throws DbError, writes no row and leaves
    // the record in Insert.
    EXPECT_THROW(f.Zapisz(), platform::db::DbError);
    EXPECT_EQ(f.QDOK->state(), DatasetState::Insert);
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT where sygnatura = 'Rep. A 200/2026'"), 0);

    // Once the date is mended to 28 February, the same record saves together with the description
    // typed in the meantime.
    wpiszDate("20260228");
    f.Zapisz();
    EXPECT_EQ(sqltest::valueOf(*dm->ADO, "select data_dok::date || ' ' || opis from M_DOKUMENT "
                                         "where sygnatura = 'Rep. A 200/2026'")
                  .toString(),
              QStringLiteral("2026-02-28 Akt notarialny"));
}

// "Obiekty > Dokumenty", a document found and edited: a date refused on
// leaving its field, and the edit cancelled with the navigator's cross. The
// field shows the stored date again and leaving it asks nothing more.
TEST_F(DokumentyTest, PorzuconaEdycjaPokazujeZapisanaDate)
{
    ZarejestrujModulOsob();
    Uprawnienia = 0x80;
    TfmMenuG menu;
    menu.FormActivate();
    QAction *akcja = menu.Akcja(QStringLiteral("Action26"));
    ASSERT_TRUE(akcja && akcja->isEnabled());
    ScriptedResponder odpowiedzi;
    bool edytowany = false;
    // The handlers wait for their windows before the action fires. The filter searches for
    // document 3's signature, the list then opens the editor, and each handler closes its own
    // window so that control returns to the one before it.
    testsupport::whenModal<TfmFiltr_Dokument>([](TfmFiltr_Dokument *filtr) {
        filtr->edSygnatura->setText(QStringLiteral("Rep. A O'Brien/2024"));
        filtr->btSzukaj->click();
    });
    testsupport::whenModal<TfmWyb_dokument>([&](TfmWyb_dokument *lista) {
        EXPECT_EQ(lista->QD->recordCount(), 1);
        // It is registered inside the list's handler, so it acts on the editor that btEdycja opens
        // below.
        testsupport::whenModal<TfmED_dokument>([&](TfmED_dokument *f) {
            edytowany = true;
            EXPECT_EQ(f->edDataDok->displayText(), QStringLiteral("2024-03-06"));
            // The whole date typed over: no key before the last makes a date.
            f->edDataDok->setFocus();
            f->edDataDok->selectAll();
            QTest::keyClicks(f->edDataDok, QStringLiteral("20240231"));
            EXPECT_EQ(f->QDOK->state(), DatasetState::Edit);
            const auto wyjdz = [&] {
                f->edOpis->setFocus();
                QFocusEvent wyjscie(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(f->edDataDok, &wyjscie);
            };
            wyjdz();
            EXPECT_EQ(odpowiedzi.shown().size(), 1u);
            EXPECT_EQ(f->edDataDok->displayText(), QStringLiteral("2024-02-31"));

            // Cancel returns the dataset to Browse and shows the stored date again; leaving the
            // field afterwards must not refuse anything, so the count of messages stays at one.
            f->DBNavigator1->btnClick(platform::ui::DBNavigator::Cancel);
            EXPECT_EQ(f->QDOK->state(), DatasetState::Browse);
            EXPECT_EQ(f->edDataDok->displayText(), QStringLiteral("2024-03-06"));
            wyjdz();
            EXPECT_EQ(odpowiedzi.shown().size(), 1u) << "no second refusal of a date no longer typed";
            f->reject();
        });
        lista->btEdycja->click();
        lista->reject();
    });
    akcja->trigger();
    EXPECT_TRUE(edytowany);
    // The refused date never reached the database.
    EXPECT_EQ(sqltest::valueOf(*dm->ADO, "select data_dok::date::text from M_DOKUMENT where kod = 3").toString(),
              QStringLiteral("2024-03-06"));
}

// A link that cannot be written takes the document with it: nothing is
// stored and the clerk's record is there to correct.
TEST_F(DokumentyTest, NieudanyLinkNieZostawiaDokumentu)
{
    // The count is taken first, to show that a failed link also undoes the insert of its document.
    const int przed = liczba("select count(*) from M_DOKUMENT");
    TfmED_dokument f;
    // Kind 4 with a key no holder row has makes the insert of the link fail.
    f.RodzajObiektu = 4; // a holder row that does not exist
    f.Obiekt = 999999;
    f.show();
    f.QDOK->field(QStringLiteral("rodzaj")).setValue(9101);
    f.QDOK->field(QStringLiteral("sygnatura")).setValue(QStringLiteral("Rep. A 7/2024"));
    EXPECT_THROW(f.Zapisz(), platform::db::DbError);
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT"), przed);
    // Kod stays 0, the record keeps the signature the clerk typed and stays in Insert, and no
    // transaction is left open.
    EXPECT_EQ(f.Kod, 0);
    EXPECT_EQ(f.QDOK->state(), DatasetState::Insert);
    EXPECT_EQ(f.QDOK->value(QStringLiteral("sygnatura")).toString(), QStringLiteral("Rep. A 7/2024"));
    EXPECT_FALSE(dm->ADO->inTransaction());
    f.QDOK->cancel();
}

TEST_F(DokumentyTest, DokumentZEwidencjiTylkoDoOdczytu)
{
    // With the land-register editing flag off, the kind, signature and amount are locked but the
    // description is not. Saving then shows the OperacjaZabronionaEGB message and keeps the stored
    // description. With the flag on, the edit is saved without a word.
    for (bool edycjaEgb : {false, true}) {
        SCOPED_TRACE(edycjaEgb);
        EdycjaDanychEGB = edycjaEgb;
        ScriptedResponder odpowiedzi;
        TfmED_dokument f;
        f.Kod = 2;
        // Document 2 is opened on its own, with no object kind.
        f.RodzajObiektu = 0;
        f.show();
        EXPECT_EQ(f.edSygnatura->isReadOnly(), !edycjaEgb);
        EXPECT_EQ(f.dblRodzaj->isEnabled(), edycjaEgb);
        EXPECT_EQ(f.edKwota->isReadOnly(), !edycjaEgb);
        EXPECT_FALSE(f.edOpis->isReadOnly());
        EXPECT_EQ(f.QDOK->value(QStringLiteral("rodzaj_str")).toString(), QStringLiteral("DECYZJA"));
        f.QDOK->edit();
        f.QDOK->field(QStringLiteral("opis")).setValue(QStringLiteral("poprawiony"));
        f.Zapisz();
        const QString opis = sqltest::valueOf(*dm->ADO, "select opis from M_DOKUMENT where kod = 2").toString();
        if (edycjaEgb) {
            EXPECT_TRUE(odpowiedzi.shown().empty());
            EXPECT_EQ(opis, QStringLiteral("poprawiony"));
        } else {
            ASSERT_EQ(odpowiedzi.shown().size(), 1u);
            EXPECT_EQ(odpowiedzi.shown()[0].text, OperacjaZabronionaEGB(QStringLiteral("Ten dokument")));
            EXPECT_EQ(opis, QStringLiteral("z ewidencji"));
            EXPECT_EQ(f.QDOK->state(), DatasetState::Browse);
        }
        f.close();
    }
}

// "Szuka&j" for a parcel: the search's texts reach the server as
// parameters, and a document the parcel already has is not linked twice.
TEST_F(DokumentyTest, SzukajNieLaczyDrugiRaz)
{
    WarunekDokumentow otrzymany;
    // The picker hook is replaced so that it notes the condition it receives and answers key 1,
    // the document parcel 1 already has.
    wyborDokumentow().przegladaj = [&](QWidget *, const WarunekDokumentow &w) {
        otrzymany = w;
        return 1;
    };
    TfmED_dokument f;
    f.RodzajObiektu = 1;
    f.Obiekt = 1;
    f.show();
    EXPECT_TRUE(f.btSzukaj->isVisible());
    f.QDOK->field(QStringLiteral("rodzaj")).setValue(9101);
    // A signature holding a quote and statement text must reach the server only as a parameter,
    // wrapped in % for a partial match.
    f.QDOK->field(QStringLiteral("sygnatura")).setValue(QStringLiteral("100'; drop table M_DOKUMENT; --"));
    f.btSzukajClick();
    EXPECT_FALSE(otrzymany.tekst.contains(QStringLiteral("drop")));
    EXPECT_EQ(otrzymany.parametry.value(QStringLiteral("sygnatura")).toString(),
              QStringLiteral("%100'; drop table M_DOKUMENT; --%"));
    // The picked document 1 is loaded into the form, WybranyKod stays 0, and parcel 1 still has
    // exactly one link to it.
    EXPECT_EQ(f.Kod, 1);
    EXPECT_EQ(f.QDOK->value(QStringLiteral("sygnatura")).toString(), QStringLiteral("Rep. A 100/2024"));
    EXPECT_EQ(WybranyKod, 0);
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT_OBIEKT where kdok = 1 and obiekt = 1 and obiekt_rodzaj = 1"),
              1);
    f.close();
}

TEST_F(DokumentyTest, WarunekSzukaniaNaSerwerze)
{
    // In the first case, kind 9101 with "o'brien" finds only document 3, so the match ignores case
    // and the apostrophe goes through as a parameter. In the second, source 9201 and 2024-03-05
    // find document 1, dated 14:30 on that day, so a date covers the whole day. In the third, "A
    // 1_0/" matches "A 100/" and "sprzed" matches "Sprzedaż". In the fourth, kind 9102 with "Rep"
    // finds nothing.
    struct {
        const char *opis;
        KryteriaDokumentu k;
        QList<int> znalezione;
    } const przypadki[] = {
        {"sygnatura z apostrofem", {9101, QStringLiteral("o'brien"), 0, {}, {}, {}, {}}, {3}},
        {"czesc sygnatury, cale dni dat",
         {9101, QStringLiteral("Rep. A"), 9201, QDate(2024, 3, 5), {}, {}, {}}, {1}},
        {"wzor uzytkownika", {9101, QStringLiteral("A 1_0/"), 0, {}, {}, {}, QStringLiteral("sprzed")}, {1}},
        {"inny rodzaj", {9102, QStringLiteral("Rep"), 0, {}, {}, {}, {}}, {}},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.opis);
        const WarunekDokumentow w = WarunekSzukania(p.k);
        // Every condition starts with the kind, given as a parameter.
        EXPECT_TRUE(w.tekst.startsWith(QStringLiteral(" where d.rodzaj = :rodzaj")));
        platform::db::Query q(dm->ADO);
        q.setSql(QStringLiteral("select d.kod from M_DOKUMENT d") + w.tekst);
        for (auto it = w.parametry.begin(); it != w.parametry.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        QList<int> kody;
        for (q.first(); !q.eof(); q.next())
            kody << q.value(QStringLiteral("kod")).toInt();
        EXPECT_EQ(kody, p.znalezione);
    }
}

TEST_F(DokumentyTest, ZamykanieIBrakDokumentu)
{
    {
        ScriptedResponder odpowiedzi;
        TfmED_dokument f;
        // Key 999 has no document: exec shows a single box with the caption "Błąd !", and the form
        // does not stay open.
        f.Kod = 999;
        f.exec();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Brak dokumentu: 999"));
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Błąd !"));
        EXPECT_FALSE(f.isVisible());
    }
    {
        // A register change's editor: a new record must be saved or dropped;
        // dropped, the change learns that it has no document.
        ScriptedResponder odpowiedzi;
        TfmED_dokument f;
        // With kind 7 and object -1, closing while a new record is unsaved is refused with a
        // prompt. After the record is cancelled, the form closes and WybranyKod becomes -1.
        f.RodzajObiektu = 7;
        f.Obiekt = -1;
        f.show();
        f.close();
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Wprowadź i zapisz dokument!"));
        f.QDOK->cancel();
        f.close();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(WybranyKod, -1);
    }
}

TEST_F(DokumentyTest, UsuniecieDokumentuObiektu)
{
    // Document 50 is linked to objects 7 and 8 and has an M_Files row with the same id.
    sqltest::exec(*dm->ADO, "insert into M_DOKUMENT (kod, rodzaj, sygnatura) overriding system value "
                            "values (50, 9101, 'WYC/1');"
                            "insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (50, 7, 1), (50, 8, 1);"
                            "insert into M_Files (File_Id, File_Name, File_Content) values (50, 'a.pdf', 'x')");
    // Removing one of its two links returns false and keeps the document; removing the last one
    // returns true and deletes both the document and its file row.
    EXPECT_FALSE(UsunDokumentObiektu(dm->ADO, 1, 7, 50));
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT where kod = 50"), 1);
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT_OBIEKT where kdok = 50"), 1);
    EXPECT_TRUE(UsunDokumentObiektu(dm->ADO, 1, 8, 50));
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT where kod = 50"), 0);
    EXPECT_EQ(liczba("select count(*) from M_Files where File_Id = 50"), 0);

    // Linking twice gives one link.
    EXPECT_TRUE(PolaczDokument(dm->ADO, 1, 9, 1, 0));
    EXPECT_FALSE(PolaczDokument(dm->ADO, 1, 9, 1, 0));
    EXPECT_EQ(liczba("select count(*) from M_DOKUMENT_OBIEKT where kdok = 1 and obiekt = 9"), 1);
}

TEST(Dokument, Podsumowanie)
{
    // Kind and signature are trimmed, so "AKT " becomes "AKT" and " Rep. 1" becomes "Rep. 1".
    // Given a date, an empty source shows as "+" and "DATA:2024-03-05" follows; without a date, as
    // in the first case, no DATA part is added.
    EXPECT_EQ(TfmED_dokument::Caly(QStringLiteral("AKT "), QStringLiteral(" Rep. 1"), QStringLiteral("SĄD"), {}),
              QStringLiteral("RODZAJ:AKT;SYGN:Rep. 1;ŹRÓDŁO:SĄD"));
    EXPECT_EQ(TfmED_dokument::Caly(QStringLiteral("AKT"), QStringLiteral("R"), QString(), QDate(2024, 3, 5)),
              QStringLiteral("RODZAJ:AKT;SYGN:R;ŹRÓDŁO:+;DATA:2024-03-05"));
}

} // namespace
