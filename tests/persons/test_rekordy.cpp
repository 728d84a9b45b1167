// Claims, proceedings and contracts of a parcel, reached as a clerk reaches
// them: from the parcel editor's tool bar to the list, from the list to the
// record's editor. A new record and its first link, the editors' "Usuń", the
// list's unlinking, outside any change and inside change 57, and abandoning
// that change; "Filtr" and two clerks linking one contract at once.
#include "app/Globals.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "fees/ModulOplat.h"
#include "parcels/ListaObiektu.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "persons/ModulOsob.h"
#include "persons/records/DzialkiRekordu.h"
#include "persons/records/LinkiRekordow.h"
#include "persons/records/ListaRekordowObiektu.h"
#include "persons/ListaLinkow.h"
#include "persons/records/fmED_Umowa.h"
#include "persons/records/fmED_sprawa.h"
#include "persons/records/fmWybUmowa.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

#include <gtest/gtest.h>

namespace ui = platform::ui;
using platform::ui::DBNavigator;

namespace {

// A unit with one precinct of seven parcels; parcel 93501 is the one the
// editor is opened on. Change 57 is open.
const char *const kFixture = R"SQL(
insert into M_JE (kod, teryt, nazwa) overriding system value values (9350, '1465019', 'Rekordy');
insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values
  (9351, 9350, 'M', '0035', 'Sprawy', 0);
insert into M_DZIALKA (kod, ko, n1, numer, pow, dokl) overriding system value values
  (93501, 9351, 1, '1', 0.1, 2), (93502, 9351, 2, '2', 0.1, 2), (93503, 9351, 3, '3', 0.1, 2),
  (93504, 9351, 4, '4', 0.1, 2), (93505, 9351, 5, '5', 0.1, 2), (93506, 9351, 6, '6', 0.1, 2),
  (93507, 9351, 7, '7', 0.1, 2);
insert into M_ZMIANA (kod, opis, stan) overriding system value values (57, 'Zmiana próbna', 1);
)SQL";

enum class Rodzaj { Roszczenie, Postepowanie, Umowa };

class RekordyTest : public testsupport::AppDatabaseSuite<RekordyTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_rekordy"); }
    static bool demoData() { return true; }
    static bool usesDMsp() { return true; }
    static void prepareDatabase() { sql(QString::fromUtf8(kFixture)); }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        KodZmiany = 0;
        WybranyKod = 0;
        FiltrDzialekZamkniety = false;
        ZarejestrujModulOsob();
        ZarejestrujModulOplat();
    }
    void TearDown() override
    {
        delete edytor_.data();
        KodZmiany = 0;
        WybranyKod = 0;
        AppDatabaseSuite::TearDown();
    }
    int liczba(const QString &s) { return sqltest::intOf(*dm->ADO, s); }
    void wykonaj(const QString &s) { sqltest::exec(*dm->ADO, s); }

    TfmED_dzialka *otworzDzialke(int kod)
    {
        delete edytor_.data();
        auto *f = new TfmED_dzialka;
        edytor_ = f;
        f->PokazFiltr = [kod](TfmFILTR_dzialka &filtr) {
            filtr.Warunek = QStringLiteral("d.kod = %1").arg(kod);
            filtr.Sortowanie = QStringLiteral("d.kod");
            FiltrDzialekZamkniety = true;
            return int(ui::mrOk);
        };
        f->show();
        QApplication::processEvents();
        return f;
    }

    static ListaLinkow *lista(TfmED_dzialka *f, Rodzaj r)
    {
        ListaObiektu *l = r == Rodzaj::Umowa ? f->Umowy.get()
                          : r == Rodzaj::Roszczenie ? f->Roszczenia.get()
                                                    : f->Postepowania.get();
        return static_cast<ListaRekordowObiektu *>(l)->Formularz();
    }
    static QAction *akcja(TfmED_dzialka *f, Rodzaj r)
    {
        return r == Rodzaj::Umowa ? f->ActionUmowy
               : r == Rodzaj::Roszczenie ? f->ActionRoszczenia
                                         : f->ActionPostepowania;
    }

    // Picks unit, precinct and parcel in the editor's pickers and adds it.
    static void dopisz(DzialkiRekordu *d, int dzialka)
    {
        auto wybierz = [](LookupComboBox *c, int kod) {
            const int i = c->findData(kod);
            ASSERT_GE(i, 0) << kod;
            c->setCurrentIndex(i);
            emit c->activated(i);
        };
        wybierz(d->dblJE, 9350);
        wybierz(d->dblOB, 9351);
        wybierz(d->dblDZ, dzialka);
        d->btDopisz->click();
    }

    QString tabela(Rodzaj r) { return r == Rodzaj::Umowa ? "M_UMOWA_OBIEKT" : "M_SPRAWA_OBIEKT"; }
    QString klucz(Rodzaj r) { return r == Rodzaj::Umowa ? "kum" : "ksp"; }
    int link(Rodzaj r, int rekord, int dzialka)
    {
        return liczba(QStringLiteral("select max(kod) from %1 where %2 = %3 and obiekt = %4 and obiekt_rodzaj = 1")
                          .arg(tabela(r), klucz(r))
                          .arg(rekord)
                          .arg(dzialka));
    }
    QVariant pole(Rodzaj r, int kodLinku, const char *kolumna)
    {
        return sqltest::valueOf(*dm->ADO, QStringLiteral("select %1 from %2 where kod = %3")
                                              .arg(QString::fromLatin1(kolumna), tabela(r))
                                              .arg(kodLinku));
    }

    // The record's editor, shown, and its parcels.
    static std::unique_ptr<QDialog> edytorRekordu(Rodzaj r, int kod, DzialkiRekordu *&dzialki)
    {
        std::unique_ptr<QDialog> ed;
        if (r == Rodzaj::Umowa) {
            auto *u = new TfmED_Umowa;
            u->Kod = kod;
            ed.reset(u);
            dzialki = u->Dzialki;
        } else {
            auto *s = new TfmED_sprawa;
            s->Typ = r == Rodzaj::Roszczenie ? 1 : 2;
            s->Kod = kod;
            ed.reset(s);
            dzialki = s->Dzialki;
        }
        ed->show();
        return ed;
    }

