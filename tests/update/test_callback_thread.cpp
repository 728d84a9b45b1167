// The worker of an update step against the real server, under its progress
// window: the callbacks in order with their codes, the "Import" log line by
// line (never the password), the error box shown by the main thread, the
// functions of one step in one transaction, the last message beside
// "Zamknij"; the window's dots and Esc; the password masking.
#include "app/Logger.h"
#include "app/StopWatch.h"
#include "platform/db/Connection.h"
#include "platform/ui/Messages.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestText.h"
#include "update/CallbackThread.h"
#include "update/ImportProgressForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace ui = platform::ui;
using platform::db::ConnectionParams;

namespace {

// The password mixes a semicolon and braces, so the connection string must quote it; each case's
// log lines are later searched for this exact text.
const QString kHaslo = QStringLiteral("Ta;jne{9}");

// The suite's fixture works on its own database: prepareDatabase builds the functions the steps
// call and the operator the worker logs in as, and every test case copies operator_.
class WorkerTest : public testsupport::DatabaseSuite<WorkerTest> {
public:
    static QString databaseName() { return QStringLiteral("rv_update_watek"); }
    static void prepareDatabase()
    {
        // t_zapisz leaves a row in t_slad so the test can see which calls were committed; t_blad
        // always raises with its argument in the message; t_zerwij ends its own backend, so the
        // session is lost mid-step.
        sql(QStringLiteral(
            "create table t_slad (a integer);\n"
            "create function t_zapisz(a integer) returns integer language sql\n"
            "  as 'insert into t_slad values (a) returning a';\n"
            "create function t_blad(a integer) returns integer language plpgsql\n"
            "  as $$ begin raise exception 'Błąd numer %', a; end $$;\n"
            // The server ends the session in the middle of the step.
            "create function t_zerwij(a integer) returns integer language plpgsql\n"
            "  as $$ begin perform pg_terminate_backend(pg_backend_pid()); return a; end $$;\n"
            "grant all on t_slad to public;\n"
            "grant execute on function t_zapisz(integer), t_blad(integer), t_zerwij(integer) to public;"));
        operator_ = testsupport::createOperator(databaseName(), QStringLiteral("watek_adm"), kHaslo,
                                                {QStringLiteral("m_adm")});
        // applicationName is what the logged connection string shows as its "Workstation ID".
        operator_.applicationName = QStringLiteral("stacja-7");
    }

    static inline ConnectionParams operator_;
};

// What one run leaves behind, gathered by uruchom and compared field by field with a case's
// expectations.
struct Przebieg {
    QStringList callbacks; // "code:message"
    QStringList log;       // lines without their time stamps
    QString ostatni;       // the message line once "Zamknij" showed
    QString przycisk;
    QStringList okna;      // message boxes
};

// Runs the functions in the worker under the progress window as the menu
// does, and closes the window once its button shows.
Przebieg uruchom(const ConnectionParams &p, std::vector<WywolanieProcedury> procedury)
{
    Przebieg r;
    // okna is declared outside the window's block so the boxes shown during the run can still be
    // read once the window is gone.
    ui::ScriptedResponder okna;
    {
        TImportProgressForm okno;
        // The log file is removed first, so the file read back afterwards holds only this step's
        // lines.
        QFile::remove(ImportLogger->FileName());
        okno.SetMsg1(QStringLiteral("Faza"));
        okno.SetMsg2(QStringLiteral("Proszę czekać"));
        okno.StopWatch1->Start();
        QString ostatni;
        // The check inside the callback requires the worker to hand each report over to the main
        // thread; ostatni keeps the last message for OnTerminate.
        auto *w = new TExecStoredProcThread(p, std::move(procedury), [&](const QString &m, int k) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            r.callbacks << QString::number(k) + u':' + m;
            ostatni = m;
        });
        // When the worker ends, the window is finished with the last reported message, which the
        // timer below then reads from the label.
        w->OnTerminate = [&] { okno.Zakoncz(ostatni); };
        w->SetOpis(QStringLiteral("Krok testowy"));
        w->start();
        // The 10 ms timer polls until Zakonczony is true, records the label and the button text,
        // then clicks the button; the click is what ends okno.exec().
        QTimer zamknij;
        QObject::connect(&zamknij, &QTimer::timeout, [&] {
            if (!okno.Zakonczony())
                return;
            r.ostatni = okno.lblMsg2->text();
            r.przycisk = okno.Button1->text();
            okno.Button1->click();
        });
        zamknij.start(10);
        // exec runs the event loop, so queued callbacks and the timer are delivered while the
        // worker runs.
        okno.exec();
        QFile plik(ImportLogger->FileName());
        EXPECT_TRUE(plik.open(QIODevice::ReadOnly));
        QString tekst = QString::fromUtf8(plik.readAll());
        // Strips the bracketed time stamp at the start of each CRLF-separated line. The lookbehind
        // keeps the line breaks, so "[t] A\r\n[t] B" becomes "A\r\nB" and still splits.
        tekst.remove(QRegularExpression(QStringLiteral("(^|(?<=\\r\\n))\\[[^\\]]*\\] ")));
        // SkipEmptyParts drops the empty piece after the file's final CRLF.
        r.log = tekst.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    for (const ui::MessageRequest &m : okna.shown())
        r.okna << m.caption + u':' + m.text + (m.icon == ui::Icon::Error ? "(E)" : "");
    return r;
}

} // namespace

