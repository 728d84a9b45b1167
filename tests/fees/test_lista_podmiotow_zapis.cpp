// Posting a holder row from the holder list on the demo register, offscreen:
// the fee-doubling rule through the instalment dialog's hook, instalments
// stored with the row or not at all and going to the row acted on, a leased
// holder not posted, and two clerks posting the same row.
#include "platform/db/DbError.h"
#include "tests/fees/ListaPodmiotowTest.h"

#include <QApplication>

namespace {

// This file's own fixture database, apart from the one the other holder-list tests use.
QString ListaPodmiotowTest::databaseName() { return QStringLiteral("rv_fees_lista_podmiotow_zapis"); }

// The instalment dialog in question mode, answering as told and storing
// its third instalment through the shared connection.
class OknoRatTestowe : public fees::OknoRat {
public:
    // odpowiedz is what Pokaz returns, kodp the row that SaveRaty writes for, and c and pytania
    // must outlive the dialog.
    OknoRatTestowe(int odpowiedz, int kodp, platform::db::Connection *c, QStringList *pytania)
        : odpowiedz_(odpowiedz), kodp_(kodp), c_(c), pytania_(pytania)
    {
    }
    void SetTytul(const QString &) override {}
    void Ustaw(const PytanieORaty &) override {}
    // Each question shown is appended, so the list's size tells how often the dialog asked.
    void SetPytanie(const QString &p) override { *pytania_ << p; }
    void SetRatyWyliczane(bool) override {}
    bool NiePytaj() const override { return false; }
    int GetMaxRataZaRok() override { return 0; }
    // Keeps both fees as two-place strings for the two accessors below.
    void CalcRaty(const Decimal &nowa, const Decimal &stara) override
    {
        nowa_ = nowa.toString(2);
        stara_ = stara.toString(2);
    }
    QString StaraOplataBrutto() const override { return stara_; }
    QString NowaOplataBrutto() const override { return nowa_; }
    int Pokaz() override { return odpowiedz_; }
    // Inserts one instalment for kodp through the connection the list posts on, so a rollback of
    // the list's post takes this insert with it.
    bool SaveRaty() override
    {
        exec(*c_, QStringLiteral("insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok,"
                                 " rok_oplaty) select osoba, obiekt, kod, 1, 2031, 2031 from M_PODMIOT"
                                 " where kod = %1").arg(kodp_));
        return true;
    }
    Decimal Rata3() const override { return Decimal(); }
    int LiczbaRat() const override { return 0; }
    int RokOplaty() const override { return 2031; }

private:
    int odpowiedz_, kodp_;
    platform::db::Connection *c_;
    QStringList *pytania_;
    QString nowa_, stara_;
};

TEST_F(ListaPodmiotowTest, aFeeMoreThanDoubledOffersInstalments)
{
    const int dzialka = dzialkaUW();
    const int kod = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1"
                                              " and oplaty = 1 and kz is null").arg(dzialka));
    QStringList pytania;
    int odpowiedz = ui::mrNo;
    // tylkoRaty is false when the dialog comes up as the fee question.
    fees::formularzePodmiotu().oknoRat = [&](bool tylkoRaty, QWidget *, int, int kodp, int, int) {
        EXPECT_FALSE(tylkoRaty);
        return std::make_unique<OknoRatTestowe>(odpowiedz, kodp, &c(), &pytania);
    };
    auto fm = lista(dzialka);
    // Sets the parcel value to razy times its real value, then posts a change of teczka, so the
    // post recomputes the fee from the new value.
    const auto podwoj = [&](int razy) {
        ASSERT_TRUE(locate(*fm, kod));
        fm->WartoscDomyslna = wartoscDzialki(dzialka) * Decimal(razy);
        fm->QP->edit();
        fm->QP->field("teczka").setValue(QStringLiteral("UW/%1").arg(razy));
        fm->QP->post();
    };

    // The fee doubles against the first post: no question.
    podwoj(2);
    EXPECT_TRUE(pytania.isEmpty()) << "twice the old fee asks nothing";
    podwoj(6); // three times the fee of the last post
    ASSERT_EQ(pytania.size(), 1);
    EXPECT_TRUE(pytania[0].startsWith(QStringLiteral("Nowa wysokość opłaty rocznej ")));
    // The question was shown, and "No" left raty at 0.
    EXPECT_EQ(intOf(c(), QStringLiteral("select raty from M_PODMIOT where kod = %1").arg(kod)), 0)
        << "\"Nie\" keeps the box's state";
    odpowiedz = ui::mrYes;
    // 18 is again three times 6; "Yes" turns raty on and stores one instalment.
    podwoj(18);
    EXPECT_EQ(intOf(c(), QStringLiteral("select raty from M_PODMIOT where kod = %1").arg(kod)), 1);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_RATY where kodp = %1").arg(kod)), 1);
    ASSERT_TRUE(locate(*fm, kod));
    EXPECT_TRUE(fm->cbxNaliczRaty->isChecked());
}