private:
    QPointer<TfmED_dzialka> edytor_;
};

// Adds a record through the list's insert, with a second parcel; returns it.
int dodajPrzezListe(ListaLinkow *l, Rodzaj r, void (*dopisz)(DzialkiRekordu *, int))
{
    int kod = 0;
    if (r == Rodzaj::Umowa) {
        testsupport::whenModal<TfmED_Umowa>([&](TfmED_Umowa *ed) {
            ed->QUM->field("sygnatura").setValue(QStringLiteral("GN.1/2026"));
            ed->DBNavigator1->btnClick(DBNavigator::Post);
            kod = ed->Kod;
            dopisz(ed->Dzialki, 93502);
            ed->reject();
        });
    } else {
        testsupport::whenModal<TfmED_sprawa>([&](TfmED_sprawa *ed) {
            ed->QSP->field("opis").setValue(QStringLiteral("Sprawa próbna"));
            // No kind: refused, and the row stays in edit.
            ui::ScriptedResponder odpowiedzi;
            ed->DBNavigator1->btnClick(DBNavigator::Post);
            EXPECT_EQ(odpowiedzi.shown().size(), 1u);
            EXPECT_EQ(odpowiedzi.shown().at(0).text, QStringLiteral("Atrybut rodzaj jest obligatoryjny !"));
            EXPECT_TRUE(ed->QSP->isEditing());
            EXPECT_EQ(ed->Kod, 0);
            EXPECT_FALSE(ed->Dzialki->btDopisz->isEnabled());
            ed->QSP->field("rodzaj").setValue(ed->QRodzaj->value("kod"));
            ed->DBNavigator1->btnClick(DBNavigator::Post);
            kod = ed->Kod;
            dopisz(ed->Dzialki, 93502);
            ed->reject();
        });
    }
    l->DBNavigator1->btnClick(DBNavigator::Insert);
    return kod;
}

