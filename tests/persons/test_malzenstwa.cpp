// Marriages and the members of group entities on the demo register: the
// marriage editor and its save function, the group composition, and the
// person keys that never collide.

#include "persons/ModulOsob.h"
#include "persons/editors/fmED_MALZ.h"
#include "persons/editors/fmSklad_grupy.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"
#include "tests/persons/PodmiotyTestowe.h"
#include "tests/support/DrugiUrzednik.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;
using testsupport::wartosc;

namespace {

class Malzenstwa : public testsupport::DemoRegisterSuite<Malzenstwa> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_malzenstwa"); }

protected:
    void startTest() override
    {
        WybranyKod = 0;
        ZarejestrujModulOsob();
        edytor.emplace(); // in place of the natural-person editor
    }
    void endTest() override
    {
        edytor.reset();
        KodZmiany = 0;
    }

    static int kindOf(int kodSIT) { return testsupport::rodzajOsoby(kodSIT); }
    // The members of a group, in the order of their rows.
    static QList<int> members(int kgr, bool currentOnly = false)
    {
        return testsupport::liczby(QStringLiteral("select osoba from M_GRUPA where kgr = :k")
                                       + (currentOnly ? QStringLiteral(" and kz is null") : QString())
                                       + QStringLiteral(" order by kod"),
                                   {{QStringLiteral("k"), kgr}});
    }
    // A demo marriage that nothing else of the test touches.
    static int marriage(int n)
    {
        return wartosc(QStringLiteral(
                           "select kgr from M_GRUPA g where not exists (select 1 from M_OSP p "
                           "where p.kod = g.kgr) group by kgr having count(*) = 2 "
                           "order by kgr offset :n limit 1"),
                       {{QStringLiteral("n"), n}})
            .toInt();
    }
    static int unmarried(int n)
    {
        return wartosc(QStringLiteral(
                           "select kod from M_OSF f where not exists (select 1 from M_GRUPA g "
                           "where g.osoba = f.kod) order by kod offset :n limit 1"),
                       {{QStringLiteral("n"), n}})
            .toInt();
    }
    static QString nameOf(int osoba)
    {
        return wartosc(QStringLiteral("select nazwa1 from M_czytaj_malzonek(:k)"),
                       {{QStringLiteral("k"), osoba}})
            .toString();
    }
    static int groupEntity()
    {
        return wartosc(QStringLiteral(
                           "select kod from M_OSP where nazwa = 'Wspólnota Mieszkaniowa Rynek 1'"))
            .toInt();
    }

    // A clerk's login (the m_zmiana right) and its parameters.
    static platform::db::ConnectionParams urzednik(const char *login)
    {
        return testsupport::createOperator(databaseName(), QString::fromLatin1(login),
                                           QStringLiteral("Haslo-") + QString::fromLatin1(login),
                                           {QStringLiteral("m_przeglad"), QStringLiteral("m_zmiana")});
    }
    // The program's connection logged in as the clerk.
    void zalogujJako(const platform::db::ConnectionParams &p)
    {
        dm->ADO->close();
        dm->ADO->setParams(p);
        dm->ADO->open();
    }
    static QList<int> wiersze(int kgr)
    {
        return testsupport::liczby(QStringLiteral("select kod from M_GRUPA where kgr = :k order by kod"),
                                   {{QStringLiteral("k"), kgr}});
    }

    std::optional<testsupport::EdytorOsobyFizycznej> edytor;
};

