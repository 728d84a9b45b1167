// What the clerk is told of his change is what the server did: "Zmiana"
// from the main menu, as a clerk of the changes right. A start or an end the
// server broke off once as a deadlock's victim is run again whole and
// happens; broken off twice, the clerk is told and the change is as it was.
// A change ended or abandoned elsewhere is told, once, at the next "Koniec"
// or "Porzucenie", with what became of the saves made in it.
#include "tests/parcels/EdytorDzialekTest.h"

#include "parcels/details/fmED_uwagi.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbMemo.h"
#include "tests/support/ZmianaZMenu.h"

namespace {

QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_zmiana_stan_urzednika"); }

// A statement on the change's document links that the server breaks off as
// a deadlock's victim, as many times as armed: it runs in the save of the
// change after the change's row is posted.
const char *const kAwaria = R"SQL(
create sequence if not exists public.t_awaria minvalue -100 start 0;
create or replace function public.t_awaria() returns trigger
  language plpgsql security definer set search_path = pg_catalog as $$
begin
  if nextval('public.t_awaria') < 0 then
    raise exception 'deadlock detected' using errcode = 'deadlock_detected';
  end if;
  return null;
end $$;
drop trigger if exists t_awaria on public.M_DOKUMENT_OBIEKT;
create trigger t_awaria after insert or update on public.M_DOKUMENT_OBIEKT
  for each statement execute function public.t_awaria();
)SQL";

class StanZmianyUrzednika : public EdytorDzialekTest {
protected:
    void SetUp() override
    {
        EdytorDzialekTest::SetUp();
        if (IsSkipped())
            return;
        wlasciciel_.setParams(admin());
        wlasciciel_.open();
        sqltest::exec(wlasciciel_, QString::fromUtf8(kAwaria));
        urzednik_ = zalogujUrzednikaZmian(QStringLiteral("stan_urzednik"), QStringLiteral("Haslo-stan"));
        psql_.setParams(urzednik_);
        psql_.open();
    }
    void uzbroj(int ile)
    {
        sqltest::exec(wlasciciel_, QStringLiteral("select setval('public.t_awaria', %1, false)").arg(-ile));
    }
    int stan(int kz)
    {
        return sqltest::intOf(wlasciciel_, QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz));
    }
    // The database's owner abandons the change: he ends the program's
    // session first (only then may another abandon it).
    void porzucPrzezWlasciciela(int kz)
    {
        const int pid = wartosc("select pg_backend_pid()").toInt();
        ASSERT_TRUE(sqltest::valueOf(wlasciciel_, QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid))
                        .toBool());
        sqltest::exec(wlasciciel_, QStringLiteral("select M_porzuc_zmiane(%1)").arg(kz));
    }
    void wypelnij(TfmED_ZMIANA *zmiana)
    {
        zmiana->QZ->field(QStringLiteral("rodzaj")).setValue(wartosc("select min(kod) from M_SLOWNIK where typ = 20"));
        zmiana->QZ->field(QStringLiteral("kdok")).setValue(wartosc("select min(kod) from M_DOKUMENT"));
    }

    platform::db::ConnectionParams urzednik_;
    platform::db::Connection wlasciciel_; // the database's owner in psql
    platform::db::Connection psql_;       // the same clerk in psql
};