// (no change, change 57) x (claim, proceeding, contract): the stamps of a new
// record and its links, the editor's "Usuń" and the list's delete on a
// current link, a closed link and a link made by the change; abandoning
// change 57 removes its records and links and reopens what it closed.
TEST_F(RekordyTest, ZapisIUsuwanieWZmianieIPozaNia)
{
    struct Stary {
        Rodzaj r;
        int rekord, link;
    };
    std::vector<Stary> zamknieteWZmianie;
    std::vector<std::pair<Rodzaj, int>> noweWZmianie;
    for (int zmiana : {0, 57}) {
        for (Rodzaj r : {Rodzaj::Roszczenie, Rodzaj::Postepowanie, Rodzaj::Umowa}) {
            SCOPED_TRACE(zmiana * 10 + int(r));
            KodZmiany = zmiana;
            TfmED_dzialka *f = otworzDzialke(93501);
            ListaLinkow *l = lista(f, r);
            akcja(f, r)->trigger();
            ASSERT_TRUE(l->isVisible());
            const int przed = l->Q->recordCount();

            const int rekord = dodajPrzezListe(l, r, dopisz);
            ASSERT_GT(rekord, 0);
            EXPECT_EQ(l->Q->recordCount(), przed + 1);
            EXPECT_TRUE(akcja(f, r)->text().endsWith(u':' + QString::number(przed + 1)))
                << akcja(f, r)->text().toStdString();
            const int pierwszy = link(r, rekord, 93501), drugi = link(r, rekord, 93502);
            ASSERT_GT(pierwszy, 0);
            ASSERT_GT(drugi, 0);
            const int kz1Linku = zmiana > 0 ? zmiana : 1;
            EXPECT_EQ(pole(r, pierwszy, "kz1").toInt(), kz1Linku);
            EXPECT_EQ(pole(r, drugi, "kz1").toInt(), kz1Linku);
            if (r == Rodzaj::Umowa) {
                const QVariant kz1 = sqltest::valueOf(
                    *dm->ADO, QStringLiteral("select kz1 from M_UMOWA where kod = %1").arg(rekord));
                EXPECT_EQ(kz1.isNull(), zmiana == 0);
                if (zmiana) {
                    EXPECT_EQ(kz1.toInt(), zmiana);
                }
            } else {
                EXPECT_EQ(liczba(QStringLiteral("select kz1 from M_SPRAWA where kod = %1").arg(rekord)), kz1Linku);
                EXPECT_EQ(liczba(QStringLiteral("select coalesce(kz2, 0) from M_SPRAWA where kod = %1").arg(rekord)),
                          zmiana);
                EXPECT_EQ(liczba(QStringLiteral("select typ from M_SPRAWA where kod = %1").arg(rekord)),
                          r == Rodzaj::Roszczenie ? 1 : 2);
            }

            // A record made earlier, outside any change, with a link.
            const int dawny = r == Rodzaj::Umowa
                ? liczba("insert into M_UMOWA (sygnatura) values ('DAWNA') returning kod")
                : liczba(QStringLiteral("insert into M_SPRAWA (typ, rodzaj, kz1) values (%1, "
                                        "(select min(kod) from M_SLOWNIK where typ = %2), 1) returning kod")
                             .arg(r == Rodzaj::Roszczenie ? 1 : 2)
                             .arg(r == Rodzaj::Roszczenie ? 24 : 25));
            wykonaj(QStringLiteral("insert into %1 (%2, obiekt, obiekt_rodzaj, kz1) values (%3, 93503, 1, 1)")
                        .arg(tabela(r), klucz(r))
                        .arg(dawny));
            const int stary = link(r, dawny, 93503);

            // The editor's "Usuń" on the record.
            {
                DzialkiRekordu *d = nullptr;
                std::unique_ptr<QDialog> ed = edytorRekordu(r, dawny, d);
                ASSERT_EQ(d->QDZ->recordCount(), 1);
                dopisz(d, 93504);
                ASSERT_EQ(d->QDZ->recordCount(), 2);
                const int dopisany = link(r, dawny, 93504);
                EXPECT_EQ(pole(r, dopisany, "kz1").toInt(), kz1Linku);
                // "Dopisz" again with the parcel no longer offered does nothing.
                d->btDopisz->click();
                EXPECT_EQ(d->QDZ->recordCount(), 2);
                // The parcel added: made by this change it goes, otherwise it
                // is closed with kz 1 and stamped.
                ASSERT_TRUE(d->QDZ->locate("kod1", {dopisany}));
                d->btUsun->click();
                if (zmiana) {
                    EXPECT_EQ(liczba(QStringLiteral("select count(*) from %1 where kod = %2").arg(tabela(r)).arg(dopisany)), 0);
                } else {
                    EXPECT_EQ(pole(r, dopisany, "kz").toInt(), 1);
                    EXPECT_FALSE(pole(r, dopisany, "datax").isNull());
                    EXPECT_FALSE(pole(r, dopisany, "ktox").isNull());
                }
                // The older link is closed by the change (or with 1).
                ASSERT_TRUE(d->QDZ->locate("kod1", {stary}));
                d->btUsun->click();
                EXPECT_EQ(pole(r, stary, "kz").toInt(), kz1Linku);
                // The claim editor keeps showing what the change closed;
                // "Usuń" on it changes nothing.
                const bool widoczny = d->QDZ->locate("kod1", {stary});
                EXPECT_EQ(widoczny, zmiana > 0 && r != Rodzaj::Umowa);
                if (widoczny) {
                    d->btUsun->click();
                    EXPECT_EQ(pole(r, stary, "kz").toInt(), zmiana);
                }
            }
            // A link closed meanwhile elsewhere is refused. A link of the open
            // change is closed meanwhile only in that change (its clerk's other
            // window), one made outside a change by anybody.
            {
                DzialkiRekordu d(r == Rodzaj::Umowa ? linki_rekordow::Rekord::Umowa : linki_rekordow::Rekord::Sprawa,
                                 r != Rodzaj::Umowa);
                d.UstawRekord(rekord);
                ASSERT_TRUE(d.QDZ->locate("kod1", {drugi}));
                wykonaj(QStringLiteral("update %1 set kz = %3 where kod = %2").arg(tabela(r)).arg(drugi).arg(kz1Linku));
                try {
                    d.btUsunClick();
                    ADD_FAILURE() << "a changed link was unlinked";
                } catch (const platform::db::DbError &e) {
                    EXPECT_EQ(e.message(), platform::db::rowChangedMessage());
                }
                EXPECT_EQ(pole(r, drugi, "kz").toInt(), kz1Linku);
                wykonaj(QStringLiteral("update %1 set kz = null where kod = %2").arg(tabela(r)).arg(drugi));
            }

            // The list's delete: a current link is closed (kept), a closed one
            // is deleted outside a change and left alone inside one.
            l->Ustaw(1, 93501);
            ASSERT_TRUE(l->Q->locate("kod1", {pierwszy}));
            l->DBNavigator1->btnClick(DBNavigator::Delete);
            EXPECT_EQ(pole(r, pierwszy, "kz").toInt(), kz1Linku);
            EXPECT_FALSE(pole(r, pierwszy, "datax").isNull());
            EXPECT_EQ(l->Q->locate("kod1", {pierwszy}), zmiana > 0);
            if (!zmiana) {
                l->btHistoriaClick();
                ASSERT_TRUE(l->Q->locate("kod1", {pierwszy}));
                EXPECT_EQ(l->Q->value("cZ").toString(), QStringLiteral("X"));
                l->DBNavigator1->btnClick(DBNavigator::Delete);
                EXPECT_EQ(liczba(QStringLiteral("select count(*) from %1 where kod = %2").arg(tabela(r)).arg(pierwszy)), 0);
                l->btHistoriaClick();
            } else {
                ASSERT_TRUE(l->Q->locate("kod1", {pierwszy}));
                EXPECT_EQ(l->Q->value("cZ").toString(), QStringLiteral("x"));
                l->DBNavigator1->btnClick(DBNavigator::Delete);
                EXPECT_EQ(pole(r, pierwszy, "kz").toInt(), zmiana);
                zamknieteWZmianie.push_back({r, dawny, stary});
                noweWZmianie.emplace_back(r, rekord);
            }
            l->hide();
        }
    }

    // Abandoning change 57: what it made goes, what it closed is current again.
    KodZmiany = 0;
    EXPECT_EQ(liczba("select M_porzuc_zmiane(57)"), 0);
    for (const auto &[r, rekord] : noweWZmianie) {
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from %1 where %2 = %3 and kz1 = 57")
                             .arg(tabela(r), klucz(r))
                             .arg(rekord)),
                  0);
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from %1 where kod = %2")
                             .arg(r == Rodzaj::Umowa ? "M_UMOWA" : "M_SPRAWA")
                             .arg(rekord)),
                  0);
    }
    for (const Stary &s : zamknieteWZmianie)
        EXPECT_TRUE(pole(s.r, s.link, "kz").isNull());
}