TEST_F(Malzenstwa, AMarriageIsReadChangedAndSaved)
{
    const int kgr = marriage(0);
    const QList<int> before = members(kgr);
    ASSERT_EQ(before.size(), 2);
    const int replacement = unmarried(0);

    TfmED_MALZ fm;
    fm.Kod = kgr;
    fm.FormActivate();
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Edycja małżeństwa"));
    EXPECT_EQ(fm.Malzonek1.lbNazwa->text(), nameOf(before[0]));
    EXPECT_EQ(fm.Malzonek2.lbNazwa->text(), nameOf(before[1]));
    EXPECT_FALSE(fm.Malzonek1.lbAdres->text().isEmpty());
    EXPECT_FALSE(fm.Malzonek1.lbPlec->text().isEmpty());

    // Nothing replaced: saving does nothing, also after personal data changed.
    fm.btZapiszClick();
    edytor->odpowiedzi = {before[0]};
    fm.btDane1Click();
    fm.btZapiszClick();
    EXPECT_EQ(edytor->otwarte, std::vector<int>{before[0]});
    EXPECT_EQ(WybranyKod, 0);
    EXPECT_EQ(fm.result(), 0);
    EXPECT_EQ(members(kgr), before);

    // The editor abandoned: the spouse stays.
    edytor->odpowiedzi = {0, replacement};
    fm.btWymien2Click();
    EXPECT_EQ(fm.osoba2(), before[1]);
    fm.btWymien2Click();
    EXPECT_EQ(fm.osoba2(), replacement);
    EXPECT_EQ(fm.Malzonek2.lbNazwa->text(), nameOf(replacement));
    fm.btZapiszClick();

    EXPECT_EQ(fm.Kod, kgr);
    EXPECT_EQ(WybranyKod, kgr);
    EXPECT_EQ(members(kgr), (QList<int>{before[0], replacement}));
}

TEST_F(Malzenstwa, ANewMarriageTakesItsKeyFromThePersonSequence)
{
    const int a = unmarried(1), b = unmarried(2);
    const int lastKey = wartosc(QStringLiteral("select last_value from seq_osoba")).toInt();

    TfmED_MALZ fm;
    fm.FormActivate();
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Nowe małżeństwo"));
    EXPECT_EQ(fm.btWymien1->text(), QStringLiteral("&Wpisz osobę"));
    EXPECT_EQ(fm.btWymien2->text(), QStringLiteral("wpi&Sz osobę"));
    EXPECT_TRUE(fm.btDane1->isHidden());
    edytor->odpowiedzi = {a, b};
    fm.btWymien1Click();
    fm.btZapiszClick(); // one spouse only
    EXPECT_EQ(WybranyKod, 0);
    fm.btWymien2Click();
    fm.btZapiszClick();
    EXPECT_EQ(edytor->otwarte, (std::vector<int>{0, 0}));

    EXPECT_GT(fm.Kod, lastKey);
    EXPECT_EQ(WybranyKod, fm.Kod);
    EXPECT_EQ(members(fm.Kod), (QList<int>{a, b}));
    EXPECT_EQ(
        wartosc(QStringLiteral("select count(*) from M_GRUPA where kgr = :k and rodzaj_osoby = :r"),
                {{QStringLiteral("k"), fm.Kod}, {QStringLiteral("r"), kindOf(0)}})
            .toInt(),
        2);
    // The same two again are the same marriage, not a second one.
    EXPECT_EQ(wartosc(QStringLiteral("select M_zapisz_malzenstwo(0, :b, :a, 0, 0, 1)"),
                      {{QStringLiteral("a"), a}, {QStringLiteral("b"), b}})
                  .toInt(),
              fm.Kod);
}

// A key whose group does not have exactly two rows shows the message and
// closes that editor only.
TEST_F(Malzenstwa, NotAMarriageClosesOnlyItsEditor)
{
    QWidget other;
    other.show();
    for (const int kod : {groupEntity(), 987654}) {
        ScriptedResponder answers;
        WybranyKod = 5;
        EdytujMalzenstwo(kod);
        ASSERT_EQ(answers.shown().size(), 1u) << kod;
        EXPECT_EQ(answers.shown()[0].text, QStringLiteral("Brak małżeństwa:%1").arg(kod));
        EXPECT_EQ(answers.shown()[0].caption, QStringLiteral("BłĄD SYTEMU"));
        EXPECT_EQ(WybranyKod, 0);
    }
    EXPECT_TRUE(other.isVisible());
}

