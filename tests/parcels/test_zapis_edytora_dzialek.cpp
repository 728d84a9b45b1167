// Saving a parcel's value in the parcel editor with the fee rule: each
// answer of the instalment question, the abort, the general discount, two
// clerks saving one parcel, another clerk's change meanwhile, and the value
// put in from a valuation.
#include "tests/parcels/EdytorDzialekTest.h"

#include "fees/holders/ZapisPodmiotu.h"
#include "tests/support/DrugiUrzednik.h"

namespace {

QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_zapis_edytora"); }

// The clerk's path: the holder list opened by a double-click on the first
// holder, the second of the three clicked, another window over it and this
// one again, then "Nalicz raty": the list stays on the row clicked, and the
// switch and the instalments land on that row alone.
TEST_F(EdytorDzialekTest, NaliczRatyNaDrugimWierszuPoPowrocieDoOkna)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    const QString inne = QStringLiteral(
        "select string_agg(kod || ':' || raty || ':' || coalesce(oplata::text, '-') || ':' || xmin::text, ','"
        " order by kod) from M_PODMIOT where kod in (91002, 91003)");
    const QString ratyInnych = QStringLiteral(
        "select count(*) || '/' || coalesce(sum(kwota_brutto), 0) from M_RATY where kodp <> 91001");
    const std::string przed = tekst(inne), ratyPrzed = tekst(ratyInnych);
    OdpowiedzRat odpowiedz(ui::mrYes);
    // The clerk types the three instalments before "OK".
    odpowiedz.czekajac = [] {
        auto *d = qobject_cast<TfrmOplatyRatalne *>(QApplication::activeModalWidget());
        for (QLineEdit *e : d->edtRata)
            e->setText(QStringLiteral("400"));
    };
    ScriptedResponder komunikaty;

    bool doRaty = false;
    whenModal<TfmED_podmiot>([&](TfmED_podmiot *lista) {
        EXPECT_EQ(lista->QP->value("kod").toInt(), 91002) << "opened on the editor's holder";
        QTest::mouseClick(lista->DBGrid1->viewport(), Qt::LeftButton, {},
                          lista->DBGrid1->visualRect(lista->DBGrid1->model()->index(1, 3)).center());
        EXPECT_EQ(lista->QP->value("kod").toInt(), 91001);
        QWidget inneOkno;
        inneOkno.setWindowModality(Qt::ApplicationModal);
        inneOkno.show();
        inneOkno.activateWindow();
        QApplication::processEvents();
        EXPECT_FALSE(lista->isActiveWindow());
        inneOkno.hide();
        lista->activateWindow();
        QApplication::processEvents();
        EXPECT_TRUE(lista->isActiveWindow());
        doRaty = lista->QP->value("kod").toInt() == 91001;
        EXPECT_TRUE(doRaty) << "back on the row clicked, not on " << lista->QP->value("kod").toInt();
        if (doRaty)
            lista->cbxNaliczRaty->click();
        lista->reject();
    });
    const QPoint pierwszy = f->DBGrid6->visualRect(f->DBGrid6->model()->index(0, 3)).center();
    QTest::mouseClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
    QTest::mouseDClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
    for (const auto &k : komunikaty.shown())
        ADD_FAILURE() << k.text.toStdString();
    ASSERT_TRUE(doRaty);
    EXPECT_EQ(odpowiedz.pokazane, 1);
    EXPECT_EQ(tekst("select raty from M_PODMIOT where kod = 91001"), "1");
    EXPECT_EQ(wartosc(QStringLiteral("select count(*) from M_RATY where kodp = 91001 and rok_oplaty = %1").arg(kRok))
                  .toInt(),
              3);
    EXPECT_EQ(tekst(inne), przed) << "no other holder row written";
    EXPECT_EQ(tekst(ratyInnych), ratyPrzed) << "no other row's instalments";
}