TEST_F(StanZmianyUrzednika, StartIKoniecPrzerwanePrzezSerwerSaPowtarzaneCaleAlboZglaszane)
{
    const struct {
        const char *co;
        bool start;  // else "Koniec"
        int awarie;  // how many times the server breaks the save off
    } przypadki[] = {
        {"Start broken off once", true, 1},
        {"Koniec broken off once", false, 1},
        {"Koniec broken off twice", false, 2},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.co);
        ScriptedResponder boxes;
        int kz = 0;
        bool widoczny = false, koniecDostepny = false;
        testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
            wypelnij(zmiana);
            if (p.start)
                uzbroj(p.awarie);
            zmiana->mmSTART->trigger();
            kz = zmiana->KodZmianyFormularza();
            ASSERT_GE(kz, 2);
            boxes.clear(); // changes earlier cases left open are offered at the start
            if (!p.start) {
                uzbroj(p.awarie);
                ui::deliverGuarded([&] {
                    zmiana->mmKON->trigger();
                    return true;
                });
                QApplication::processEvents();
            }
            widoczny = zmiana->isVisible();
            koniecDostepny = zmiana->mmKON->isEnabled();
            uzbroj(0);
        });
        const bool zakonczona = !p.start && p.awarie == 1;
        EXPECT_EQ(stan(kz), zakonczona ? 2 : 1);
        if (p.awarie == 1) {
            EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text.toStdString();
            EXPECT_EQ(widoczny, p.start);
        } else {
            // The window stays, with "Koniec", and the clerk reads why.
            EXPECT_TRUE(widoczny);
            EXPECT_TRUE(koniecDostepny);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Dane są właśnie zmieniane"))
                        || boxes.shown()[0].text.contains(QStringLiteral("deadlock")))
                << boxes.shown()[0].text.toStdString();
        }
        if (stan(kz) == 1)
            sqltest::exec(psql_, QStringLiteral("update M_ZMIANA set stan = 2 where kod = %1").arg(kz));
    }
}

// The clerk's change ended (by himself in psql) or abandoned (by the
// database's owner) while the form shows it: "Koniec" and "Porzucenie" tell
// him so in one message, with what became of his saves, ask nothing, and
// are of no use any more; the form shows the change as the server has it.
TEST_F(StanZmianyUrzednika, KoniecIPorzucenieZmianyUtraconejMowiaCoSieStalo)
{
    const struct {
        const char *co;
        bool porzucona;  // else ended
        bool porzucenie; // the clerk's "Porzucenie", else "Koniec"
    } przypadki[] = {
        {"ended, Koniec", false, false},
        {"ended, Porzucenie", false, true},
        {"abandoned, Koniec", true, false},
        {"abandoned, Porzucenie", true, true},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.co);
        ScriptedResponder boxes;
        int kz = 0;
        testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
            kz = rozpocznijZmiane(zmiana);
            boxes.clear();
            if (p.porzucona)
                porzucPrzezWlasciciela(kz);
            else
                sqltest::exec(psql_, QStringLiteral("update M_ZMIANA set stan = 2 where kod = %1").arg(kz));

            ui::deliverGuarded([&] {
                (p.porzucenie ? zmiana->mmPORZ : zmiana->mmKON)->trigger();
                return true;
            });
            QApplication::processEvents();
            ASSERT_EQ(boxes.shown().size(), 1u);
            const QString komunikat = boxes.shown()[0].text;
            EXPECT_TRUE(komunikat.contains(QStringLiteral("Zmiana nr %1 została w tym czasie %2")
                                               .arg(kz)
                                               .arg(p.porzucona ? "porzucona" : "zakończona"),
                                           Qt::CaseInsensitive))
                << komunikat.toStdString();
            EXPECT_TRUE(komunikat.contains(p.porzucona ? QStringLiteral("zostało cofnięte")
                                                       : QStringLiteral("pozostaje zapisane w tej zmianie")))
                << komunikat.toStdString();
            EXPECT_FALSE(zmiana->mmKON->isEnabled());
            EXPECT_FALSE(zmiana->mmPORZ->isEnabled());
            EXPECT_EQ(zmiana->Stan(), p.porzucona ? 11 : 2);
            EXPECT_EQ(KodZmiany, 0);
            // Escape closes the form without another word.
            boxes.clear();
            QApplication::setActiveWindow(zmiana);
            QTest::keyClick(zmiana->focusWidget() ? zmiana->focusWidget() : zmiana, Qt::Key_Escape);
            EXPECT_FALSE(zmiana->isVisible());
            for (const auto &box : boxes.shown())
                ADD_FAILURE() << "the clerk was shown: " << box.text.toStdString();
        });
        EXPECT_EQ(stan(kz), p.porzucona ? 11 : 2);
    }
}

