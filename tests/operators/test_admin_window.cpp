// The operator administration window on the real server, answered as an
// administrator would: an operator created in the panel logs in, renamed,
// merged, deactivated or deleted; the users manager links a database user to
// a new operator of the stand-in user manager. Roles are server-wide: every
// login made here carries the run's own suffix and is dropped afterwards.

#include "operators/Biblioteka.h"
#include "operators/DM.h"
#include "operators/ListyUzyt.h"
#include "operators/Loginy.h"
#include "operators/MenedzerUzytkownikow.h"
#include "operators/OperacjeOperatorow.h"
#include "operators/Polaczenia.h"
#include "operators/User.h"
#include "operators/UserBDDlg.h"
#include "operators/Uzytkownicy.h"
#include "operators/v_templog.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "tests/operators/Okna.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Computed once per process from the process id and the milliseconds since the epoch modulo
// 100000, for example pid 4321 and a clock ending in 12345 give "_4321_12345". Every login of a
// run shares this suffix, which is how TearDownTestSuite finds and drops them.
const QString &Przyrostek()
{
    static const QString p = QStringLiteral("_%1_%2").arg(QCoreApplication::applicationPid()).arg(
        QDateTime::currentMSecsSinceEpoch() % 100000);
    return p;
}

// For example Login("panel") gives "rva_panel_4321_12345". Both the "rva_" prefix and the suffix
// are needed for the role to match the teardown pattern.
QString Login(const char *nazwa) { return QStringLiteral("rva_") + QLatin1String(nazwa) + Przyrostek(); }

// The record is value-initialised first, so any field not set here stays zero or empty. Each text
// goes into its field through UstawPole, and the operator is marked active.
TUserRec Rekord(const QString &login, const QString &haslo, const QString &imie = QStringLiteral("Łucja"),
                const QString &nazwisko = QStringLiteral("Żak"))
{
    TUserRec r{};
    UstawPole(r.Login, login);
    UstawPole(r.Password, haslo);
    UstawPole(r.Imie, imie);
    UstawPole(r.Nazwisko, nazwisko);
    r.IsActive = 1;
    return r;
}

// Callers click the result without a null check, so the dialog must contain a push button with
// exactly this object name.
QPushButton *Przycisk(QDialog &okno, const char *nazwa) { return okno.findChild<QPushButton *>(nazwa); }

// The password a box showed once to the administrator.
QString HasloZKomunikatu(const QString &tekst)
{
    // Captures the first run of non-space characters that follows "otrzymał hasło:" and two
    // carriage returns and is itself followed by a carriage return. When there is no match the
    // result is an empty string, which callers test with isEmpty or a size check.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("otrzymał hasło:\r\r(\\S+)\r")).match(tekst);
    return m.hasMatch() ? m.captured(1) : QString();
}

class AdminWindow : public testsupport::DatabaseSuite<AdminWindow> {
public:
    static QString databaseName() { return QStringLiteral("rv_test_kxu_admin"); }