// Each answer of the instalment question, for the value raised from
// 100 000 to 300 000: the usufruct fee triples (asked), the management fee
// triples (written without a question, its fee-year instalments deleted),
// the holder with a value of its own keeps its fee.
TEST_F(EdytorDzialekTest, OdpowiedziNaPytanieORaty)
{
    struct Przypadek {
        int odpowiedz;
        bool dwaPytania; // 91003 without a value of its own: asked too
        const char *wartoscDzialki, *oplata1, *raty1, *oplata2, *raty2, *oplata3, *raty3;
    };
    const Przypadek przypadki[] = {
        {ui::mrYes, false, "300000.00", "3000.00/1", "2027:3 2030:3", "9000.00/0", "", "500.00/0", ""},
        // One dialog for both usufruct holders, each with instalments of its own.
        {ui::mrYesToAll, true, "300000.00", "3000.00/1", "2027:3 2030:3", "9000.00/0", "", "3000.00/1",
         "2030:3"},
        {ui::mrNo, false, "300000.00", "3000.00/0", "2027:3", "9000.00/0", "", "500.00/0", ""},
        {ui::mrCancel, true, "100000.00", "1000.00/0", "2027:3", "3000.00/1", "2030:3", "500.00/0", ""},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.odpowiedz);
        sqltest::exec(*dm->ADO, QString::fromUtf8(kFixture));
        if (p.dwaPytania)
            sqltest::exec(*dm->ADO, "update M_PODMIOT set wartosc = null where kod = 91003");
        ScriptedResponder boxes;
        TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
        OdpowiedzRat odpowiedz(p.odpowiedz);
        zapiszWartosc(f, QStringLiteral("300000"));
        EXPECT_EQ(odpowiedz.pokazane, 1);
        ASSERT_EQ(odpowiedz.pytania.size(), 1);
        EXPECT_TRUE(odpowiedz.pytania[0].startsWith("Nowa wysokość opłaty rocznej 3690,00 przewyższa "
                                                    "dwukrotność dotychczasowej opłaty rocznej 1230,00."))
            << odpowiedz.pytania[0].toStdString();
        EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
        EXPECT_EQ(tekst("select wartosc::text from M_DZIALKA where kod = 90001"), p.wartoscDzialki);
        EXPECT_EQ(f->QD->value("wartosc").toString().toStdString(), p.wartoscDzialki);
        EXPECT_EQ(oplata(91001), p.oplata1);
        EXPECT_EQ(raty(91001), p.raty1);
        EXPECT_EQ(oplata(91002), p.oplata2);
        EXPECT_EQ(raty(91002), p.raty2);
        EXPECT_EQ(oplata(91003), p.oplata3);
        EXPECT_EQ(raty(91003), p.raty3);
        EXPECT_TRUE(boxes.shown().empty());
        // The holder grid shows what the database holds, its gross too
        // (after "Anuluj" not the gross of the value abandoned).
        ASSERT_TRUE(f->Podmioty->QP->locate(QStringLiteral("kod"), {91001}));
        EXPECT_EQ(f->Podmioty->QP->value("oplata").toString().left(7).toStdString(),
                  std::string(p.oplata1).substr(0, 7));
        const auto brutto = (*platform::db::Decimal::fromString(QString::fromLatin1(p.oplata1).section(u'/', 0, 0))
                             * platform::db::Decimal(123))
                                .divided(platform::db::Decimal(100), 2);
        EXPECT_EQ(platform::db::Decimal::fromString(f->Podmioty->QP->value("cOplataBrutto").toString())
                      .value_or(platform::db::Decimal())
                      .toString(2),
                  brutto.toString(2));
        EXPECT_FALSE(dm->ADO->inTransaction());
        delete f;
    }
}