TEST_F(Malzenstwa, TheSaveFunctionTakesOnlyTwoDifferentNaturalPersons)
{
    const int kgr = marriage(3);
    const QList<int> rows = testsupport::liczby(
        QStringLiteral("select kod from M_GRUPA where kgr = :k order by kod"),
        {{QStringLiteral("k"), kgr}});
    const int a = unmarried(3), b = unmarried(4);
    const int firm = groupEntity();
    struct Case {
        int km, of1, of2, kod1, kod2;
        const char *error;
    } cases[] = {
        {0, a, a, 0, 0, "Małżonkowie muszą być różnymi osobami."},
        {0, a, 0, 0, 0, "Małżeństwo wymaga dwóch osób."},
        {0, a, firm, 0, 0, "Małżonkami mogą być tylko osoby fizyczne."},
        {kgr, a, b, rows[0], rows[0] + 100000, "Brak małżeństwa: "},
        {firm, a, b, 0, 0, "Brak małżeństwa: "},
    };
    for (const Case &c : cases) {
        platform::db::Query q(dm->ADO);
        q.setSql(QStringLiteral("select M_zapisz_malzenstwo(:km, :a, :b, :k1, :k2, 1)"));
        q.setParam(QStringLiteral("km"), c.km);
        q.setParam(QStringLiteral("a"), c.of1);
        q.setParam(QStringLiteral("b"), c.of2);
        q.setParam(QStringLiteral("k1"), c.kod1);
        q.setParam(QStringLiteral("k2"), c.kod2);
        try {
            q.open();
            ADD_FAILURE() << "saved: " << c.error;
        } catch (const platform::db::DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error)))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(members(kgr).size(), 2);
}

// Natural persons, legal persons, group entities and marriages draw their
// keys from one sequence, and no person of one kind can take another's key.
TEST_F(Malzenstwa, PersonKeysOfEveryKindNeverCollide)
{
    const int natural
        = wartosc(QStringLiteral("insert into M_OSF (plec) values (1) returning kod")).toInt();
    const int natural2
        = wartosc(QStringLiteral("insert into M_OSF (plec) values (0) returning kod")).toInt();
    const int legal = wartosc(QStringLiteral("select M_zapisz_osobaP(0, :r, 'Nowa Sp. z o.o.')"),
                              {{QStringLiteral("r"), kindOf(40)}})
                          .toInt();
    const int group = wartosc(QStringLiteral("select M_zapisz_osobaP(0, :r, 'Nowa wspólnota')"),
                              {{QStringLiteral("r"), kindOf(32)}})
                          .toInt();
    const int married = wartosc(QStringLiteral("select M_zapisz_malzenstwo(0, :a, :b)"),
                                {{QStringLiteral("a"), natural}, {QStringLiteral("b"), natural2}})
                            .toInt();
    const QList<int> keys{natural, natural2, legal, group, married};
    EXPECT_EQ(QSet<int>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(
        wartosc(QStringLiteral(
                    "select count(*) from (select kod from M_OSF union all select kod from M_OSP "
                    "union all select distinct kgr from M_GRUPA g where not exists "
                    "(select 1 from M_OSP p where p.kod = g.kgr)) k "
                    "group by kod having count(*) > 1"))
            .isNull(),
        true);

    const QString taken[] = {
        QStringLiteral("insert into M_OSF (kod) values (%1)").arg(married),
        QStringLiteral("insert into M_OSF (kod) values (%1)").arg(legal),
        QStringLiteral("insert into M_OSP (kod, nazwa) values (%1, 'x')").arg(natural),
        QStringLiteral("insert into M_GRUPA (kgr, osoba) values (%1, %2)")
            .arg(natural)
            .arg(natural2),
    };
    for (const QString &statement : taken)
        EXPECT_THROW(sql(statement), std::exception) << statement.toStdString();
    EXPECT_THROW(
        sql(QStringLiteral("select M_zapisz_osobaP(0, %1, 'Osoba fizyczna?')").arg(kindOf(0))),
        std::exception);
}

TEST_F(Malzenstwa, TheMarriageViewIsReadOnly)
{
    QWidget owner;
    const int kgr = marriage(5);
    PokazMalzenstwo(kgr, &owner);
    auto *view = owner.findChild<TfmED_MALZ *>();
    ASSERT_NE(view, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isModal());
    for (QPushButton *b : {view->btWymien1, view->btWymien2, view->btDane1, view->btDane2,
                           view->btZapisz, view->btPorzuc})
        EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(view->Malzonek1.lbNazwa->text(), nameOf(members(kgr)[0]));
    view->close();
}

// ---- Group composition ------------------------------------------------------

TEST_F(Malzenstwa, TheMembersOfAGroupShowTheirClass)
{
    TfmSklad_grupy fm;
    fm.Kod = groupEntity();
    fm.FormActivate();
    EXPECT_EQ(fm.windowTitle(), QStringLiteral("Podmiot grupowy:Wspólnota Mieszkaniowa Rynek 1"));
    EXPECT_TRUE(fm.btNowa->isHidden());
    EXPECT_TRUE(fm.btUsun->isHidden());
    QStringList classes;
    for (fm.QSklad->first(); !fm.QSklad->eof(); fm.QSklad->next())
        classes << fm.QSklad->field(QStringLiteral("cKlasa")).toString();
    EXPECT_EQ(classes, (QStringList{"F", "F", "M"}));
    fm.QSklad->first();
    EXPECT_FALSE(fm.lbNazwa->text().isEmpty());

    // Full data: nothing for a natural person, the marriage view for a marriage.
    fm.btPelneDaneClick();
    EXPECT_EQ(fm.findChild<TfmED_MALZ *>(), nullptr);
    fm.QSklad->last();
    fm.btPelneDaneClick();
    auto *view = fm.findChild<TfmED_MALZ *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Kod, fm.QSklad->field(QStringLiteral("osoba")).toInt());
    view->close();
}