// Four cases share one admin connection. t_slad is truncated before each, so slad holds only that
// case's committed rows.
TEST_F(WorkerTest, ReportsEachOutcomeInOrderAndLogsItsStages)
{
    ConnectionParams zleHaslo = operator_;
    zleHaslo.password = QStringLiteral("Zle-Haslo-3");
    // Twelve stars, not nine: the masked value is the password's quoted form, {Ta;jne{9}}} with
    // its closing brace doubled, and the MaskujHaslo cases below star braces too.
    const QString polaczenie = QStringLiteral("Password=************;User ID=watek_adm;Initial Catalog=%1;"
                                              "Data Source=%2;Workstation ID=stacja-7")
                                   .arg(databaseName(), server());
    const QString start = QStringLiteral("================== Start : Krok testowy ==================");
    const QString koniec = QStringLiteral("================== Koniec : Krok testowy ==================");
    const QString odmowa = QStringLiteral("Niepoprawny identyfikator lub hasło.");
    // On a lost connection the worker follows the platform's message with a sentence saying the
    // open transaction was rolled back.
    const QString utracone = platform::db::connectionLostMessage()
                             + QStringLiteral(" Otwarta transakcja została wycofana, zmiany nie zostały zapisane.");
    struct Przypadek {
        const char *nazwa;
        ConnectionParams p;
        std::vector<WywolanieProcedury> procedury;
        QStringList callbacks, log, okna;
        QString slad; // rows of t_slad after the step
    };
    // Callback codes: 0 for progress and success, 10 for a failed connection, 20 for a failed
    // function. A wrong password logs no "Połączono" lines at all. The two failing cases end with
    // slad empty, because the step's earlier t_zapisz is rolled back. The success case passes one
    // parameter name with "@" and one without, and both calls run.
    const Przypadek przypadki[] = {
        {"success", operator_,
         {{"t_zapisz", {{"@a", 1}}}, {"t_zapisz", {{"a", 2}}}},
         {"0:Krok testowy...", "0:Wykonano pomyślnie!"},
         {start, "Połączenie OK", "Połączono: True", polaczenie, "Prepared t_zapisz OK", "ExecProc t_zapisz OK",
          "Prepared t_zapisz OK", "ExecProc t_zapisz OK", "Wykonano pomyślnie: Krok testowy", "Połączono: False",
          koniec},
         {},
         "1,2"},
        {"wrong password", zleHaslo,
         {{"t_zapisz", {{"@a", 3}}}},
         {"0:Krok testowy...", "10:Błąd połączenia:\r\n" + odmowa},
         {start, "Błąd połączenia:", odmowa, "MessageBox błąd połączenia OK", koniec},
         {"Błąd:" + odmowa + "(E)"},
         ""},
        {"failing function", operator_,
         {{"t_zapisz", {{"@a", 4}}}, {"t_blad", {{"@a", 7}}}},
         {"0:Krok testowy...", "20:Błąd wykonania procedury: t_blad\r\nBłąd numer 7"},
         {start, "Połączenie OK", "Połączono: True", polaczenie, "Prepared t_zapisz OK", "ExecProc t_zapisz OK",
          "Prepared t_blad OK", "Błąd wykonania procedury: t_blad", "Błąd numer 7", "MessageBox błąd procedury OK",
          "Połączono: False", koniec},
         {"Błąd:Błąd numer 7(E)"},
         ""},
        {"lost server", operator_,
         {{"t_zapisz", {{"@a", 5}}}, {"t_zerwij", {{"@a", 8}}}},
         {"0:Krok testowy...", "20:Błąd wykonania procedury: t_zerwij\r\n" + utracone},
         {start, "Połączenie OK", "Połączono: True", polaczenie, "Prepared t_zapisz OK", "ExecProc t_zapisz OK",
          "Prepared t_zerwij OK", "Błąd wykonania procedury: t_zerwij", utracone, "MessageBox błąd procedury OK",
          "Połączono: False", koniec},
         {"Błąd:" + utracone + "(E)"},
         ""},
    };
    platform::db::Connection db;
    db.setParams(admin());
    db.open();
    for (const Przypadek &c : przypadki) {
        SCOPED_TRACE(c.nazwa);
        sqltest::exec(db, "truncate t_slad");
        const Przebieg r = uruchom(c.p, c.procedury);
        EXPECT_EQ(r.callbacks, c.callbacks);
        EXPECT_EQ(r.log, c.log);
        EXPECT_EQ(r.okna, c.okna);
        // The label beside "Zamknij" must equal the last callback after its first colon; for
        // "20:Błąd wykonania procedury: t_blad…" that is everything after "20:", with the
        // message's own colons kept.
        EXPECT_EQ(r.ostatni, c.callbacks.last().mid(c.callbacks.last().indexOf(u':') + 1));
        EXPECT_EQ(r.przycisk, "Zamknij");
        // This covers the wrong password of zleHaslo too, which the server refused.
        for (const QString &line : r.log)
            EXPECT_FALSE(line.contains(c.p.password)) << line.toStdString();
        // A failing function takes the step's earlier ones with it.
        EXPECT_EQ(sqltest::valueOf(db, "select coalesce(string_agg(a::text, ',' order by a), '') from t_slad")
                      .toString(),
                  c.slad);
    }
}