TEST_F(EdytorDzialekTest, RatyJuzZaRokOplatyPrzerywajaZapisBezSladu)
{
    sqltest::exec(*dm->ADO, "update M_RATY set rata_za_rok = rata_za_rok + 3 where kodp = 91001");
    ScriptedResponder boxes;
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
    OdpowiedzRat odpowiedz(ui::mrYes);
    zapiszWartosc(f, QStringLiteral("300000"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Uwaga");
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("Nie można zmienić opłaty dla "));
    EXPECT_TRUE(boxes.shown()[0].text.endsWith("Operacja zostanie przerwana."));
    // Nothing of the post: not the parcel, not the holder written before the question.
    EXPECT_EQ(tekst("select wartosc::text from M_DZIALKA where kod = 90001"), "100000.00");
    EXPECT_EQ(oplata(91001), "1000.00/0");
    EXPECT_EQ(oplata(91002), "3000.00/1");
    EXPECT_EQ(raty(91002), "2030:3");
    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
    EXPECT_EQ(f->QD->value("wartosc").toString(), "100000.00");
}

TEST_F(EdytorDzialekTest, MalaZmianaIZnizkaGeneralna)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
    OdpowiedzRat odpowiedz(ui::mrCancel);
    // 0.004 or less starts no rule.
    zapiszWartosc(f, QStringLiteral("100000,004"));
    EXPECT_EQ(oplata(91002), "3000.00/1");
    EXPECT_EQ(raty(91002), "2030:3");

    // A general discount: every computed fee without a value of its own is
    // written again with it, four decimals, after any post.
    f->QD->edit();
    f->QD->field(QStringLiteral("znizka_generalna")).setText(QStringLiteral("12,5"));
    f->QD->post();
    EXPECT_EQ(tekst("select oplata::text from M_PODMIOT where kod = 91001"), "875.0000");
    EXPECT_EQ(tekst("select oplata::text from M_PODMIOT where kod = 91002"), "2625.0000");
    EXPECT_EQ(oplata(91003), "500.00/0");
    EXPECT_EQ(raty(91002), "2030:3");
    EXPECT_EQ(odpowiedz.pokazane, 0);
}

TEST_F(EdytorDzialekTest, DwochUrzednikowJednaDzialka)
{
    TfmED_dzialka *a = otworz(QStringLiteral("d.ko = 9101"));
    TfmED_dzialka *b = otworz(QStringLiteral("d.ko = 9101"));
    zapiszWartosc(a, QStringLiteral("150000"));
    EXPECT_EQ(oplata(91001), "1500.00/0");

    ASSERT_TRUE(b->QD->locate(QStringLiteral("kod"), {90001}));
    b->QD->edit();
    b->QD->field(QStringLiteral("wartosc")).setText(QStringLiteral("120000"));
    try {
        b->QD->post();
        FAIL() << "the second save went through";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), platform::db::rowChangedMessage());
    }
    EXPECT_EQ(tekst("select wartosc::text from M_DZIALKA where kod = 90001"), "150000.00");
    EXPECT_EQ(oplata(91001), "1500.00/0");
    EXPECT_EQ(oplata(91002), "4500.00/0");
    EXPECT_FALSE(dm->ADO->inTransaction());
    EXPECT_EQ(b->QD->state(), platform::db::DatasetState::Edit);
}