// The parcel editor of an abandoned change shows the register as it now
// is, once the clerk has been told: the value saved in the change taken
// back, the parcel's lists there.
TEST_F(StanZmianyUrzednika, EdytorZmianyPorzuconejPokazujeWierszeJakSa)
{
    ScriptedResponder boxes;
    testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
        QPointer<TfmED_dzialka> f = edytorWFormularzuZmiany(zmiana);
        ASSERT_FALSE(f.isNull());
        const int kz = zmiana->KodZmianyFormularza();
        zapiszWartosc(f, QStringLiteral("150000"));
        ASSERT_EQ(f->QD->value(QStringLiteral("wartosc")).toDouble(), 150000.0);
        boxes.clear();
        porzucPrzezWlasciciela(kz);

        zmiana->mmKON->trigger();
        QApplication::processEvents();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("zostało cofnięte")))
            << boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(f->isVisible()) << "the editor stays, for work outside the change";
        EXPECT_EQ(f->QD->value(QStringLiteral("kod")).toInt(), 90001);
        EXPECT_EQ(f->QD->value(QStringLiteral("wartosc")).toDouble(), 100000.0);
        EXPECT_EQ(f->Podmioty->QP->recordCount(), 3);
    });
    EXPECT_EQ(tekst("select wartosc::numeric(14,2)::text from M_DZIALKA where kod = 90001"), "100000.00");
}

// A remark begun in the change ("Uwagi", "+", typed) while the clerk ends
// the change in psql: the first tick is refused with the word that the
// change is gone; the second asks, once, whether to save the remark outside
// any change. Saved, it carries no stamp; not saved, it stays to be mended
// or discarded with the cross, without another word.
TEST_F(StanZmianyUrzednika, WierszZaczetyWUtraconejZmianieZapisujeSiePozaNiaAlboPorzuca)
{
    for (const int odpowiedz : {int(ui::mrYes), int(ui::mrNo)}) {
        SCOPED_TRACE(odpowiedz == ui::mrYes ? "saved outside" : "not saved");
        sqltest::exec(wlasciciel_, QStringLiteral("delete from M_UWAGI where obiekt = 90001"));
        ScriptedResponder odpowiedzi({ui::mrOk, odpowiedz});
        int kz = 0;
        testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
            QPointer<TfmED_dzialka> f = edytorWFormularzuZmiany(zmiana);
            ASSERT_FALSE(f.isNull());
            kz = zmiana->KodZmianyFormularza();
            ASSERT_TRUE(odpowiedzi.shown().empty());
            f->ActionUwagi->trigger();
            f->Uwagi->DBNavigator1->btnClick(ui::DBNavigator::Insert);
            f->Uwagi->DBMemo1->setFocus();
            QTest::keyClicks(f->Uwagi->DBMemo1, QStringLiteral("Ogrodzenie do naprawy"));
            sqltest::exec(psql_, QStringLiteral("update M_ZMIANA set stan = 2 where kod = %1").arg(kz));

            const auto ptaszek = [&] {
                ui::deliverGuarded([&] {
                    f->Uwagi->DBNavigator1->btnClick(ui::DBNavigator::Post);
                    return true;
                });
                QApplication::processEvents();
            };
            ptaszek();
            ptaszek();
            ASSERT_EQ(odpowiedzi.shown().size(), 2u);
            EXPECT_TRUE(odpowiedzi.shown()[0].text.startsWith(
                QStringLiteral("Zmiana nr %1 została w tym czasie zakończona").arg(kz)))
                << odpowiedzi.shown()[0].text.toStdString();
            EXPECT_TRUE(odpowiedzi.shown()[1].text.startsWith(
                QStringLiteral("Ten wiersz zaczęto wpisywać w zmianie nr %1").arg(kz)))
                << odpowiedzi.shown()[1].text.toStdString();
            if (odpowiedz == ui::mrNo) {
                EXPECT_EQ(f->Uwagi->QM->state(), platform::db::DatasetState::Insert);
                f->Uwagi->DBNavigator1->btnClick(ui::DBNavigator::Cancel);
                EXPECT_EQ(odpowiedzi.shown().size(), 2u);
            }
            EXPECT_EQ(f->Uwagi->QM->state(), platform::db::DatasetState::Browse);
        });
        EXPECT_EQ(wartosc("select count(*) from M_UWAGI where obiekt = 90001 and tresc = 'Ogrodzenie do naprawy' "
                          "and kz1 is null and kz2 is null").toInt(),
                  odpowiedz == ui::mrYes ? 1 : 0);
        EXPECT_EQ(wartosc("select count(*) from M_UWAGI where obiekt = 90001").toInt(), odpowiedz == ui::mrYes ? 1 : 0);
    }
}