// Drives the form alone, with no worker: its title, no close button, and a clock starting at zero.
TEST(ImportProgressForm, CyclesTheDotsAndClosesOnlyAfterTheEnd)
{
    TImportProgressForm okno;
    EXPECT_EQ(okno.windowTitle(), "Aktualizacja bazy Rolvany");
    EXPECT_FALSE(okno.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(okno.lblTime->text(), "00:00:00");
    okno.SetMsg2(QStringLiteral("Proszę czekać"));
    QStringList kropki;
    // Each StopWatch1Elapsed call advances the dots: one, two, three, then none. Five ticks show
    // the cycle wrapping back to one.
    for (int i = 0; i < 5; ++i) {
        okno.StopWatch1Elapsed();
        kropki << okno.lblMsg2->text();
    }
    EXPECT_EQ(kropki, QStringList({"Proszę czekać.", "Proszę czekać..", "Proszę czekać...", "Proszę czekać",
                                   "Proszę czekać."}));

    okno.show();
    EXPECT_TRUE(okno.Button1->isHidden());
    // Neither reject nor close hides the window before the step has ended; after Zakoncz, reject
    // does.
    okno.reject(); // Esc while the worker runs
    okno.close();
    EXPECT_TRUE(okno.isVisible());
    // Zakoncz puts its message in place of the dotted text and stops the clock.
    okno.Zakoncz(QStringLiteral("Wykonano pomyślnie!"));
    EXPECT_EQ(okno.lblMsg2->text(), "Wykonano pomyślnie!");
    EXPECT_FALSE(okno.StopWatch1->IsRunning());
    okno.reject();
    EXPECT_FALSE(okno.isVisible());
}

// The end of a step stops the clock at once, and its message shows whole,
// however long, inside a window no wider than the screen.
TEST(ImportProgressForm, TheEndOfAStepStopsTheClockAndShowsTheWholeMessage)
{
    // The text of a lost server, then the same text tripled, to test a message longer than one
    // line.
    const QString utracone = QStringLiteral("Błąd wykonania procedury: IMP_START\r\n")
                             + platform::db::connectionLostMessage()
                             + QStringLiteral(" Otwarta transakcja została wycofana, zmiany nie zostały zapisane.");
    for (const QString &tekst : {utracone, utracone + u' ' + utracone + u' ' + utracone}) {
        TImportProgressForm okno;
        okno.SetMsg2(QStringLiteral("Proszę czekać"));
        okno.StopWatch1->Start();
        okno.show();
        // KoniecKroku stops the clock and shows the text at once, but leaves the button hidden
        // until Zakoncz.
        okno.KoniecKroku(tekst);
        EXPECT_FALSE(okno.StopWatch1->IsRunning());
        EXPECT_TRUE(okno.Button1->isHidden()) << "the worker has not ended yet";
        // processEvents lets the layout settle before any geometry is read.
        QApplication::processEvents();
        EXPECT_EQ(okno.lblMsg2->text(), tekst);
        EXPECT_LE(okno.frameGeometry().width(), okno.screen()->availableGeometry().width());
        const QLabel *l = okno.lblMsg2;
        EXPECT_LE(l->geometry().right(), okno.contentsRect().right());
        // A height of at least heightForWidth means every wrapped line fits; the next check proves
        // the text did wrap.
        EXPECT_GE(l->height(), l->heightForWidth(l->width()));
        EXPECT_GT(l->heightForWidth(l->width()), l->fontMetrics().height()) << "wrapped over lines";

        // The box answered, the worker ends: "Zamknij" comes below, and the
        // message keeps every line.
        okno.Zakoncz(tekst);
        QApplication::processEvents();
        EXPECT_EQ(okno.lblMsg2->text(), tekst);
        ASSERT_TRUE(okno.Button1->isVisible());
        EXPECT_GE(l->height(), l->heightForWidth(l->width()));
        // After Zakoncz the label must end above the button, and the button inside the window.
        EXPECT_LE(l->geometry().bottom(), okno.Button1->geometry().top());
        EXPECT_LE(okno.Button1->geometry().bottom(), okno.contentsRect().bottom());
    }
}

TEST(MaskujHaslo, StarsThePasswordWhereverItStands)
{
    // The second case shows every occurrence of the password text being starred, even inside other
    // values. An empty password is left as it is, and so is a string with no Password key. A
    // braced value is starred braces and all, with its doubled brace counted: eight stars. A
    // password at the end needs no trailing semicolon.
    const std::pair<const char *, const char *> przypadki[] = {
        {"Provider=SQLOLEDB.1;Password=tajne;User ID=jan", "Provider=SQLOLEDB.1;Password=*****;User ID=jan"},
        // The same text elsewhere is starred too.
        {"Provider=SQLOLEDB.1;Password=S;User ID=SA", "Provider=*QLOLEDB.1;Password=*;User ID=*A"},
        {"Password=;User ID=jan", "Password=;User ID=jan"},
        {"User ID=jan;Data Source=x", "User ID=jan;Data Source=x"},
        {"Password={a;b}}c};User ID=jan", "Password=********;User ID=jan"},
        {"User ID=jan;Password=koniec", "User ID=jan;Password=******"},
    };
    for (const auto &[wejscie, wyjscie] : przypadki)
        EXPECT_EQ(MaskujHaslo(QString::fromUtf8(wejscie)), QString::fromUtf8(wyjscie)) << wejscie;
}