// Saving computes the holders' fees from what is written, not from what the
// editor read when the parcel was opened: an abandoned save leaves the list's
// value as it was, another clerk's value or share change meanwhile counts,
// a parcel of a real estate pays from the real estate's value, and the
// instalment question waits with no transaction open.
TEST_F(EdytorDzialekTest, ZapisLiczyZTegoCoZapisane)
{
    struct Przypadek {
        const char *nazwa;
        const char *wczesniej; // another clerk, after the editor has read the parcel
        const char *wartosc;   // typed by the clerk; null: the value is left alone
        int odpowiedz;         // to the instalment question
        const char *oplata1, *oplata2;
    };
    const Przypadek przypadki[] = {
        // "Anuluj", then a discount alone: from 100 000, not the abandoned 300 000.
        {"anulowany zapis", nullptr, "300000", ui::mrCancel, "875.0000", "2625.0000"},
        {"wartość innego urzędnika", "update M_DZIALKA set wartosc = 200000 where kod = 90001", nullptr,
         ui::mrCancel, "1750.0000", "5250.0000"},
        // A parcel of a real estate: from the real estate's value, and
        // without the parcel's discount, as the register's fee rule.
        {"działka w nieruchomości",
         "insert into M_NIE (kod, oznacz, wartosc) overriding system value values (9301, 'N1', 50000);"
         "update M_DZIALKA set kn = 9301 where kod = 90001",
         nullptr, ui::mrCancel, "500.0000", "1500.0000"},
        // Not asked: the share halved by another clerk counts (2 250, not 4 500).
        {"udział innego urzędnika", "update M_PODMIOT set ul = 1, um = 2 where kod = 91002", "150000",
         ui::mrCancel, "1312.5000", "1968.7500"},
    };
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        sqltest::exec(*dm->ADO, QString::fromUtf8(kFixture));
        sqltest::exec(*dm->ADO, "delete from M_NIE where kod = 9301");
        ScriptedResponder boxes;
        TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
        ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
        if (p.wczesniej)
            sqltest::exec(*dm->ADO, QString::fromUtf8(p.wczesniej));
        OdpowiedzRat odpowiedz(p.odpowiedz);
        odpowiedz.czekajac = [this] { EXPECT_FALSE(dm->ADO->inTransaction()); };
        if (p.wartosc) {
            zapiszWartosc(f, QString::fromUtf8(p.wartosc));
            EXPECT_EQ(tekst("select wartosc::text from M_DZIALKA where kod = 90001"),
                      p.odpowiedz == ui::mrCancel && odpowiedz.pokazane ? "100000.00" : "150000.00");
        }
        f->QD->edit();
        f->QD->field(QStringLiteral("znizka_generalna")).setText(QStringLiteral("12,5"));
        f->QD->post();
        EXPECT_EQ(tekst("select oplata::text from M_PODMIOT where kod = 91001"), p.oplata1);
        EXPECT_EQ(tekst("select oplata::text from M_PODMIOT where kod = 91002"), p.oplata2);
        EXPECT_EQ(oplata(91003), "500.00/0");
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_FALSE(dm->ADO->inTransaction());
        delete f;
    }
}

// The holder asked about changes while the question waits: the answer no
// longer fits, the save is refused as a row changed, nothing written.
TEST_F(EdytorDzialekTest, ZmianaPodczasPytaniaOdrzucaZapis)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
    OdpowiedzRat odpowiedz(ui::mrYes);
    odpowiedz.czekajac = [this] {
        EXPECT_FALSE(dm->ADO->inTransaction());
        sqltest::exec(*dm->ADO, "update M_PODMIOT set ul = 1, um = 2 where kod = 91001");
    };
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    f->QD->edit();
    f->QD->field(QStringLiteral("wartosc")).setText(QStringLiteral("300000"));
    try {
        f->QD->post();
        FAIL() << "the save went through";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), platform::db::rowChangedMessage());
    }
    EXPECT_EQ(odpowiedz.pokazane, 1);
    EXPECT_EQ(tekst("select wartosc::text from M_DZIALKA where kod = 90001"), "100000.00");
    EXPECT_EQ(oplata(91001), "1000.00/0");
    EXPECT_EQ(raty(91001), "2027:3");
    EXPECT_EQ(oplata(91002), "3000.00/1");
    EXPECT_FALSE(dm->ADO->inTransaction());
    EXPECT_TRUE(f->Podmioty->WartoscDomyslna == platform::db::Decimal(100000));
}