// A record made in a change and linked later outside any change, by its
// editor's "Dopisz" (to parcel 93507, which the other cases leave alone):
// abandoning the change removes the change's links and keeps the record, as
// made outside a change, with the later link. So too with a record another
// open change linked meanwhile: that change's link is not the abandoned
// change's to remove, and stays its own.
TEST_F(RekordyTest, RekordZeZmianyPolaczonyPozaNia)
{
    wykonaj("insert into M_ZMIANA (kod, opis, stan) overriding system value values "
            "(58, 'Zmiana z rekordami', 1), (59, 'Zmiana obok', 1), (60, 'Zmiana porzucana', 1)");
    for (Rodzaj r : {Rodzaj::Roszczenie, Rodzaj::Postepowanie, Rodzaj::Umowa}) {
        SCOPED_TRACE(int(r));
        KodZmiany = 58;
        TfmED_dzialka *f = otworzDzialke(93501);
        ListaLinkow *l = lista(f, r);
        akcja(f, r)->trigger();
        const int rekord = dodajPrzezListe(l, r, dopisz);
        ASSERT_GT(rekord, 0);
        l->hide();

        KodZmiany = 0;
        {
            DzialkiRekordu *d = nullptr;
            std::unique_ptr<QDialog> ed = edytorRekordu(r, rekord, d);
            dopisz(d, 93507);
        }
        const int pozniejszy = link(r, rekord, 93507);
        ASSERT_GT(pozniejszy, 0);
        EXPECT_EQ(pole(r, pozniejszy, "kz1").toInt(), 1);
    }

    EXPECT_EQ(liczba("select M_porzuc_zmiane(58)"), 0);
    for (Rodzaj r : {Rodzaj::Roszczenie, Rodzaj::Umowa}) {
        const QString rekordy = r == Rodzaj::Umowa ? "M_UMOWA" : "M_SPRAWA";
        // Each kept record: made outside a change, linked to 93507 alone.
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from %1 where kz1 = 58 or kz2 = 58").arg(rekordy)), 0);
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from %1 where kz1 = 58").arg(tabela(r))), 0);
        EXPECT_EQ(liczba(QStringLiteral("select count(*) from %1 m join %2 o on o.%3 = m.kod "
                                        "where m.kz1 = 1 and o.obiekt = 93507 and o.kz is null")
                             .arg(rekordy, tabela(r), klucz(r))),
                  r == Rodzaj::Umowa ? 1 : 2);
    }
    EXPECT_EQ(liczba("select stan from M_ZMIANA where kod = 58"), 11);

    // Linked by another open change: the record is kept, as made outside a
    // change, with that change's link alone, which goes with that change.
    const int sprawa = liczba("insert into M_SPRAWA (typ, rodzaj, kz1, kz2) values "
                              "(1, (select min(kod) from M_SLOWNIK where typ = 24), 60, 60) returning kod");
    ASSERT_TRUE(linki_rekordow::Polacz(dm->ADO, linki_rekordow::Rekord::Sprawa, sprawa, 1, 93502, 60));
    ASSERT_TRUE(linki_rekordow::Polacz(dm->ADO, linki_rekordow::Rekord::Sprawa, sprawa, 1, 93503, 59));
    EXPECT_EQ(liczba("select M_porzuc_zmiane(60)"), 0);
    EXPECT_EQ(liczba("select stan from M_ZMIANA where kod = 60"), 11);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_SPRAWA where kod = %1 and kz1 = 1 and kz2 = 1").arg(sprawa)),
              1);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_SPRAWA_OBIEKT where ksp = %1").arg(sprawa)), 1);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_SPRAWA_OBIEKT where ksp = %1 and obiekt = 93503 "
                                    "and kz1 = 59 and kz is null")
                         .arg(sprawa)),
              1);
    EXPECT_EQ(liczba("select M_porzuc_zmiane(59)"), 0);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_SPRAWA_OBIEKT where ksp = %1").arg(sprawa)), 0);
    EXPECT_EQ(liczba(QStringLiteral("select count(*) from M_SPRAWA where kod = %1 and kz1 = 1").arg(sprawa)), 1);
}