// The dialog of "Nalicz raty", which stores the instalments on "OK" before
// the list updates the row; meanwhile, when told, a second clerk changes
// the row.
class OknoRatZapisujace : public OknoRatTestowe {
public:
    using OknoRatTestowe::OknoRatTestowe;
    // Stores the instalments before the list touches the row, then runs the hook, then answers
    // Yes, the order a clerk's "OK" gives.
    int Pokaz() override
    {
        SaveRaty();
        if (wTrakcie)
            wTrakcie();
        return ui::mrYes;
    }
    std::function<void()> wTrakcie;
};

TEST_F(ListaPodmiotowTest, switchedOnInstalmentsAreStoredWithTheRowOrNotAtAll)
{
    const int dzialka = dzialkaUW();
    // A row with instalments off and no wartosc.
    const int kod = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1 and kz is null"
                                              " and raty = 0 and wartosc is null").arg(dzialka));
    // A separate session, so the second clerk's update commits on its own and gives the row a new
    // version.
    platform::db::Connection drugie;
    drugie.setParams(admin());
    drugie.open();
    QStringList pytania;
    bool drugiUrzednik = true;
    // "Nalicz raty" opens the dialog with tylkoRaty true.
    fees::formularzePodmiotu().oknoRat = [&](bool tylkoRaty, QWidget *, int, int kodp, int, int) {
        EXPECT_TRUE(tylkoRaty);
        auto okno = std::make_unique<OknoRatZapisujace>(ui::mrYes, kodp, &c(), &pytania);
        if (drugiUrzednik)
            okno->wTrakcie = [&] {
                exec(drugie, QStringLiteral("update M_PODMIOT set teczka = 'drugi' where kod = %1").arg(kod));
            };
        return okno;
    };
    const QString raty = QStringLiteral("select count(*) from M_RATY where kodp = %1").arg(kod);
    const QString wiersz = QStringLiteral("select raty from M_PODMIOT where kod = %1").arg(kod);

    auto fm = lista(dzialka);
    ASSERT_TRUE(locate(*fm, kod));
    // The box is ticked first and the handler called by hand, as a click on the box would do.
    fm->cbxNaliczRaty->setChecked(true);
    try {
        fm->cbxNaliczRatyClick();
        FAIL() << "the row changed by the second clerk was written";
    } catch (const platform::db::DbError &e) {
        // The second clerk's commit makes the list's row update fail, and the DbError reaches the
        // caller.
        EXPECT_EQ(e.message(), platform::db::rowChangedMessage());
    }
    // The instalment inserted on the list's connection was rolled back, together with the row
    // update.
    EXPECT_EQ(intOf(c(), raty), 0) << "the instalments went back with the row";
    EXPECT_EQ(intOf(c(), wiersz), 0);
    // The box goes back to unticked and no transaction is left open.
    EXPECT_FALSE(fm->cbxNaliczRaty->isChecked());
    EXPECT_FALSE(c().inTransaction());

    drugiUrzednik = false;
    // The refresh reads the second clerk's version, so this post meets no conflict.
    fm->Odswiez();
    ASSERT_TRUE(locate(*fm, kod));
    fm->cbxNaliczRaty->setChecked(true);
    fm->cbxNaliczRatyClick();
    EXPECT_EQ(intOf(c(), raty), 1);
    EXPECT_EQ(intOf(c(), wiersz), 1);
    EXPECT_TRUE(fm->cbxNaliczRaty->isChecked());
}

TEST_F(ListaPodmiotowTest, aLeasedHolderIsNotPosted)
{
    const int dzialka = dzialkaUW();
    const int kod = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1"
                                              " and kz is null").arg(dzialka));
    // Adds a one-year lease of 1200 that starts on 1 January of the current year and links the
    // holder to the highest lease code.
    exec(c(), QStringLiteral("insert into M_DZIERZAWA (kod_dzialka, kod_osoba, kodp, okres_dzierzawy,"
                             " rodzaj_okresu, oplata, oplata_od, wyliczana) select obiekt, osoba, kod,"
                             " 1, 3, 1200, date_trunc('year', localtimestamp), 1 from M_PODMIOT"
                             " where kod = %1;"
                             " update M_PODMIOT set oplata_dzierzawna = (select max(kod) from M_DZIERZAWA)"
                             " where kod = %1").arg(kod));
    const QString przed = valueOf(c(), QStringLiteral("select xmin::text from M_PODMIOT where kod = %1").arg(kod)).toString();
    auto fm = lista(dzialka);
    ASSERT_TRUE(locate(*fm, kod));
    // A yearly lease that starts on 1 January puts all 1200 into this year.
    EXPECT_EQ(fm->QP->value("cOplataBruttoDanyRok").toString(), QStringLiteral("1200.00"));
    ui::ScriptedResponder odpowiedzi;
    fm->QP->edit();
    fm->QP->field("teczka").setValue(QStringLiteral("zmiana"));
    // The post shows one warning captioned "Uwaga", goes back to Browse and leaves xmin unchanged.
    fm->QP->post();
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Uwaga"));
    EXPECT_EQ(fm->QP->state(), DatasetState::Browse);
    EXPECT_EQ(valueOf(c(), QStringLiteral("select xmin::text from M_PODMIOT where kod = %1").arg(kod)).toString(),
              przed);
}