// "Wyceny" of the value box opens the parcel's valuations with the parcel's
// value, kind and date: deleting the valuation the value came from takes the
// value, and the editor shows the parcel as stored. "Wartość księgowa" opens
// the book values.
TEST_F(EdytorDzialekTest, WycenyIWartoscKsiegowaZEdytora)
{
    sqltest::exec(*dm->ADO, "delete from M_WYCENA where obiekt = 90002;"
                            "insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc) "
                            "values (1, 90002, 1, '2029-05-04', 64000);"
                            "update M_DZIALKA set wartosc = 64000, wartosc_rodzaj = 1, data_wyceny = '2029-05-04' "
                            "where kod = 90002");
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90002}));
    ASSERT_TRUE(f->BitBtn2->isEnabled());
    f->BitBtn2->click();
    ASSERT_TRUE(f->Wyceny->isVisible());
    ASSERT_EQ(f->Wyceny->QW->recordCount(), 1);
    {
        ScriptedResponder tak({ui::mrYes});
        f->Wyceny->QW->deleteRecord();
    }
    EXPECT_TRUE(wartosc("select wartosc from M_DZIALKA where kod = 90002").isNull());
    f->Wyceny->close();
    EXPECT_TRUE(f->QD->value("wartosc").isNull());

    ASSERT_TRUE(f->btnWartoscKsiegowa->isEnabled());
    bool pokazana = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<TfmED_WartoscKsiegowa *>(QApplication::activeModalWidget());
        pokazana = d && d->Obiekt == 90002 && d->RodzajObiektu == 1;
        if (d)
            d->reject();
    });
    f->btnWartoscKsiegowa->click();
    EXPECT_TRUE(pokazana);
}

// "Wstaw" by the parcel's kind of value: the newest valuation of the kind,
// none of it, an estimate without usage groups, a parcel of a real estate.
TEST_F(EdytorDzialekTest, WstawWartoscWgRodzaju)
{
    sqltest::exec(*dm->ADO, "delete from M_WYCENA where obiekt = 90002;"
                            "insert into M_WYCENA (rodzaj_obiekt, obiekt, wycena, data, wartosc) values "
                            "(1, 90002, 1, '2028-01-10', 50000), (1, 90002, 1, '2029-05-04', 64000),"
                            "(1, 90002, 0, '2029-06-01', 70000)");
    struct Przypadek {
        const char *nazwa;
        int rodzaj;
        int kn;
        QString wartosc; // in the row afterwards; empty: null
        QString data;
        bool edycja;
        bool komunikat;
    };
    const Przypadek przypadki[] = {
        {"wycena", 1, 0, QStringLiteral("64000"), QStringLiteral("2029-05-04"), true, false},
        {"negocjacje", 2, 0, QStringLiteral("70000"), QStringLiteral("2029-06-01"), true, false},
        {"szacunek bez grup", 3, 0, QString(), QString(), false, false},
        {"nieruchomość", 1, 5, QString(), QString(), false, true},
    };
    Uprawnienia = 0xFF;
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        sqltest::exec(*dm->ADO, QStringLiteral("update M_DZIALKA set wartosc = null, data_wyceny = null, "
                                               "wartosc_rodzaj = %1, kn = %2 where kod = 90002")
                                    .arg(p.rodzaj)
                                    .arg(p.kn));
        TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
        ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90002}));
        ScriptedResponder boxes;
        f->BitBtn1->click();
        EXPECT_EQ(f->QD->isEditing(), p.edycja);
        ASSERT_EQ(boxes.shown().size(), p.komunikat ? 1u : 0u);
        if (p.komunikat) {
            EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Wstawianie wyceny"));
        }
        EXPECT_EQ(f->QD->value("wartosc").isNull() ? QString() : QString::number(f->QD->value("wartosc").toDouble()),
                  p.wartosc);
        EXPECT_EQ(f->QD->value("data_wyceny").toDate().toString(Qt::ISODate), p.data);
        EXPECT_EQ(f->DBText5->text(), p.data) << "the date shown follows";
        if (p.edycja) {
            // The next post writes it, through the fee rule.
            f->DBN->btnClick(ui::DBNavigator::Post);
            EXPECT_EQ(QString::number(wartosc("select wartosc from M_DZIALKA where kod = 90002").toDouble()),
                      p.wartosc);
            EXPECT_EQ(f->DBText5->text(), p.data);
        }
        delete f;
    }
    sqltest::exec(*dm->ADO, "update M_DZIALKA set kn = null where kod = 90002");
}