    // The order matters. The temporary directory is made first, the user manager library is linked
    // into it, and the variable named by ZmiennaMenedzera is pointed at it, all before the base
    // suite's setup runs.
    static void SetUpTestSuite()
    {
        katalog_ = new QTemporaryDir;
        QFile::link(ROLVANA_BIN_DIR "/libKxUserMgr.so", katalog_->filePath("libKxUserMgr.so"));
        qputenv(ZmiennaMenedzera, katalog_->path().toLocal8Bit());
        DatabaseSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        // Runs only when the database was made. It drops every server role whose name matches
        // 'rva\_' followed by anything and then this run's suffix. The backslash makes the
        // underscore literal in LIKE, and the doubled % works as a single wildcard.
        if (haveDatabase())
            testsupport::execAsAdmin(databaseName(), QStringLiteral("do $$ declare r text; begin "
                                                                    "for r in select rolname from pg_roles where rolname like 'rva\\_%%%1' "
                                                                    "loop execute format('drop role %I', r); end loop; end $$")
                                                         .arg(Przyrostek()));
        // The base teardown runs before the directory is deleted. The static pointer is cleared so
        // a later suite starts from null.
        DatabaseSuite::TearDownTestSuite();
        delete katalog_;
        katalog_ = nullptr;
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skipped test returns here with admin_ still null, and TearDown checks for that.
        if (IsSkipped())
            return;
        // Set on every test so the library reads its settings from the suite's temporary
        // directory.
        KatalogUserMgrIni = katalog_->path();
        // Library initialisation must succeed. On failure its message buffer is printed.
        ASSERT_TRUE(ZainicjujBiblioteke()) << BuforKomunikatow.toStdString();
        // With TrybCichy false the calls show their dialogs and boxes, which the tests answer
        // through OdpowiedziOkien and boxes_.
        TrybCichy = false;
        // Clears what initialisation left, so later BuforKomunikatow output concerns only this
        // test.
        CzyscKomunikaty();
        TLinkRec l{};
        // Rozmiar must carry the record size constant. The link name and connection string set
        // here are the ones the users manager test later expects to read back.
        l.Rozmiar = KXU_ROZMIAR_LINKREC;
        UstawPole(l.Nazwa, QStringLiteral("Rolvana"));
        UstawPole(l.Lacze, ZbudujLacze(QStringLiteral("QPSQL"), server(), databaseName()));
        l.TypAplikacji = KXU_APL_VELTA;
        char *err = nullptr;
        // The administrator's connection, used by every call under test. On failure err holds the
        // reason, which the assertion prints.
        admin_ = OtworzPolaczenie(admin().user, admin().password, l, 0, &err, tpLancuchLogowania);
        ASSERT_NE(admin_, nullptr) << (err ? err : "");
    }
    void TearDown() override
    {
        char *err = nullptr;
        // Closed only when opened. ZwolnijTekst still receives err, which may be null.
        if (admin_)
            ZamknijPolaczenie(admin_, &err);
        ZwolnijTekst(err);
        DatabaseSuite::TearDown();
    }

    // Returns the first column of the first row, or an invalid QVariant when the query yields no
    // rows.
    QVariant Wartosc(const QString &select)
    {
        platform::db::Query q(admin_);
        q.setSql(select);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }

    // The connection object is returned only when the login succeeds. Tests use this to prove that
    // a login and password really open the database.
    std::unique_ptr<platform::db::Connection> Otworz(const QString &login, const QString &haslo)
    {
        auto c = NowyObiektPolaczenia();
        return OtworzObiekt(*c, server(), login, haslo, databaseName()) ? std::move(c) : nullptr;
    }

    // An operator made without the window.
    QString Operator(const char *nazwa, const QString &haslo = QStringLiteral("Haslo-1"))
    {
        // Saves the operator directly through ZapiszOperatora with zrodlo 1, so no window appears.
        // EXPECT is used instead of ASSERT because this function returns a value, and the login is
        // returned even when saving failed.
        const QString login = Login(nazwa);
        TWierszUzytkownika w;
        UstawPole(w.login, login);
        UstawPole(w.password, haslo);
        UstawPole(w.imie, QStringLiteral("Jan"));
        UstawPole(w.nazwisko, QStringLiteral("Nowak"));
        w.isactive = 1;
        w.zrodlo = 1;
        EXPECT_EQ(ZapiszOperatora(admin_, w, true, 0x2 | 0x10), 1) << BuforKomunikatow.toStdString();
        return login;
    }

    platform::db::Connection *admin_ = nullptr;
    // boxes_ records each message box shown during a test (shown(), clear()). It is built with an
    // empty list and mrYes, and the tests check which boxes it saw.
    platform::ui::ScriptedResponder boxes_{{}, platform::ui::mrYes};
    // Static, so it outlives every test of the suite. It is created in SetUpTestSuite and deleted
    // in TearDownTestSuite.
    static inline QTemporaryDir *katalog_ = nullptr;
};

TEST_F(AdminWindow, CancelledCreationMakesNothing)
{
    const QString login = Login("nowy");
    // The login is passed in upper case. The password has a Polish letter, a space and a quote to
    // show they survive creation.
    const TUserRec r = Rekord(login.toUpper(), QStringLiteral("Gęś-1 'x"));

    // Anuluj: nothing is made.
    OdpowiedziOkien anuluj([](QDialog &okno) { Przycisk(okno, "CancelBtn")->click(); });
    // Cancelling returns 1 with the "(I)" message. SprawdzLogin then gives 1, the same value other
    // tests get for a dropped login, while a kept login gives 2.
    EXPECT_EQ(UtworzLubAktualizujOperatora(admin_, QString(), &r), 1);
    EXPECT_EQ(OstatniBlad, QStringLiteral("Operacja przerwana przez operatora (I)."));
    EXPECT_EQ(SprawdzLogin(admin_, login), 1);
    EXPECT_EQ(anuluj.liczba(), 1);
}