TEST_F(Malzenstwa, MembersAreAddedAndClosedNeverDeleted)
{
    const int group = groupEntity();
    const QList<int> before = members(group, true);
    const int newcomer = unmarried(6);
    KodZmiany
        = wartosc(QStringLiteral("insert into M_ZMIANA (stan) values (1) returning kod")).toInt();

    TfmSklad_grupy fm;
    fm.Kod = group;
    fm.Edycja = true;
    fm.FormActivate();
    EXPECT_FALSE(fm.btNowa->isHidden());
    edytor->odpowiedzi = {newcomer, newcomer};
    fm.miFizycznaClick();
    EXPECT_EQ(members(group, true), QList<int>(before) << newcomer);
    EXPECT_EQ(wartosc(QStringLiteral("select kz1 from M_GRUPA where kgr = :g and osoba = :o"),
                      {{QStringLiteral("g"), group}, {QStringLiteral("o"), newcomer}})
                  .toInt(),
              KodZmiany);
    {
        ScriptedResponder answers;
        fm.miFizycznaClick(); // a member already
        EXPECT_EQ(answers.shown().size(), 1u);
    }
    EXPECT_EQ(members(group, true).size(), before.size() + 1);
    EXPECT_EQ(WybranyKod, 0);

    // Removing outside a register change stamps 0.
    KodZmiany = 0;
    ASSERT_TRUE(fm.QSklad->locate(QStringLiteral("osoba"), {before[0]}));
    fm.btUsunClick();
    EXPECT_FALSE(members(group, true).contains(before[0]));
    EXPECT_EQ(fm.QSklad->recordCount(), before.size());
    EXPECT_EQ(wartosc(QStringLiteral("select kz from M_GRUPA where kgr = :g and osoba = :o"),
                      {{QStringLiteral("g"), group}, {QStringLiteral("o"), before[0]}})
                  .toInt(),
              0);
    EXPECT_TRUE(members(group).contains(before[0]));
}

TEST_F(Malzenstwa, AGroupWithoutMembersOffersTheKindsAtOnceWhenEdited)
{
    const int group = wartosc(QStringLiteral("select M_zapisz_osobaP(0, :r, 'Pusta spółka s.c.')"),
                              {{QStringLiteral("r"), kindOf(33)}})
                          .toInt();
    for (const bool edycja : {false, true}) {
        TfmSklad_grupy fm;
        fm.Kod = group;
        fm.Edycja = edycja;
        fm.show();
        QCoreApplication::processEvents(); // activation
        EXPECT_EQ(fm.QSklad->recordCount(), 0);
        EXPECT_EQ(fm.pmRodzaje->isVisible(), edycja);
        fm.pmRodzaje->hide();
    }
}