// A valuation put in through "Wyceny", then "Wstaw" and the save: the
// parcel's value, the date shown and the holders' fees follow it, as they do
// a value typed in.
TEST_F(EdytorDzialekTest, WycenaWstawionaIZapisanaPrzeliczaOplaty)
{
    sqltest::exec(*dm->ADO, "delete from M_WYCENA where obiekt = 90001;"
                            "update M_DZIALKA set wartosc_rodzaj = 1 where kod = 90001");
    Uprawnienia = 0xFF;
    ScriptedResponder boxes;
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    f->BitBtn2->click();
    ASSERT_TRUE(f->Wyceny->isVisible());
    platform::db::Query *qw = f->Wyceny->QW;
    qw->insert();
    qw->field(QStringLiteral("wartosc")).setText(QStringLiteral("300000"));
    qw->field(QStringLiteral("data")).setValue(QDate(2030, 2, 1));
    qw->post();
    f->Wyceny->close();
    QApplication::processEvents();

    OdpowiedzRat odpowiedz(ui::mrYes);
    f->BitBtn1->click();
    ASSERT_TRUE(f->QD->isEditing());
    EXPECT_EQ(f->DBText5->text(), QStringLiteral("2030-02-01"));
    f->DBN->btnClick(ui::DBNavigator::Post);
    EXPECT_EQ(odpowiedz.pokazane, 1);
    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
    EXPECT_EQ(tekst("select wartosc::text || ' ' || data_wyceny::date from M_DZIALKA where kod = 90001"),
              "300000.00 2030-02-01");
    EXPECT_EQ(oplata(91001), "3000.00/1");
    EXPECT_EQ(oplata(91002), "9000.00/0");
    EXPECT_EQ(oplata(91003), "500.00/0");
    EXPECT_EQ(f->DBText5->text(), QStringLiteral("2030-02-01"));
    EXPECT_TRUE(boxes.shown().empty());
}