TEST_F(AdminWindow, OperatorCreatedInThePanelWithRolesLogsIn)
{
    const QString login = Login("panel");
    const TUserRec r = Rekord(login.toUpper(), QStringLiteral("Gęś-1 'x"));
    QStringList widoczne;
    OdpowiedziOkien ok([&](QDialog &okno) {
        // The cast assumes every modal window here is a TUserBDDlg. The left panel holds the
        // operator being created.
        auto *panel = static_cast<TUserBDDlg &>(okno).UzytkownikLewy;
        EXPECT_TRUE(panel->RABU_MarvikUserNotExists->isChecked());
        EXPECT_TRUE(panel->RABU_ServerUserNotExists->isChecked());
        EXPECT_TRUE(panel->RABU_NewUser->isChecked());
        EXPECT_EQ(panel->ED_Login->text(), login.toUpper());
        EXPECT_EQ(panel->ED_Imie->text(), QStringLiteral("Łucja"));
        EXPECT_EQ(panel->ED_Pass->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(panel->CB_Aktywny->isChecked());
        // For a new operator the active box is ticked but cannot be changed.
        EXPECT_FALSE(panel->CB_Aktywny->isEnabled());
        // Only visible buttons are collected. After the call they must be exactly OK and Anuluj.
        for (QPushButton *b : okno.findChildren<QPushButton *>())
            if (b->isVisible())
                widoczne << b->text();
        EXPECT_TRUE(okno.findChild<QLabel *>("LB_Serw")->text().contains(QStringLiteral("Baza danych: ") + databaseName()));
        // Browsing and register changes, ticked by the administrator.
        for (const char *rola : {"M_przeglad", "M_zmiana"}) {
            const auto znalezione = panel->CLB_RoleBD->findItems(QString::fromLatin1(rola), Qt::MatchExactly);
            ASSERT_EQ(znalezione.size(), 1);
            znalezione[0]->setCheckState(Qt::Checked);
        }
        // Ticking roles in the list sets CB_RoleZmienione.
        EXPECT_TRUE(panel->CB_RoleZmienione->isChecked());
        Przycisk(okno, "OKBtn")->click();
    });
    // Creation returns 0. On failure OstatniBlad is printed.
    ASSERT_EQ(UtworzLubAktualizujOperatora(admin_, QString(), &r), 0) << OstatniBlad.toStdString();
    EXPECT_EQ(ok.liczba(), 1);
    EXPECT_EQ(widoczne, QStringList({"OK", "Anuluj"}));

    // Logging in with the password exactly as typed, quote and space included, proves it was
    // stored unchanged.
    auto op = Otworz(login, QStringLiteral("Gęś-1 'x"));
    ASSERT_TRUE(op) << "the operator logs in with the password given";
    platform::db::Query q(op.get());
    q.setSql("select return_value from M_uprawnienia()");
    q.open();
    // After the two roles were ticked, M_uprawnienia reports exactly 0x10 | 0x40 for the new
    // login.
    EXPECT_EQ(q.field(0).toInt(), 0x10 | 0x40);
    TStanOperatora stan;
    // The stored row's seal reads as valid, the password matches the server login, and the login's
    // dbUid equals the row's uid.
    CzytajOperatora(admin_, login, stan);
    EXPECT_EQ(stan.Uzytkownik.statusPieczeci, scCzytany);
    EXPECT_EQ(stan.LoginSerwera.hasloOk, 1);
    EXPECT_EQ(stan.LoginSerwera.dbUid, stan.Uzytkownik.uid);

    // Filled again: row, login and database user are one operator.
    TUser panel;
    // A fresh panel filled from the database for the same login shows the row, the server login
    // and the database user joined as one operator.
    panel.wypelnij_User_Window(admin_, login, "Żak", "Łucja", login);
    EXPECT_TRUE(panel.CHBO_DBUser->isChecked());
    EXPECT_TRUE(panel.CHBO_Server->isChecked());
    EXPECT_EQ(panel.CHBO_Server->text(), QStringLiteral("Użytkownik jest połączony z loginem serwera"));
    EXPECT_TRUE(panel.COBO_Server->isHidden());
    EXPECT_TRUE(panel.RABU_MarvikUserExists->isChecked());
    EXPECT_EQ(panel.ED_MarvikUser->text(), login + QStringLiteral(" (Łucja Żak)"));
    EXPECT_EQ(panel.COBO_DBUser->currentText(), login);
    // Creating with a password given shows no message box.
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(AdminWindow, OperatorWithoutPasswordGetsARandomOneShownOnce)
{
    const QString login = Login("bezhasla");
    // An empty password makes the call generate one. It is shown in the single box recorded by
    // boxes_ and must be 14 characters long.
    const TUserRec r = Rekord(login, QString());
    OdpowiedziOkien ok([](QDialog &okno) { Przycisk(okno, "OKBtn")->click(); });
    ASSERT_EQ(UtworzLubAktualizujOperatora(admin_, QString(), &r), 0) << OstatniBlad.toStdString();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    const QString haslo = HasloZKomunikatu(boxes_.shown()[0].text);
    ASSERT_EQ(haslo.size(), 14) << boxes_.shown()[0].text.toStdString();
    EXPECT_TRUE(Otworz(login, haslo));
    // The generated password must not appear in either the password or the dane column of any row.
    // An empty coalesce covers null columns.
    EXPECT_EQ(Wartosc("select count(*) from M_Uzytkownicy where position('" + haslo + "' in coalesce(password, '') || "
                      "coalesce(dane, '')) > 0").toInt(), 0) << "not stored in the clear";

    // A second operator gets another one.
    const QString drugi = Login("bezhasla2");
    const TUserRec r2 = Rekord(drugi, QString());
    // The second creation adds a second box, and its password must differ from the first.
    ASSERT_EQ(UtworzLubAktualizujOperatora(admin_, QString(), &r2), 0);
    ASSERT_EQ(boxes_.shown().size(), 2u);
    EXPECT_NE(HasloZKomunikatu(boxes_.shown()[1].text), haslo);
}

TEST_F(AdminWindow, UpdateRunsWithoutTheWindowAndAFailedReadSaysSo)
{
    // The operator already exists, so the update below opens no window even though an answerer is
    // ready to click OK.
    const QString login = Operator("aktual");
    OdpowiedziOkien okna([](QDialog &okno) { Przycisk(okno, "OKBtn")->click(); });
    TUserRec r = Rekord(login, QString(), QStringLiteral("Anna"), QStringLiteral("Lis"));
    // The old login is passed in upper case and is still found.
    ASSERT_EQ(UtworzLubAktualizujOperatora(admin_, login.toUpper(), &r), 0) << OstatniBlad.toStdString();
    EXPECT_EQ(okna.liczba(), 0);
    TStanOperatora stan;
    CzytajOperatora(admin_, login, stan);
    EXPECT_EQ(TekstPola(stan.Uzytkownik.imie), QStringLiteral("Anna"));
    EXPECT_EQ(stan.LoginSerwera.hasloOk, 1) << "an update without a password keeps it";
    // The roles Operator gave (0x2 | 0x10 = 0x12) are both still set after the update.
    EXPECT_EQ(stan.Uzytkownik.uprawnienia_db & 0x12, 0x12) << "the roles stay";

    // The users table cannot be read: failure with the reason, no window.
    sql("alter table M_Uzytkownicy rename to m_uzytkownicy_x");
    boxes_.clear();
    EXPECT_EQ(UtworzLubAktualizujOperatora(admin_, login, &r), 1);
    sql("alter table m_uzytkownicy_x rename to M_Uzytkownicy");
    EXPECT_EQ(OstatniBlad, QStringLiteral("Błąd pobrania danych użytkownika."));
    EXPECT_EQ(okna.liczba(), 0);

    // An empty record.
    EXPECT_EQ(UtworzLubAktualizujOperatora(admin_, login, nullptr), 1);
    EXPECT_TRUE(OstatniBlad.startsWith(QStringLiteral("Do funkcji CreateOrUpdateUser przekazano pusty parametr pUser.")));
}

TEST_F(AdminWindow, RenamedOperatorKeepsIdRolesAndPassword)
{
    const QString stary = Operator("stary");
    // The uid is read before the rename so it can be compared afterwards.
    const qlonglong uid = Wartosc("select uid from M_Uzytkownicy where login = '" + stary + "'").toLongLong();
    const QString nowy = Login("nowa_nazwa");
    const TUserRec r = Rekord(nowy, QString());
    OdpowiedziOkien okna([](QDialog &okno) { Przycisk(okno, "OKBtn")->click(); });
    // The old login is given as the second argument and the new one in the record, so the call
    // renames without opening a window.
    ASSERT_EQ(UtworzLubAktualizujOperatora(admin_, stary, &r), 0) << OstatniBlad.toStdString();
    EXPECT_EQ(okna.liczba(), 0);
    EXPECT_EQ(SprawdzLogin(admin_, stary), 1);
    EXPECT_EQ(Wartosc("select count(*) from M_Uzytkownicy where login = '" + stary + "'").toInt(), 0);
    EXPECT_EQ(Wartosc("select uid from M_Uzytkownicy where login = '" + nowy + "'").toLongLong(), uid);
    // The role's oid equals the row's uid, both before and after the rename.
    EXPECT_EQ(Wartosc("select oid::bigint from pg_roles where rolname = '" + nowy + "'").toLongLong(), uid);
    // The password set by Operator still opens the renamed login.
    EXPECT_TRUE(Otworz(nowy, QStringLiteral("Haslo-1")));
    TStanOperatora stan;
    CzytajOperatora(admin_, nowy, stan);
    EXPECT_EQ(stan.Uzytkownik.statusPieczeci, scCzytany) << "sealed again under the new login";
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(AdminWindow, MergeShowsBothOperatorsAndLeavesTheOneThatStays)
{
    const QString idzie = Operator("idzie"), zostaje = Operator("zostaje", QStringLiteral("Zostaje-2"));
    const QString ia = Wartosc("select uid from M_Uzytkownicy where login = '" + idzie + "'").toString();
    const QString ib = Wartosc("select uid from M_Uzytkownicy where login = '" + zostaje + "'").toString();
    // A table of uid columns referring to the operator that goes, with 7 as an unrelated value. It
    // lets the test see which columns the merge rewrites.
    sql("create table ewg_zmiana (uid_wprowadzil bigint, uid_zatwierdzil bigint, uid_anulowal bigint, uid_zmienil bigint);"
        "insert into ewg_zmiana values (" + ia + ", " + ia + ", 7, " + ia + ")");
    // The record names the operator that stays, while the call is given the one that goes, so the
    // call merges idzie into zostaje.
    const TUserRec r = Rekord(zostaje, QString());

    {
        // Scoped so this answerer and its timer are destroyed before the OK answerer below starts.
        // Otherwise both would answer the same window.
        OdpowiedziOkien anuluj([](QDialog &okno) { Przycisk(okno, "CancelBtn")->click(); });
        EXPECT_EQ(UtworzLubAktualizujOperatora(admin_, idzie, &r), 1);
        EXPECT_EQ(OstatniBlad, QStringLiteral("Operacja przerwana przez operatora (II)."));
        // After cancelling the merge, the login that would go still exists (2) and the message
        // ends in "(II)".
        EXPECT_EQ(SprawdzLogin(admin_, idzie), 2);
    }

    OdpowiedziOkien ok([&](QDialog &okno) {
        auto *dlg = static_cast<TUserBDDlg *>(&okno);
        EXPECT_TRUE(dlg->PanTyt->isVisible());
        ASSERT_TRUE(dlg->UzytkownikLewy && dlg->UzytkownikPrawy);
        EXPECT_EQ(dlg->UzytkownikLewy->ED_Login->text(), zostaje);
        EXPECT_EQ(dlg->UzytkownikPrawy->ED_Login->text(), idzie);
        // The left panel shows the operator that stays and can be edited. The right panel shows
        // the one that goes.
        EXPECT_FALSE(dlg->UzytkownikPrawy->isEnabled()) << "the right panel is read-only";
        EXPECT_TRUE(dlg->UzytkownikLewy->isEnabled());
        // The extended views follow one another.
        dlg->UzytkownikLewy->CB_WlExt->click();
        EXPECT_TRUE(dlg->UzytkownikPrawy->CB_WlExt->isChecked());
        EXPECT_TRUE(dlg->UzytkownikPrawy->GRBO_DBUser->isVisible());
        EXPECT_LE(okno.height(), 720) << "with its title bar the window fits a 1366x768 screen";
        EXPECT_EQ(okno.windowTitle(), QStringLiteral("Korvex Velta - Łaczenie operatorów"));
        Przycisk(okno, "OKBtn")->click();
    });
    ASSERT_EQ(UtworzLubAktualizujOperatora(admin_, idzie, &r), 0) << OstatniBlad.toStdString();
    EXPECT_EQ(ok.liczba(), 1);
    EXPECT_EQ(SprawdzLogin(admin_, idzie), 1) << "the merged login goes";
    EXPECT_EQ(Wartosc("select count(*) from M_Uzytkownicy where login = '" + idzie + "'").toInt(), 0);
    // For example ia 15 and ib 16 give "16,7,16": each of these columns holding the merged uid now
    // holds the kept one, and 7 is untouched. uid_zatwierdzil is not checked.
    EXPECT_EQ(Wartosc("select uid_wprowadzil || ',' || uid_anulowal || ',' || uid_zmienil from ewg_zmiana").toString(),
              ib + ",7," + ib);
    EXPECT_TRUE(Otworz(zostaje, QStringLiteral("Zostaje-2")));
    sql("drop table ewg_zmiana");
}

TEST_F(AdminWindow, DeactivatedWhenRegisterChangesNameTheOperatorElseDeleted)
{
    const QString z = Operator("zezmiana"), bez = Operator("bezzmian");
    // A register change whose kto is the upper-case login counts as a reference, so this operator
    // must be deactivated instead of deleted.
    sql("insert into M_ZMIANA (opis, kto, stan) values ('zmiana', '" + z.toUpper() + "', 2)");
    OdpowiedziOkien ok([](QDialog &okno) {
        EXPECT_EQ(okno.windowTitle(), QStringLiteral("Korvex Velta - Usunięcie/deaktywacja operatora"));
        EXPECT_EQ(static_cast<TUserBDDlg &>(okno).UzytkownikLewy->ED_Imie->text(), QStringLiteral("Jan"));
        Przycisk(okno, "OKBtn")->click();
    });
    ASSERT_EQ(UsunLubDezaktywujOperatora(admin_, z), 0) << OstatniBlad.toStdString();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    // Deactivation is announced in one box that starts by saying the database tables refer to the
    // operator.
    EXPECT_TRUE(boxes_.shown()[0].text.startsWith("W tabelach bazy danych znajdują sie odwołania"));
    TStanOperatora stan;
    CzytajOperatora(admin_, z, stan);
    EXPECT_EQ(stan.Uzytkownik.statusPieczeci, scCzytany);
    // The row stays, resealed and inactive, and its database user and password remain.
    EXPECT_EQ(stan.Uzytkownik.isactive, 0);
    EXPECT_EQ(stan.UzytkownikBD.status, scCzytany) << "deactivated, not deleted";
    EXPECT_EQ(stan.LoginSerwera.hasloOk, 1);

    ASSERT_EQ(UsunLubDezaktywujOperatora(admin_, bez), 0) << OstatniBlad.toStdString();
    // The operator without references is deleted, with its login and its row.
    EXPECT_EQ(SprawdzLogin(admin_, bez), 1) << "a login no database uses is dropped";
    EXPECT_EQ(Wartosc("select count(*) from M_Uzytkownicy where login = '" + bez + "'").toInt(), 0);
    EXPECT_EQ(ok.liczba(), 2);

    // Nothing left: no window. Cancelled: nothing done.
    EXPECT_EQ(UsunLubDezaktywujOperatora(admin_, bez), 0);
    EXPECT_EQ(ok.liczba(), 2);
}

TEST_F(AdminWindow, CancelledDeletionKeepsTheOperator)
{
    const QString login = Operator("zostaje_po_anuluj");
    OdpowiedziOkien anuluj([](QDialog &okno) { Przycisk(okno, "CancelBtn")->click(); });
    // Cancelling deletion returns 1 with "(III)", and the login is still there (2).
    EXPECT_EQ(UsunLubDezaktywujOperatora(admin_, login), 1);
    EXPECT_EQ(OstatniBlad, QStringLiteral("Operacja przerwana przez operatora (III)."));
    EXPECT_EQ(SprawdzLogin(admin_, login), 2);
}

TEST_F(AdminWindow, SaveOfABrokenSealFromTheTableIsRefused)
{
    const QString login = Operator("pieczec");
    // Overwriting dane breaks the row's seal, so filling the panel reports scBladPieczeci.
    sql("update M_Uzytkownicy set dane = 'zepsute' where login = '" + login + "'");
    TUser panel;
    boxes_.clear();
    panel.wypelnij_User_Window(admin_, login, QString(), QString(), login);
    ASSERT_EQ(panel.Stan.Uzytkownik.statusPieczeci, scBladPieczeci);
    // Boxes from filling the panel are cleared so only the save's box is counted.
    boxes_.clear();
    panel.Wiersz = TWierszUzytkownika();
    UstawPole(panel.Wiersz.login, login);
    panel.Wiersz.zrodlo = 0;
    // With zrodlo 0 and a broken seal, Zapisz returns 0 and shows one box refusing the update.
    EXPECT_EQ(panel.Zapisz(admin_), 0);
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_TRUE(boxes_.shown()[0].text.startsWith("W tym oknie aktualizacja danych wskazanego użytkownika niemożliwa."));
    // With values from the caller it is written and sealed anew.
    panel.Wiersz.zrodlo = 1;
    UstawPole(panel.Wiersz.password, QStringLiteral("Haslo-1"));
    panel.Wiersz.isactive = 1;
    EXPECT_EQ(panel.Zapisz(admin_), 1) << BuforKomunikatow.toStdString();
    TStanOperatora stan;
    CzytajOperatora(admin_, login, stan);
    EXPECT_EQ(stan.Uzytkownik.statusPieczeci, scCzytany);
}

TEST(UniqueLogin, CandidatesCutToTheLoginWidth)
{
    // In these cases the base part is what follows the last underscore: "kxv_Demo" gives "Demo"
    // and "Marvik_KXV_Gmina" gives "Gmina".
    EXPECT_EQ(CzescBazyLoginu(QStringLiteral("kxv_Demo")), QStringLiteral("Demo"));
    EXPECT_EQ(CzescBazyLoginu(QStringLiteral("Marvik_KXV_Gmina")), QStringLiteral("Gmina"));
    // A candidate is the stem, the number in three digits and the base part. For example "abc", 1
    // and "Demo" give "abc001Demo", and 999 with no base part gives "abc999".
    EXPECT_EQ(KandydatLoginu(QStringLiteral("abc"), 1, QStringLiteral("Demo")), QStringLiteral("abc001Demo"));
    EXPECT_EQ(KandydatLoginu(QStringLiteral("abc"), 999, QString()), QStringLiteral("abc999"));
    const QString dlugi = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234"); // 30
    // For a 30-character stem the base part is dropped and the stem cut to 28 characters, giving
    // 28 characters plus "001".
    EXPECT_EQ(KandydatLoginu(dlugi, 1, QStringLiteral("Demo")), dlugi.left(28) + QStringLiteral("001"));
}

TEST_F(AdminWindow, UsersManagerLinksADatabaseUserToANewOperatorOfTheUserManager)
{
    // A database user that no operator row names and the user manager does not know.
    const QString rola = Login("bduser");
    // Made as a plain database role with m_przeglad and no operator row, so the users manager sees
    // it only as a database user.
    testsupport::createOperator(databaseName(), rola, QStringLiteral("Stare-haslo-1"), {"m_przeglad"});

    // krok counts how many times the answerer is called. znacznikiStale records whether the row's
    // mark survives being unticked.
    int krok = 0;
    bool znacznikiStale = false;
    OdpowiedziOkien okna([&](QDialog &okno) {
        auto *dlg = static_cast<TUserBDDlg *>(&okno);
        QListWidget *lista = dlg->ListyUzyt->CLB_DBUsers;
        const auto wiersz = [&](const QString &nazwa) {
            const auto p = lista->findItems(nazwa, Qt::MatchExactly);
            return p.isEmpty() ? -1 : lista->row(p[0]);
        };
        // The role's row in the database-user list, or -1 when it is not listed.
        const int k = wiersz(rola);
        ++krok;
        // First pass: the role is listed, unticked and disabled. Selecting it and calling the
        // click handler fills the left panel. OK and BT_Polacz stay disabled until a link exists,
        // and BT_TworzPolacz creates the operator and links it.
        if (krok == 1) {
            EXPECT_TRUE(dlg->BT_TworzPolacz->isVisible());
            ASSERT_GE(k, 0);
            EXPECT_FALSE(dlg->ListyUzyt->Zaznaczona(k));
            EXPECT_FALSE(dlg->ListyUzyt->Wlaczona(k));
            lista->setCurrentRow(k);
            lista->clearSelection();
            lista->item(k)->setSelected(true);
            dlg->ListyUzyt->CLB_DBUsersClick();
            EXPECT_EQ(dlg->UzytkownikLewy->ED_Login->text(), rola);
            EXPECT_FALSE(dlg->OKBtn->isEnabled()) << "OK only for a linked user";
            EXPECT_FALSE(dlg->BT_Polacz->isEnabled());
            dlg->BT_TworzPolacz->click();
        } else {
            // Linked now: checked and enabled; a click on the mark changes nothing.
            ASSERT_GE(k, 0);
            EXPECT_TRUE(dlg->ListyUzyt->Zaznaczona(k));
            EXPECT_TRUE(dlg->ListyUzyt->Wlaczona(k));
            // Unticking a linked row must have no effect, and the next line records that.
            lista->item(k)->setCheckState(Qt::Unchecked);
            znacznikiStale = dlg->ListyUzyt->Zaznaczona(k);
            // Cancelling the window after linking still leaves the "(X)" message in OstatniBlad.
            Przycisk(okno, "CancelBtn")->click();
        }
    });
    ZarzadzajOperatorami(admin_);
    EXPECT_EQ(krok, 2);
    EXPECT_TRUE(znacznikiStale);
    EXPECT_EQ(OstatniBlad, QStringLiteral("Operacja przerwana przez operatora (X)."));

    // The new operator's password was shown once; it opens both the user
    // manager and the login, which the users table now names.
    QString haslo;
    // The first box whose text holds a password gives the new operator's password.
    for (const auto &b : boxes_.shown())
        if (haslo.isEmpty())
            haslo = HasloZKomunikatu(b.text);
    ASSERT_FALSE(haslo.isEmpty());
    TUserRec rec{};
    TAppRec *apps = nullptr;
    TLinkRec *links = nullptr;
    int32_t nApps = 0, nLinks = 0;
    char *msg = nullptr;
    // The user manager accepts the role and the shown password and returns 0. It allocates the
    // links and applications, which are freed with KXUMFree below.
    ASSERT_EQ(KXUMAPILogin(KXU_APL_VELTA, rola.toLatin1().constData(), haslo.toLatin1().constData(), &rec, &apps,
                           &nApps, &links, &nLinks, &msg),
              0);
    EXPECT_EQ(rec.IsActive, 1) << "the link leaves the operator as it was";
    // Exactly one link is expected. Its name, type and connection string match the link record
    // built in SetUp.
    ASSERT_EQ(nLinks, 1);
    EXPECT_STREQ(links[0].Nazwa, "Rolvana");
    // A link of this system with its connection: the login with Operator=1
    // chooses such a link and connects through it.
    EXPECT_EQ(links[0].TypAplikacji, KXU_APL_VELTA);
    EXPECT_EQ(QString::fromLatin1(links[0].Lacze), ZbudujLacze(QStringLiteral("QPSQL"), server(), databaseName()));
    KXUMFree(links);
    KXUMFree(apps);
    // The same password also opens the database login.
    EXPECT_TRUE(Otworz(rola, haslo));
    TStanOperatora stan;
    CzytajOperatora(admin_, rola, stan);
    EXPECT_EQ(stan.Uzytkownik.statusPieczeci, scCzytany);
    EXPECT_EQ(stan.Uzytkownik.isactive, 1);
    EXPECT_EQ(stan.LoginSerwera.hasloOk, 1);
    // The role bit 0x2 is still set after linking.
    EXPECT_EQ(stan.Uzytkownik.uprawnienia_db & 0x2, 0x2) << "the user keeps its roles";
}

} // namespace