TEST_F(ListaPodmiotowTest, theSecondClerksPostOfTheSameRowIsRefused)
{
    const int dzialka = dzialkaUW();
    // Taken from rows with no lease, so the post is not refused as a leased holder's would be.
    const int kod = intOf(c(), QStringLiteral("select min(kod) from M_PODMIOT where obiekt = %1"
                                              " and kz is null and oplata_dzierzawna is null").arg(dzialka));
    platform::db::Connection drugie;
    drugie.setParams(admin());
    drugie.open();
    auto pierwszy = lista(dzialka);
    auto drugi = lista(dzialka);
    // The second list reads and writes through its own session.
    drugi->QP->setConnection(&drugie);
    drugi->Odswiez();
    ASSERT_TRUE(locate(*pierwszy, kod));
    ASSERT_TRUE(locate(*drugi, kod));

    // Both lists edit the same row; the first posts first.
    drugi->QP->edit();
    drugi->QP->field("um").setValue(3);
    pierwszy->QP->edit();
    pierwszy->QP->field("teczka").setValue(QStringLiteral("pierwszy"));
    pierwszy->QP->post();

    try {
        // The second post must throw the row-changed error.
        drugi->QP->post();
        FAIL() << "the second post went through";
    } catch (const platform::db::DbError &e) {
        EXPECT_EQ(e.message(), platform::db::rowChangedMessage());
    }
    // The typed value survives the refusal.
    EXPECT_EQ(drugi->QP->state(), DatasetState::Edit) << "the clerk keeps what was typed";
    EXPECT_EQ(drugi->QP->value("um").toInt(), 3);
    const QString wiersz = QStringLiteral("from M_PODMIOT where kod = %1").arg(kod);
    EXPECT_EQ(valueOf(c(), "select teczka " + wiersz).toString(), QStringLiteral("pierwszy"));
    // Only the first clerk's change is stored; um keeps its value from before.
    EXPECT_EQ(intOf(c(), "select um " + wiersz), 1);
}

// ---- Faults a new user met ------------------------------------------------------

// "Nalicz raty" on the second of three rows, the window left and re-activated
// while its dialog is open: the instalment switch lands on that row alone,
// and the list stays on it.
TEST_F(ListaPodmiotowTest, instalmentsGoToTheRowActedOnAfterTheWindowWasLeft)
{
    const int dzialka = dzialkaUW();
    // Adds holders for the first two natural persons, with no fees and no instalments, so the
    // parcel has at least three rows.
    exec(c(), QStringLiteral("insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um,"
                             " oplaty, wyliczana, raty) select %1, 1, o.kod,"
                             " (select kod from M_SLOWNIK where typ = 12 and kodSIT = 0),"
                             " (select kod from M_SLOWNIK where typ = 6 and odliczac = 0 order by kod limit 1),"
                             " 0, 0, 0, 0, 0 from (select kod from M_OSF order by kod limit 2) o")
                  .arg(dzialka));
    QStringList pytania;
    // A second top-level window to switch to while the instalment dialog is open.
    QWidget inneOkno;
    inneOkno.show();
    // Declared before the hook so the hook's lambda can reach the list; it is assigned further
    // down.
    std::unique_ptr<TfmED_podmiot> fm;
    fees::formularzePodmiotu().oknoRat = [&](bool, QWidget *, int, int kodp, int, int) {
        auto okno = std::make_unique<OknoRatZapisujace>(ui::mrYes, kodp, &c(), &pytania);
        // Each switch processes events, so whatever the list does on losing and regaining
        // activation happens while the instalment switch is still pending.
        okno->wTrakcie = [&] {
            inneOkno.activateWindow();
            QApplication::processEvents();
            fm->activateWindow();
            QApplication::processEvents();
        };
        return okno;
    };
    fm = lista(dzialka);
    fm->activateWindow();
    QApplication::processEvents();
    ASSERT_GE(fm->QP->recordCount(), 3);
    // The second row is the one acted on.
    fm->QP->first();
    fm->QP->next();
    const int kod = fm->QP->value("kod").toInt();
    // Each other row of the parcel as kod:raty:fee, to prove that none of them was written.
    const QString wersje = QStringLiteral("select string_agg(kod || ':' || raty || ':' || coalesce(oplata::text, '-'),"
                                          " ',' order by kod) from M_PODMIOT where obiekt = %1 and kod <> %2")
                               .arg(dzialka)
                               .arg(kod);
    const QString inne = valueOf(c(), wersje).toString();

    // A real click on the box, not a direct call of the handler.
    fm->cbxNaliczRaty->click();

    EXPECT_TRUE(fm->isActiveWindow()) << "the window was re-activated";
    EXPECT_EQ(intOf(c(), QStringLiteral("select raty from M_PODMIOT where kod = %1").arg(kod)), 1);
    EXPECT_EQ(valueOf(c(), wersje).toString(), inne) << "no other row was written";
    EXPECT_EQ(fm->QP->value("kod").toInt(), kod) << "the list stays on the row";
    EXPECT_TRUE(fm->cbxNaliczRaty->isChecked());
}

} // namespace