// Read-only, the lists open no editor and unlink nothing.
TEST_F(RekordyTest, TylkoOdczyt)
{
    wykonaj("insert into M_SPRAWA (kod, typ, rodzaj, kz1) overriding system value values "
            "(93700, 1, (select min(kod) from M_SLOWNIK where typ = 24), 1)");
    wykonaj("insert into M_SPRAWA_OBIEKT (ksp, obiekt, obiekt_rodzaj, kz1) values (93700, 93506, 1, 1)");
    auto *f = new TfmED_dzialka;
    QPointer<TfmED_dzialka> straz(f);
    f->TylkoOdczyt = true;
    f->PokazFiltr = [](TfmFILTR_dzialka &filtr) {
        filtr.Warunek = QStringLiteral("d.kod = 93506");
        FiltrDzialekZamkniety = true;
        return int(ui::mrOk);
    };
    f->show();
    QApplication::processEvents();
    ListaLinkow *l = lista(f, Rodzaj::Roszczenie);
    f->ActionRoszczenia->trigger();
    ASSERT_EQ(l->Q->recordCount(), 1);
    EXPECT_TRUE(l->DBNavigator1->isMovingOnly());
    l->Dodaj();
    l->Edytuj();
    l->Odlacz();
    emit l->DBGrid1->doubleClicked(l->ds->index(0, 1));
    EXPECT_TRUE(l->findChildren<QDialog *>().isEmpty());
    EXPECT_EQ(liczba("select count(*) from M_SPRAWA_OBIEKT where ksp = 93700 and kz is null"), 1);
    delete straz.data();
}

