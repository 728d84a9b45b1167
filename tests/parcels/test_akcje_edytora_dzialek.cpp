// The parcel editor's commands: the fee year, the buttons by rights and
// settings, the boxes over the editor, the document generator, history, the
// map and the land-register viewer.
#include "tests/parcels/EdytorDzialekTest.h"

namespace {

// The suite's own database name, distinct from the other parcel suites such as t_parcels_adresy,
// so its rows stay apart from theirs.
QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_akcje_edytora"); }

// The fee year through the editor's button, the settings file read back.
TEST_F(EdytorDzialekTest, RokOplatyZPrzycisku)
{
    // One press of the fee-year button: whether the question is accepted, the text typed into it,
    // the year expected in the settings file afterwards, and whether one error box is expected.
    struct Przypadek {
        const char *nazwa;
        bool przyjety;
        QString wpisany;
        QString zapisany;
        bool blad;
    };
    // A year that is not a number, such as 20x5, is accepted by the question yet leaves kRok in
    // the file and shows one box; a cancelled question also leaves kRok but shows no box.
    const Przypadek przypadki[] = {
        {"poprawny", true, QStringLiteral("2031"), QStringLiteral("2031"), false},
        {"niepoprawny", true, QStringLiteral("20x5"), QString::number(kRok), true},
        {"anulowany", false, QStringLiteral("2033"), QString::number(kRok), false},
    };
    // The printouts right alone is enough to enable the button, as the next test checks bit by
    // bit.
    Uprawnienia = PRAWO_WYDRUKI;
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        // The settings file is rewritten before each case, so every case starts from Rok_oplaty
        // equal to kRok whatever the previous case stored.
        QFile ini(QStringLiteral("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n").arg(kRok).toUtf8());
        ini.close();
        TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
        ASSERT_TRUE(f->btnRokOplaty->isEnabled());
        QString domyslny;
        // The question is replaced by a lambda that records the year offered as default and
        // answers with the case's text and acceptance.
        f->PytajRokOplaty = [&](QString &rok) {
            domyslny = rok;
            rok = p.wpisany;
            return p.przyjety;
        };
        // Records the boxes the click shows, so the error case can count exactly one.
        ScriptedResponder boxes;
        f->btnRokOplaty->click();
        EXPECT_EQ(domyslny, QString::number(kRok));
        EXPECT_EQ(boxes.shown().size(), p.blad ? 1u : 0u);
        // A fresh settings object reads the file back, so the check sees what reached the disk and
        // not the editor's copy.
        TSettings ustawienia;
        ustawienia.LoadSettings();
        EXPECT_EQ(ustawienia.RokOplaty(), p.zapisany);
        // One line, as wide as it needs, also after the refresh.
        EXPECT_EQ(f->btnRokOplaty->text(), QStringLiteral("Rok opłat: ") + p.zapisany);
        // Pending events are processed so the button's layout settles before its width is compared
        // with its size hint.
        QApplication::processEvents();
        EXPECT_GE(f->btnRokOplaty->width(), f->btnRokOplaty->sizeHint().width());
        // Each case deletes its editor, so the next case opens a new one that reads the rewritten
        // file.
        delete f;
    }
}

// Has the TVL_raport signature so the map entry counts as bound; it draws nothing and returns 0.
int32_t mapaTestowa(const char *, const TDzialkaVL *, int32_t, uintptr_t) { return 0; }