// The general discount of demo parcel 41 (value 87 520; its usufruct holder
// 328 pays 1 % of it, VAT 23 %), saved by the clerk in the editor opened from
// the menu: each save's fee is that of the value and discount it saves, the
// holder grid shows its gross, and a discount above 100 is refused with the
// edit kept (nor would the database take it, or a negative fee).
TEST_F(EdytorDzialekTest, ZnizkaGeneralnaZapisanaZWartoscia)
{
    ScriptedResponder boxes;
    OdpowiedzRat odpowiedz(ui::mrCancel);
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = 41"));
    ASSERT_NE(f, nullptr);
    struct Krok {
        const char *opis;
        const char *wartosc, *znizka; // typed; null: left as it is
        const char *oplata, *brutto;
    };
    const Krok kroki[] = {
        {"a discount of 70 %", nullptr, "70", "262.56/0", "322.95"},
        {"value and discount in one save", "100000", "50", "500.00/0", "615.00"},
        {"the discount cleared", nullptr, "", "1000.00/0", "1230.00"},
    };
    for (const Krok &k : kroki) {
        SCOPED_TRACE(k.opis);
        zapiszWEdytorze(f, 41, k.wartosc, k.znizka);
        EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
        EXPECT_EQ(oplata(328), k.oplata);
        ASSERT_TRUE(f->Podmioty->QP->locate(QStringLiteral("kod"), {328}));
        EXPECT_EQ(platform::db::Decimal::fromString(f->Podmioty->QP->value("cOplataBrutto").toString())
                      .value_or(platform::db::Decimal())
                      .toString(2)
                      .toStdString(),
                  k.brutto);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(odpowiedz.pokazane, 0);
        if (std::string(k.opis) == "value and discount in one save") {
            // 150 % would make the fee -500,00: refused, nothing written,
            // the clerk's typing kept.
            zapiszWEdytorze(f, 41, nullptr, "150");
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text,
                      QStringLiteral("Bonifikata generalna musi mieścić się w przedziale od 0 do 100%."));
            EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
            EXPECT_EQ(f->DBEdit10->text(), QStringLiteral("150"));
            EXPECT_EQ(tekst("select znizka_generalna::text from M_DZIALKA where kod = 41"), "50.00");
            EXPECT_EQ(oplata(328), "500.00/0");
            f->QD->cancel();
            boxes.clear();
            // A negative value would make a negative fee: refused, naming
            // the field, before the server refuses the fee.
            zapiszWEdytorze(f, 41, "-100", nullptr);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Wartość działki nie może być ujemna."));
            EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
            EXPECT_EQ(f->focusWidget(), f->DBEdit7);
            EXPECT_EQ(oplata(328), "500.00/0");
            f->QD->cancel();
            boxes.clear();
        }
    }
    for (const char *zapis : {"update M_DZIALKA set znizka_generalna = 150 where kod = 41",
                              "update M_DZIALKA set znizka_generalna = -1 where kod = 41",
                              "update M_PODMIOT set oplata = -500 where kod = 328"}) {
        SCOPED_TRACE(zapis);
        EXPECT_THROW(sqltest::exec(*dm->ADO, QString::fromUtf8(zapis)), DbError);
    }
}

// The demo's built-up real estate of one parcel, whose own general discount
// is 50 %: its holders pay from the real estate's value without the
// discount, by the register's rule. The holder list the editor opens shows
// the register's fees, and a save of the parcel (a new discount) leaves
// them so.
TEST_F(EdytorDzialekTest, ZnizkaGeneralnaNieDotyczyDzialkiWNieruchomosci)
{
    ScriptedResponder boxes;
    OdpowiedzRat odpowiedz(ui::mrCancel);
    const int kod = wartosc("select d.kod from M_DZIALKA d join M_NIE n on n.kod = d.kn"
                            " where n.oznacz = 'Nieruchomość zabudowana - budynek usługowy z działką'")
                        .toInt();
    ASSERT_GT(kod, 0);
    EXPECT_EQ(tekst(QStringLiteral("select znizka_generalna::text from M_DZIALKA where kod = %1").arg(kod)), "50.00");
    // The register's fees (net to four places, gross) and the stored ones.
    const QString rejestr = QStringLiteral(
        "select string_agg(v.kod || ':' || v.kwota || ':' || v.brutto, ' ' order by v.kod)"
        " from V_OPLATA_ROCZNA v where v.rodzaj_obiekt = 1 and v.obiekt = %1 and v.kz is null"
        " and v.oplaty = 1 and v.wyliczana = 1").arg(kod);
    const QString zapisane = QStringLiteral(
        "select string_agg(v.kod || ':' || p.oplata || ':' || v.brutto, ' ' order by v.kod)"
        " from V_OPLATA_ROCZNA v join M_PODMIOT p on p.kod = v.kod where v.rodzaj_obiekt = 1"
        " and v.obiekt = %1 and v.kz is null and v.oplaty = 1 and v.wyliczana = 1").arg(kod);
    const std::string wgRejestru = tekst(rejestr);
    ASSERT_FALSE(wgRejestru.empty());
    EXPECT_EQ(tekst(zapisane), wgRejestru) << "the demo stores the register's fees";

    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = %1").arg(kod));
    ASSERT_NE(f, nullptr);
    const auto lista = [f] {
        QStringList wiersze;
        platform::db::Query *qp = f->Podmioty->QP;
        for (qp->first(); !qp->eof(); qp->next())
            if (qp->value("oplaty").toInt() == 1 && qp->value("wyliczana").toInt() == 1 && qp->value("kz").isNull())
                wiersze << qp->value("kod").toString() + ":"
                               + platform::db::Decimal::fromString(qp->value("cOplataBrutto").toString())
                                     .value_or(platform::db::Decimal())
                                     .toString(2);
        return wiersze.join(u' ').toStdString();
    };
    const std::string brutto = tekst(QStringLiteral(
        "select string_agg(v.kod || ':' || v.brutto, ' ' order by v.kod) from V_OPLATA_ROCZNA v"
        " where v.rodzaj_obiekt = 1 and v.obiekt = %1 and v.kz is null and v.oplaty = 1 and v.wyliczana = 1")
                                         .arg(kod));
    f->PokazWladajacych(false);
    EXPECT_EQ(lista(), brutto) << "the list shown charges what the register does";

    zapiszWEdytorze(f, kod, nullptr, "40");
    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
    EXPECT_EQ(tekst(QStringLiteral("select znizka_generalna::text from M_DZIALKA where kod = %1").arg(kod)), "40.00");
    EXPECT_EQ(tekst(zapisane), wgRejestru) << "the discount pass writes the register's fees";
    EXPECT_EQ(tekst(rejestr), wgRejestru);
    EXPECT_EQ(lista(), brutto);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(odpowiedz.pokazane, 0);
}