// "Filtr" twice links the picked contract once; the contract without a kind
// is offered too.
TEST_F(RekordyTest, FiltrDwaRazy)
{
    wykonaj("insert into M_UMOWA (kod, sygnatura, opis) overriding system value values "
            "(93800, 'BEZ-RODZAJU/1', 'umowa bez rodzaju')");
    TfmED_dzialka *f = otworzDzialke(93505);
    ListaLinkow *l = lista(f, Rodzaj::Umowa);
    f->ActionUmowy->trigger();
    for (int raz = 0; raz < 2; ++raz) {
        testsupport::whenModal<TfmED_Umowa>([](TfmED_Umowa *ed) {
            testsupport::whenModal<TfmWybUmowa>([](TfmWybUmowa *w) {
                w->edSygnatura->setText(QStringLiteral("BEZ-RODZAJU%"));
                w->btSzukaj->click();
                ASSERT_EQ(w->QU->recordCount(), 1);
                w->btWybierz->click();
            });
            ed->btFiltr->click();
            EXPECT_EQ(ed->Kod, 93800);
            EXPECT_EQ(ed->QUM->value("sygnatura").toString(), QStringLiteral("BEZ-RODZAJU/1"));
            EXPECT_EQ(ed->Dzialki->QDZ->recordCount(), 1);
            ed->reject();
        });
        l->DBNavigator1->btnClick(DBNavigator::Insert);
    }
    EXPECT_EQ(liczba("select count(*) from M_UMOWA_OBIEKT where kum = 93800 and kz is null"), 1);
    EXPECT_EQ(liczba("select count(*) from M_UMOWA where sygnatura = 'GN.1/2026' and kod > 93800"), 0);
    EXPECT_EQ(l->Q->recordCount(), 1);
}

// Two clerks link one contract to one parcel at once: one current link.
TEST_F(RekordyTest, DwaPolaczeniaNaraz)
{
    wykonaj("insert into M_UMOWA (kod, sygnatura) overriding system value values (93801, 'RAZEM/1')");
    platform::db::TransactionGuard pierwszy(dm->ADO);
    ASSERT_TRUE(linki_rekordow::Polacz(dm->ADO, linki_rekordow::Rekord::Umowa, 93801, 1, 93504, 0));
    bool drugiDodal = true;
    std::string blad;
    const platform::db::ConnectionParams parametry = admin();
    std::thread drugi([&] {
        try {
            platform::db::Connection c;
            c.setParams(parametry);
            c.open();
            drugiDodal = linki_rekordow::Polacz(&c, linki_rekordow::Rekord::Umowa, 93801, 1, 93504, 0);
            c.close();
        } catch (const std::exception &e) {
            blad = e.what();
        }
    });
    // The second waits on the first's link; give it time to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pierwszy.commit();
    drugi.join();
    EXPECT_TRUE(blad.empty()) << blad;
    EXPECT_FALSE(drugiDodal);
    EXPECT_EQ(liczba("select count(*) from M_UMOWA_OBIEKT where kum = 93801 and kz is null"), 1);
}