// The buttons by the rights bit of printouts and the map by the settings
// switch with the library bound; browse mode puts no value in.
TEST_F(EdytorDzialekTest, DostepnoscWgPrawIUstawien)
{
    // The guard puts back the saved map entry and clears the document generator when the test
    // ends, also after an early ASSERT return.
    const TVL_raport zapamietany = VL_raport;
    const auto przywroc = qScopeGuard([&] {
        VL_raport = zapamietany;
        UstawGeneratorDokumentow({});
    });
    VL_raport = &mapaTestowa;
    UstawGeneratorDokumentow([](const QString &, int, QWidget *) { return 0; });
    struct Przypadek {
        int prawa;
        bool integracja;
        bool tylkoOdczyt;
    };
    // All rights with integration on; all rights but printouts with integration off; printouts
    // only in read-only mode. For example 0xFF & ~PRAWO_WYDRUKI clears just that bit, so both
    // print buttons are expected disabled.
    for (const Przypadek p : {Przypadek{0xFF, true, false}, Przypadek{0xFF & ~PRAWO_WYDRUKI, false, false},
                              Przypadek{PRAWO_WYDRUKI, false, true}}) {
        SCOPED_TRACE(p.prawa);
        QFile ini(QStringLiteral("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Integracja in the [Dll] section is the settings switch that, with VL_raport bound above,
        // decides whether the map action is enabled.
        ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n[Dll]\nIntegracja=%2\n")
                      .arg(kRok)
                      .arg(p.integracja ? 1 : 0)
                      .toUtf8());
        ini.close();
        Uprawnienia = p.prawa;
        TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"), p.tylkoOdczyt);
        const bool wydruki = (p.prawa & PRAWO_WYDRUKI) != 0;
        EXPECT_EQ(f->btnRokOplaty->isEnabled(), wydruki);
        EXPECT_EQ(f->btnGeneratorDok->isEnabled(), wydruki);
        EXPECT_EQ(f->ActionVarsa->isEnabled(), p.integracja);
        EXPECT_EQ(f->BitBtn1->isEnabled(), !p.tylkoOdczyt);
        // Opening the editor leaves no settings object behind, whichever case runs.
        EXPECT_TRUE(CurrentSettings.isNull());
        delete f;
    }
}

// The editor's boxes come over the editor, even while another window of the
// program is the active one.
TEST_F(EdytorDzialekTest, KomunikatyNadEdytorem)
{
    Uprawnienia = 0xFF;
    UstawGeneratorDokumentow([](const QString &, int, QWidget *) { return 0; });
    const auto przywroc = qScopeGuard([] { UstawGeneratorDokumentow({}); });
    // Parcel 90002 carries kn = 5 for these cases; the last line of the test sets it back to null.
    sqltest::exec(*dm->ADO, "update M_DZIALKA set kn = 5 where kod = 90002");
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    // recNo counts from one, so one is subtracted to get the grid row index used for marking.
    const int pierwszy = f->QD->recNo() - 1;
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90002}));
    const int drugi = f->QD->recNo() - 1;
    f->PytajRokOplaty = [](QString &rok) {
        rok = QStringLiteral("20x5");
        return true;
    };
    // Another window is shown and made active, so the check proves the boxes take the editor as
    // parent rather than the active window.
    QWidget inne;
    inne.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &inne);

    // Three steps, each expected to raise a message box: inserting into a property, the rejected
    // year 20x5, and the generator with two rows marked.
    const std::pair<const char *, std::function<void()>> przypadki[] = {
        {"Wstaw w nieruchomości", [&] { f->BitBtn1->click(); }},
        {"rok opłat 20x5", [&] { f->btnRokOplaty->click(); }},
        {"generator dla dwóch", [&] {
             testsupport::markGridRows(f->DBGrid7, {pierwszy, drugi});
             f->btnGeneratorDok->click();
         }},
    };
    for (const auto &[nazwa, krok] : przypadki) {
        SCOPED_TRACE(nazwa);
        QWidget *nad = nullptr;
        // Set before each step: the first modal box is caught, its parent recorded, and it is
        // rejected so the step can return.
        whenModal<QMessageBox>([&](QMessageBox *b) {
            nad = b->parentWidget();
            b->reject();
        });
        krok();
        EXPECT_EQ(nad, f);
    }
    sqltest::exec(*dm->ADO, "update M_DZIALKA set kn = null where kod = 90002");
}