// One pair, one marriage: a marriage edited into the pair of another is
// refused, and so is one edited into a pair that a second clerk is marrying
// at that moment (the save waits for that clerk's commit, then sees it).
TEST_F(Malzenstwa, AMarriageEditedIntoAnotherPairIsRefused)
{
    // Named by the two persons, not by the other marriage's key.
    const auto odmowaPary = [](const QString &blad, int inne) {
        return blad.contains(QStringLiteral("tworzą już małżeństwo: nie można zapisać drugiego"))
               && !blad.contains(QStringLiteral("nr %1").arg(inne));
    };
    // The editor on marriage kgr, both spouses replaced by a and b, saved.
    const auto zapisz = [this](int kgr, int a, int b) {
        TfmED_MALZ fm;
        fm.Kod = kgr;
        fm.FormActivate();
        edytor->odpowiedzi = {a, b};
        fm.btWymien1Click();
        fm.btWymien2Click();
        try {
            fm.btZapiszClick();
        } catch (const platform::db::DbError &e) {
            return e.message();
        }
        return QString();
    };

    // Without a race: the pair of another marriage.
    const int edytowane = marriage(5), inne = marriage(6);
    const QList<int> przed = members(edytowane), para = members(inne);
    EXPECT_TRUE(odmowaPary(zapisz(edytowane, para[1], para[0]), inne));
    EXPECT_EQ(members(edytowane), przed);

    // A second clerk marries a and b, the transaction still open.
    const int a = unmarried(5), b = unmarried(6), drugie = marriage(7);
    const QList<int> drugiePrzed = members(drugie);
    int nowe = 0;
    testsupport::DrugiUrzednik drugi(admin(), [&](platform::db::Connection &c) {
        nowe = sqltest::intOf(c, QStringLiteral("select M_zapisz_malzenstwo(0, %1, %2)").arg(a).arg(b));
    });
    drugi.czekajNaZapis();
    const QString odmowa = zapisz(drugie, a, b);
    drugi.zakoncz();
    ASSERT_TRUE(drugi.blad().empty()) << drugi.blad();
    EXPECT_TRUE(odmowaPary(odmowa, nowe)) << odmowa.toStdString();
    EXPECT_EQ(members(drugie), drugiePrzed);
    EXPECT_EQ(members(nowe), (QList<int>{a, b}));
}

// ---- Two clerks on one marriage --------------------------------------------


// Clerk E edits marriage kgr of a and b into a and c and has not committed;
// clerk N saves a new marriage of a and b. N waits for E and then makes the
// marriage of a and b, instead of being given kgr, which E is taking away.
TEST_F(Malzenstwa, ANewPairWaitsForItsMarriageBeingEditedAwayAndLooksAgain)
{
    const int kgr = marriage(8);
    const QList<int> para = members(kgr), rows = wiersze(kgr);
    ASSERT_EQ(para.size(), 2);
    const int c = unmarried(7);
    testsupport::DrugiUrzednik e(urzednik("malz_urzednik_e"), [&](platform::db::Connection &k) {
        sqltest::exec(k, QStringLiteral("select M_zapisz_malzenstwo(%1, %2, %3, %4, %5)")
                             .arg(kgr).arg(para[0]).arg(c).arg(rows[0]).arg(rows[1]));
    }, admin());
    e.czekajNaZapis();
    zalogujJako(urzednik("malz_urzednik_n"));
    const int nowe = wartosc(QStringLiteral("select M_zapisz_malzenstwo(0, :b, :a)"),
                             {{QStringLiteral("a"), para[0]}, {QStringLiteral("b"), para[1]}})
                         .toInt();
    e.zakoncz();
    ASSERT_TRUE(e.blad().empty()) << e.blad();

    EXPECT_NE(nowe, kgr);
    EXPECT_EQ(members(kgr), (QList<int>{para[0], c}));
    EXPECT_EQ(members(nowe), (QList<int>{para[1], para[0]}));
}