// The contract editor: a date that is no date keeps the row in edit; "Skasuj
// datę" saves at once on a contract only shown; the label of the way of use
// clears it only while the contract is edited.
TEST_F(RekordyTest, EdytorUmowy)
{
    wykonaj("insert into M_UMOWA (kod, rodzaj, sposob, sygnatura, data, data_koniec) overriding system value "
            "values (93802, (select min(kod) from M_SLOWNIK where typ = 26), (select min(kod) from M_SLOWNIK "
            "where typ = 27), 'DATY/1', '2020-01-02', '2030-01-02')");
    TfmED_Umowa ed;
    ed.Kod = 93802;
    ed.show();
    ASSERT_EQ(ed.QUM->value("sygnatura").toString(), QStringLiteral("DATY/1"));

    // Only shown: the label leaves the way of use alone.
    QMouseEvent dwuklik(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ed.lbSposob, &dwuklik);
    EXPECT_FALSE(ed.QUM->isEditing());
    EXPECT_FALSE(ed.QUM->value("sposob").isNull());

    ed.btSkasujKoniec->click();
    EXPECT_FALSE(ed.QUM->isEditing());
    EXPECT_EQ(liczba("select count(*) from M_UMOWA where kod = 93802 and data_koniec is null"), 1);

    ed.QUM->edit();
    QApplication::sendEvent(ed.lbSposob, &dwuklik);
    EXPECT_TRUE(ed.QUM->value("sposob").isNull());
    ed.edData->setText(QStringLiteral("2020-02-30"));
    {
        ui::ScriptedResponder odpowiedzi;
        ed.DBNavigator1->btnClick(DBNavigator::Post);
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_TRUE(odpowiedzi.shown()[0].text.contains(QStringLiteral("nie jest poprawną datą")));
    }
    EXPECT_TRUE(ed.QUM->isEditing());
    EXPECT_EQ(liczba("select count(*) from M_UMOWA where kod = 93802 and sposob is not null "
                     "and data = '2020-01-02'"), 1);
    ed.edData->setText(QStringLiteral("2021-03-04"));
    ed.DBNavigator1->btnClick(DBNavigator::Post);
    EXPECT_FALSE(ed.QUM->isEditing());
    EXPECT_EQ(liczba("select count(*) from M_UMOWA where kod = 93802 and sposob is null "
                     "and data = '2021-03-04'"), 1);
}

// Enter typed in the fields of a new contract, opened from a parcel's
// contract list, clears no date, opens no picker and links nothing: the
// editor's buttons are no default buttons.
TEST_F(RekordyTest, EnterWPoluEdytoraUmowyNicNieNaciska)
{
    TfmED_dzialka *f = otworzDzialke(93501);
    ListaLinkow *l = lista(f, Rodzaj::Umowa);
    akcja(f, Rodzaj::Umowa)->trigger();
    const int linki = liczba("select count(*) from M_UMOWA_OBIEKT");
    bool wybor = false;
    bool sprawdzone = false;
    testsupport::whenModal<TfmED_Umowa>([&](TfmED_Umowa *ed) {
        auto *czujnik = new QTimer(ed);
        QObject::connect(czujnik, &QTimer::timeout, [&wybor] {
            if (auto *w = qobject_cast<TfmWybUmowa *>(QApplication::activeModalWidget())) {
                wybor = true;
                w->reject();
            }
        });
        czujnik->start(0);
        ed->edData->setFocus();
        QTest::keyClicks(ed->edData, QStringLiteral("20210304"));
        ed->edDataKoniec->setFocus();
        QTest::keyClicks(ed->edDataKoniec, QStringLiteral("20300102"));
        ed->edSygnatura->setFocus();
        QTest::keyClicks(ed->edSygnatura, QStringLiteral("GN.2/2026"));
        for (QWidget *pole : std::initializer_list<QWidget *>{ed->edData, ed->edDataKoniec, ed->edSygnatura}) {
            pole->setFocus();
            QTest::keyClick(pole, Qt::Key_Return);
            QApplication::processEvents();
        }
        czujnik->stop();
        EXPECT_FALSE(wybor) << "Enter opened the contract picker";
        EXPECT_TRUE(ed->QUM->isEditing());
        EXPECT_EQ(ed->QUM->value("data").toDate(), QDate(2021, 3, 4));
        EXPECT_EQ(ed->QUM->value("data_koniec").toDate(), QDate(2030, 1, 2));
        EXPECT_TRUE(ed->isVisible());
        sprawdzone = true;
        ed->QUM->cancel();
        ed->reject();
    });
    l->DBNavigator1->btnClick(DBNavigator::Insert);
    EXPECT_TRUE(sprawdzone);
    EXPECT_EQ(liczba("select count(*) from M_UMOWA_OBIEKT"), linki);
}

} // namespace