// The generator gets the selected parcel, the list's condition without a
// selection, and nothing with two.
TEST_F(EdytorDzialekTest, GeneratorDokumentowTrzyPrzypadki)
{
    QStringList warunki;
    QList<QWidget *> wlasciciele;
    UstawGeneratorDokumentow([&](const QString &warunek, int, QWidget *wlasciciel) {
        warunki << warunek;
        wlasciciele << wlasciciel;
        return 0;
    });
    const auto przywroc = qScopeGuard([] { UstawGeneratorDokumentow({}); });
    Uprawnienia = 0xFF;
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    ASSERT_TRUE(f->btnGeneratorDok->isEnabled());
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    const int inny = f->QD->recNo() - 1;
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90002}));
    const int wiersz = f->QD->recNo() - 1;

    // Nothing marked, the cursor moved by a plain click.
    testsupport::clickGridRow(f->DBGrid7, inny);
    // With no row marked the generator gets the list's whole condition, the editor's Warunek.
    f->btnGeneratorDok->click();
    ASSERT_EQ(warunki.size(), 1);
    EXPECT_EQ(warunki.last(), f->Warunek);

    // One row marked, the cursor on another.
    testsupport::clickGridRow(f->DBGrid7, wiersz, Qt::ControlModifier);
    // Ctrl+click marks row wiersz, then a plain click moves the cursor to inny while the mark
    // stays; the marked row wins over the cursor.
    testsupport::clickGridRow(f->DBGrid7, inny);
    ASSERT_EQ(f->DBGrid7->markedRows(), std::vector<int>{wiersz});
    ASSERT_EQ(f->QD->value(QStringLiteral("kod")).toInt(), 90001);
    f->btnGeneratorDok->click();
    ASSERT_EQ(warunki.size(), 2);
    // The condition names parcel 90002, the marked one, not 90001 under the cursor.
    EXPECT_EQ(warunki.last(), QStringLiteral(" d.kz is null and d.rio = 0 and d.kod = 90002"));

    // A second row marked with Ctrl+click.
    testsupport::clickGridRow(f->DBGrid7, inny, Qt::ControlModifier);
    ASSERT_EQ(f->DBGrid7->markedRows().size(), 2u);
    ScriptedResponder boxes;
    f->btnGeneratorDok->click();
    // With two rows marked the generator is not called; one box captioned as the generator is
    // shown instead.
    EXPECT_EQ(warunki.size(), 2);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Generator dokumentów"));
    // Both calls that did reach the generator got the editor as their owner.
    EXPECT_EQ(wlasciciele, (QList<QWidget *>{f, f}));

    // The real window comes over the editor, not behind it; a click on a
    // title took the marks away.
    ZarejestrujModulOplat();
    // A click on a column title clears the marks, so this press takes the whole-list path and
    // reaches the real generator window registered just above.
    testsupport::clickGridTitle(f->DBGrid7, 1);
    EXPECT_FALSE(f->DBGrid7->hasMarks());
    QWidget *nad = nullptr;
    whenModal<TfmGener_dokument_oplaty>([&](TfmGener_dokument_oplaty *g) {
        nad = g->parentWidget();
        g->reject();
    });
    f->btnGeneratorDok->click();
    EXPECT_EQ(nad, f);
}

// History's work rows: the key of the open window fills once, and its rows
// go when the window closes.
TEST_F(EdytorDzialekTest, HistoriaNieZostawiaWierszyWyboru)
{
    // Counts rows of T_WYBOR matching the given condition.
    const auto wiersze = [&](const QString &gdzie) {
        return wartosc(QStringLiteral("select count(*) from T_WYBOR where ") + gdzie).toInt();
    };
    // The baseline count of rows with co = 5 before history opens.
    const int przed = wiersze(QStringLiteral("co = 5"));
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    f->btHistoria->click();
    ASSERT_NE(fmHistDzialki, nullptr);
    // Kop keys the history window's rows in T_WYBOR, one row for each parcel in the list.
    const int kop = fmHistDzialki->Kop;
    const int zbior = wiersze(QStringLiteral("kop = %1").arg(kop));
    EXPECT_EQ(zbior, f->QD->recordCount());
    // A second click only brings the window to the front.
    f->btHistoria->click();
    // The second click added no rows beyond the first set.
    EXPECT_EQ(wiersze(QStringLiteral("co = 5")), przed + zbior);
    fmHistDzialki->close();
    // Deferred deletes are flushed so the window is really destroyed and fmHistDzialki reset
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fmHistDzialki, nullptr);
    EXPECT_EQ(wiersze(QStringLiteral("kop = %1").arg(kop)), 0);
    EXPECT_EQ(wiersze(QStringLiteral("co = 5")), przed);
}