// A holder row edited in the change ("Władający", the row opened to edit,
// its file typed) while the change is abandoned elsewhere: the first tick
// is refused with the word that the change is gone, the second asks, once,
// as for a remark, whether to save the row outside any change; saved, it
// carries the stamp of a row written outside any change. So does the parcel
// saved afterwards with no change open, not the stamp of the change before.
TEST_F(StanZmianyUrzednika, WierszPodmiotuZUtraconejZmianyZapisujeSiePoPytaniuPozaZmiana)
{
    ScriptedResponder odpowiedzi({ui::mrOk, ui::mrYes});
    int kz = 0;
    testsupport::wFormularzuZmianyZMenu([&](TfmED_ZMIANA *zmiana) {
        QPointer<TfmED_dzialka> f = edytorWFormularzuZmiany(zmiana);
        ASSERT_FALSE(f.isNull());
        kz = zmiana->KodZmianyFormularza();
        bool widziana = false;
        whenModal<TfmED_podmiot>([&](TfmED_podmiot *lista) {
            widziana = true;
            ASSERT_TRUE(lista->QP->locate(QStringLiteral("kod"), {91001}));
            lista->DBNavigator1->btnClick(ui::DBNavigator::Edit);
            lista->QP->field(QStringLiteral("teczka")).setValue(QStringLiteral("T-996"));
            porzucPrzezWlasciciela(kz);
            const auto ptaszek = [&] {
                ui::deliverGuarded([&] {
                    lista->DBNavigator1->btnClick(ui::DBNavigator::Post);
                    return true;
                });
                QApplication::processEvents();
            };
            ptaszek();
            ptaszek();
            EXPECT_FALSE(lista->QP->isEditing());
            lista->reject();
        });
        const QPoint pierwszy = f->DBGrid6->visualRect(f->DBGrid6->model()->index(0, 3)).center();
        QTest::mouseClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
        QTest::mouseDClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
        EXPECT_TRUE(widziana);
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        EXPECT_TRUE(odpowiedzi.shown()[0].text.contains(QStringLiteral("zmiana nr %1 została w tym czasie porzucona")
                                                            .arg(kz)))
            << odpowiedzi.shown()[0].text.toStdString();
        EXPECT_TRUE(odpowiedzi.shown()[1].text.startsWith(
            QStringLiteral("Ten wiersz zaczęto wpisywać w zmianie nr %1").arg(kz)))
            << odpowiedzi.shown()[1].text.toStdString();
        EXPECT_EQ(wartosc("select teczka || '/' || kz2 from M_PODMIOT where kod = 91001").toString(),
                  QStringLiteral("T-996/1"));

    });

    // The parcel, last modified by a change that ended, saved now with no
    // change open.
    ASSERT_EQ(KodZmiany, 0);
    sqltest::exec(wlasciciel_, "update M_DZIALKA set kz2 = (select min(kod) from M_ZMIANA where stan = 2) "
                               "where kod = 90001");
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    f->QD->edit();
    f->QD->field(QStringLiteral("pow")).setText(QStringLiteral("0,1234"));
    f->QD->post();
    EXPECT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(wartosc("select pow::text || '/' || kz2 from M_DZIALKA where kod = 90001").toString(),
              QStringLiteral("0.1234/1"));
}

} // namespace