// Two clerks edit the same marriage, one into (a, c), one in the editor into
// (a, d). The editor's save comes while the other's is not yet committed: it
// waits, then is refused with the row-changed message, and the other's work
// stands. Opened again, the editor saves.
TEST_F(Malzenstwa, TheSecondSaveOfAMarriageEditedMeanwhileIsRefused)
{
    const int kgr = marriage(9);
    const QList<int> para = members(kgr), rows = wiersze(kgr);
    ASSERT_EQ(para.size(), 2);
    const int c = unmarried(8), d = unmarried(9);
    zalogujJako(urzednik("malz_urzednik_a"));

    TfmED_MALZ fm;
    fm.Kod = kgr;
    fm.FormActivate();
    edytor->odpowiedzi = {d};
    fm.btWymien2Click();
    ASSERT_EQ(fm.osoba2(), d);

    // The other clerk opened it too (read its version) and is saving.
    const QString wersja = wartosc(QStringLiteral("select malzenstwo_wersja(:k)"), {{QStringLiteral("k"), kgr}})
                               .toString();
    testsupport::DrugiUrzednik b(urzednik("malz_urzednik_b"), [&](platform::db::Connection &k) {
        sqltest::exec(k, QStringLiteral("select M_zapisz_malzenstwo(%1, %2, %3, %4, %5, 1, wersja => '%6')")
                             .arg(kgr).arg(para[0]).arg(c).arg(rows[0]).arg(rows[1]).arg(wersja));
    }, admin());
    b.czekajNaZapis();
    try {
        fm.btZapiszClick();
        ADD_FAILURE() << "the second save went through";
    } catch (const platform::db::DbError &e) {
        EXPECT_EQ(e.message(), platform::db::rowChangedMessage());
    }
    b.zakoncz();
    ASSERT_TRUE(b.blad().empty()) << b.blad();
    EXPECT_EQ(members(kgr), (QList<int>{para[0], c}));
    EXPECT_EQ(fm.result(), 0) << "the editor stays with the clerk's choice";
    EXPECT_FALSE(dm->ADO->inTransaction());

    TfmED_MALZ again;
    again.Kod = kgr;
    again.FormActivate();
    edytor->odpowiedzi = {d};
    again.btWymien2Click();
    again.btZapiszClick();
    EXPECT_EQ(WybranyKod, kgr);
    EXPECT_EQ(members(kgr), (QList<int>{para[0], d}));
}

// A key any session can take stalls no save: an operator with no right but
// browsing holds the advisory key that saves of a pair once waited on, and a
// clerk's save of that pair goes through without waiting. What saves wait on
// instead, the row of the pair, that operator cannot lock at all.
TEST_F(Malzenstwa, NoLockOfAnotherOperatorsOwnTakingStallsTheSaveOfAPair)
{
    const int a = unmarried(10), b = unmarried(11);
    platform::db::Connection obcy;
    obcy.setParams(testsupport::createOperator(databaseName(), QStringLiteral("malz_przegladajacy"),
                                               QStringLiteral("Haslo-przeglad"), {QStringLiteral("m_przeglad")}));
    obcy.open();
    sqltest::exec(obcy, QStringLiteral("select pg_advisory_lock(hashtext('M_malzenstwo'), "
                                       "hashtext(least(%1, %2) || ':' || greatest(%1, %2)))").arg(a).arg(b));
    for (const QString &blokada : {QStringLiteral("select 1 from malzenstwo_blokada where osoba1 in (%1, %2) for update"),
                                   QStringLiteral("select malzenstwa_zablokuj(array[%1], array[%2])")}) {
        obcy.beginTrans();
        try {
            sqltest::exec(obcy, blokada.arg(a).arg(b));
            ADD_FAILURE() << "locked: " << blokada.toStdString();
        } catch (const platform::db::DbError &e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("42501")) << blokada.toStdString();
        }
        obcy.rollbackTrans();
    }

    zalogujJako(urzednik("malz_urzednik_z"));
    sqltest::exec(*dm->ADO, QStringLiteral("set lock_timeout = '10s'")); // a wait fails the save
    const int nowe = wartosc(QStringLiteral("select M_zapisz_malzenstwo(0, :a, :b)"),
                             {{QStringLiteral("a"), a}, {QStringLiteral("b"), b}})
                         .toInt();
    sqltest::exec(*dm->ADO, QStringLiteral("reset lock_timeout"));
    EXPECT_EQ(members(nowe), (QList<int>{a, b}));
}

} // namespace