// What the map was handed, by the recording stand-in of VL_raport.
QStringList mapaDostala;
// Keeps the report name, then one "layer identifier" line for each parcel handed over, and returns
// 1.
int32_t NagrajMape(const char *raport, const TDzialkaVL *dzialki, int32_t liczba, uintptr_t)
{
    mapaDostala.clear();
    mapaDostala << QString::fromLatin1(raport);
    for (int32_t i = 0; i < liczba; ++i)
        mapaDostala << QString::fromLatin1(dzialki[i].Warstwa) + u' ' + QString::fromLatin1(dzialki[i].Identyfikator);
    return 1;
}

// "Varsa": the picked rows in their order, the whole list after "Tak", and
// no more than 1000 parcels (the clerk told first).
TEST_F(EdytorDzialekTest, MapaDostajeWybraneLubCalaListe)
{
    // std::exchange swaps in the recorder and keeps the old pointer; the guard also removes the
    // extra parcels inserted further down.
    const TVL_raport dawny = std::exchange(VL_raport, &NagrajMape);
    const auto przywroc = qScopeGuard([&] {
        VL_raport = dawny;
        sqltest::exec(*dm->ADO, "delete from M_DZIALKA where ko = 9102 and n1 >= 1000");
    });
    QFile ini(QStringLiteral("KXVVelta.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n[Dll]\nIntegracja=1\n").arg(kRok).toUtf8());
    ini.close();
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    ASSERT_TRUE(f->ActionVarsa->isEnabled());
    const auto id = [&](int kod) {
        EXPECT_TRUE(f->QD->locate(QStringLiteral("kod"), {kod}));
        // The identifier the map receives for the current parcel, prefixed with its layer G5DZE.
        return QStringLiteral("G5DZE ") + f->cID();
    };
    const QString id1 = id(90001), id2 = id(90002);
    const auto wiersz = [&](int kod) {
        EXPECT_TRUE(f->QD->locate(QStringLiteral("kod"), {kod}));
        return f->QD->recNo() - 1;
    };
    // Row w2 is marked before w1, so the expectation shows the map gets rows in marking order, not
    // list order.
    const int w2 = wiersz(90002), w1 = wiersz(90001);
    testsupport::markGridRows(f->DBGrid7, {w2, w1});
    f->ActionVarsa->trigger();
    EXPECT_EQ(mapaDostala, (QStringList{QStringLiteral("KXDBVIEW"), id2, id1}));

    // Clearing the marks with a title click makes the action ask about the whole list.
    testsupport::clickGridTitle(f->DBGrid7, 0);
    mapaDostala.clear();
    {
        ScriptedResponder nie({ui::mrNo});
        f->ActionVarsa->trigger();
        ASSERT_EQ(nie.shown().size(), 1u);
        EXPECT_EQ(nie.shown()[0].text, QStringLiteral("Wyświetlić wszystkie działki z listy ?"));
        EXPECT_EQ(nie.shown()[0].caption, QStringLiteral("POTWIERDŹ"));
    }
    // Answering No hands nothing to the map.
    EXPECT_TRUE(mapaDostala.isEmpty());
    {
        ScriptedResponder tak({ui::mrYes});
        f->ActionVarsa->trigger();
    }
    // Yes hands over every row of the list after the report name, hence recordCount + 1 entries.
    ASSERT_EQ(mapaDostala.size(), f->QD->recordCount() + 1);
    EXPECT_EQ(mapaDostala.mid(1, 2), (QStringList{id1, id2}));

    // Over 1000 parcels: the first 1000, after the message.
    sqltest::exec(*dm->ADO, "insert into M_DZIALKA (ko, n1, numer, pow, rio) "
                            "select 9102, n, n::text, 0.01, 0 from generate_series(1000, 2000) n");
    f->QD->requery();
    ASSERT_GT(f->QD->recordCount(), 1000);
    {
        // Two answers: Yes to the question, then Ok to the message about the limit.
        ScriptedResponder tak({ui::mrYes, ui::mrOk});
        f->ActionVarsa->trigger();
        ASSERT_EQ(tak.shown().size(), 2u);
        EXPECT_EQ(tak.shown()[1].text, QStringLiteral("Na mapie zostanie pokazanych pierwszych 1000 działek."));
    }
    // The report name plus exactly 1000 parcels: 1 + 1000 = 1001 entries.
    EXPECT_EQ(mapaDostala.size(), 1001);
}