// Two clerks on demo parcel Łęgi 187 (holders 300 and 301 at 1/2, 13 883,40
// each): B halves 301's share through the holder list's versioned save and
// holds the transaction open while A saves a general discount of 10 in the
// editor opened from the menu. A's discount pass waits for B, then computes
// from the share B saved: 301 pays a tenth off the fee of 1/4, not of 1/2,
// and A's grid shows what the database holds.
TEST_F(EdytorDzialekTest, ZnizkaGeneralnaLiczyZUdzialuDrugiegoUrzednika)
{
    ScriptedResponder boxes;
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = 7"));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Podmioty->QP->locate(QStringLiteral("kod"), {301}));

    testsupport::DrugiUrzednik b(admin(), [](platform::db::Connection &c) {
        platform::db::Query wiersz(&c);
        wiersz.setSql(QStringLiteral("select *, xmin::text as wersja from M_PODMIOT where kod = 301"));
        wiersz.open();
        QVariantHash zmieniony = fees::WierszPodmiotu(wiersz);
        zmieniony[QStringLiteral("um")] = 4;
        zmieniony[QStringLiteral("oplata")] = QStringLiteral("6941.70");
        fees::ZapiszPodmiot(&c, zmieniony, false, platform::db::Decimal(), 0);
    });
    b.czekajNaZapis();
    zapiszWEdytorze(f, 7, nullptr, "10");
    b.zakoncz();
    ASSERT_TRUE(b.blad().empty()) << b.blad();

    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(tekst("select ul || '/' || um || ' ' || oplata::text from M_PODMIOT where kod = 301"), "1/4 6247.5300");
    EXPECT_EQ(tekst("select ul || '/' || um || ' ' || oplata::text from M_PODMIOT where kod = 300"),
              "1/2 12495.0600");
    ASSERT_TRUE(f->Podmioty->QP->locate(QStringLiteral("kod"), {301}));
    EXPECT_EQ(f->Podmioty->QP->value("um").toInt(), 4);
    EXPECT_EQ(platform::db::Decimal::fromString(f->Podmioty->QP->value("oplata").toString())
                  .value_or(platform::db::Decimal())
                  .toString(2)
                  .toStdString(),
              "6247.53");
    EXPECT_FALSE(dm->ADO->inTransaction());
}

} // namespace