// "EG": the viewer gets the parcel's land-register key as its argument and
// the connection, password included, on its input only; a parcel the land
// register lacks starts nothing.
TEST_F(EdytorDzialekTest, PrzegladarkaEwidencjiHasloTylkoNaWejsciu)
{
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    const QString skrypt = katalog.filePath(QStringLiteral("przegladarka.sh"));
    {
        QFile plik(skrypt);
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to argumenty and copies its standard
        // input to wejscie, so the test can see what crossed each channel.
        plik.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > argumenty\ncat > wejscie\n");
        plik.close();
        plik.setPermissions(plik.permissions() | QFileDevice::ExeOwner);
    }
    const QString dawnyKatalog = std::exchange(KatalogRoboczy, katalog.path());
    // The password contains a semicolon, the separator of the input line, to show it is passed
    // unaltered.
    const QString dawneHaslo = std::exchange(BazaHaslo, QStringLiteral("tajne;Haslo-7"));
    const auto przywroc = qScopeGuard([&] {
        KatalogRoboczy = dawnyKatalog;
        BazaHaslo = dawneHaslo;
        sqltest::exec(*dm->ADO, "update M_DZIALKA set kodSIT = null where kod = 90002;"
                                "delete from gmina.dzialka where kod = 990002");
    });
    // A land-register parcel 990002 is created in the lowest-keyed precinct of gmina.obreby and
    // linked from parcel 90002 through kodSIT.
    sqltest::exec(*dm->ADO, "insert into gmina.dzialka (kod, ko, n1, pow, dokl) "
                            "select 990002, min(kod), 15, 0.2, 4 from gmina.obreby;"
                            "update M_DZIALKA set kodSIT = 990002 where kod = 90002");
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    f->ProgramPrzegladarki = skrypt;
    ASSERT_TRUE(f->ActionEG->isEnabled());

    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    ASSERT_TRUE(f->DBText1->text().isEmpty());
    f->ActionEG->trigger();
    // Parcel 90001 shows no land-register key, so the viewer is not started and no argumenty file
    // appears.
    EXPECT_FALSE(QFile::exists(katalog.filePath(QStringLiteral("argumenty"))));

    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90002}));
    ASSERT_FALSE(f->DBText1->text().isEmpty());
    f->ActionEG->trigger();
    QFile argumenty(katalog.filePath(QStringLiteral("argumenty")));
    QFile wejscie(katalog.filePath(QStringLiteral("wejscie")));
    ASSERT_TRUE(argumenty.open(QIODevice::ReadOnly));
    ASSERT_TRUE(wejscie.open(QIODevice::ReadOnly));
    // The only argument is the land-register key, 990002.
    EXPECT_EQ(QString::fromUtf8(argumenty.readAll()), QStringLiteral("990002\n"));
    // The input is one line, server;login;password;database, with the password untrimmed and a
    // final newline; the password is absent from the arguments.
    EXPECT_EQ(QString::fromUtf8(wejscie.readAll()),
              QStringList({BazaSerwer.trimmed(), BazaLogin.trimmed(), BazaHaslo, NazwaBazy.trimmed()}).join(u';')
                  + u'\n');
}

} // namespace
