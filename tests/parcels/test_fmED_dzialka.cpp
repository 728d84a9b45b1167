// The parcel editor's list and window: the list built from the filter
// (identifiers, exclusions, quick search), its layout on a small screen,
// browse mode, the holder list opened from the grid, and the editor inside
// a register change (saved there, abandoned, ended with an edit open).
#include "tests/parcels/EdytorDzialekTest.h"
#include "tests/support/TestText.h"

#include "app/fmSlownik_VAT.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>

namespace {

QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_fmed_dzialka"); }

TEST_F(EdytorDzialekTest, ListaIdentyfikatoryIWykluczenia)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    // The parcel out of the stock and the one of a switched-off sub-group are left out.
    EXPECT_EQ(f->Panele[0]->text(), "D:2");
    EXPECT_TRUE(f->Warunek.startsWith("d.ko in (9101, 9102) and d.rio = 0 and d.kod not in"));
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    EXPECT_EQ(f->QD->value("Cnrd").toString(), "12/3.AR_4");
    EXPECT_EQ(f->QD->value("Cobreb").toString(), "0007-Testowo");
    EXPECT_EQ(f->cID(), "014650_1.0007.AR_4.12/3");
    EXPECT_EQ(f->lbCID->text(), f->cID());
    EXPECT_EQ(f->Panele[7]->text(), "OSÓB:3");
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90002}));
    EXPECT_EQ(f->QD->value("Cnrd").toString(), "15");
    EXPECT_EQ(f->cID(), "014650_1.0008.15");
    EXPECT_EQ(f->QD->value("Cobreb").toString(), "Polna-Testowo");

    // A holder write clears the flag: the next activation reads the list
    // again with the same exclusions and keeps the parcel.
    sqltest::exec(*dm->ADO, "update M_DZIALKA set rio = 0 where kod = 90003");
    FiltrDzialekZamkniety = false;
    f->FormActivate();
    EXPECT_EQ(f->Panele[0]->text(), "D:3");
    EXPECT_EQ(f->QD->value("kod").toInt(), 90002);
    EXPECT_TRUE(f->Warunek.contains("grupa_wybor = 0"));

    // While the flag is set the activation does nothing.
    FiltrDzialekZamkniety = true;
    sqltest::exec(*dm->ADO, "update M_DZIALKA set rio = 1 where kod = 90003");
    f->FormActivate();
    EXPECT_EQ(f->Panele[0]->text(), "D:3");

    // "Filtr" cancelled keeps the list; so does the next refresh.
    anulujFiltr = true;
    f->ActionFiltr->trigger();
    EXPECT_EQ(filtrPokazany, 2);
    EXPECT_EQ(f->Panele[0]->text(), "D:3");
    FiltrDzialekZamkniety = false;
    f->FormActivate();
    EXPECT_EQ(f->Panele[0]->text(), "D:2");
}

// On a 1366x768 screen (the window's inside, the title bar off it): the
// details take three lines and the holder grid is whole in view under them;
// the holder list opened by a double-click on it keeps five rows above its
// fee group, and no label of it is cut.
TEST_F(EdytorDzialekTest, UkladNaEkranie1366x768)
{
    sqltest::exec(*dm->ADO, "update M_PODMIOT set cykl = 1, okres = 0 where kod = 91001");
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"));
    f->setWindowState(Qt::WindowNoState);
    f->resize(1366, 738);
    QApplication::processEvents();
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));

    std::vector<int> srodki;
    for (QWidget *w : std::initializer_list<QWidget *>{f->DBEdit8, f->DBLkomuna, f->DBEdit3, f->DBEdit6, f->DBEdit9,
                                                       f->DBEdit1, f->DBEdit4, f->DBEdit5, f->DBText1, f->DBText5,
                                                       f->DBEdit2, f->DBEdit10})
        srodki.push_back(w->mapTo(f, w->rect().center()).y());
    std::sort(srodki.begin(), srodki.end());
    int linie = 1;
    for (size_t i = 1; i < srodki.size(); ++i)
        linie += srodki[i] - srodki[i - 1] > 8;
    EXPECT_EQ(linie, 3);

    auto *przewijanie = f->findChild<QScrollArea *>();
    ASSERT_NE(przewijanie, nullptr);
    const QRect siatka(f->DBGrid6->mapTo(przewijanie->viewport(), QPoint(0, 0)), f->DBGrid6->size());
    EXPECT_TRUE(przewijanie->viewport()->rect().contains(siatka))
        << "holders at " << siatka.y() << ".." << siatka.bottom() << " of " << przewijanie->viewport()->height();
    EXPECT_GE(f->DBGrid6->viewport()->height(), 4 * f->DBGrid6->verticalHeader()->defaultSectionSize())
        << "four holders";

    bool sprawdzona = false;
    whenModal<TfmED_podmiot>([&](TfmED_podmiot *lista) {
        sprawdzona = true;
        EXPECT_LE(lista->height(), 738);
        EXPECT_TRUE(lista->QP->locate(QStringLiteral("kod"), {91001}));
        QApplication::processEvents();
        EXPECT_TRUE(lista->pnOplatySzczegoly->isVisible()) << "the fee group whole";
        EXPECT_LT(lista->DBGrid1->mapTo(lista, QPoint(0, lista->DBGrid1->height())).y(),
                  lista->gbOplaty->mapTo(lista, QPoint(0, 0)).y());
        EXPECT_GE(lista->DBGrid1->viewport()->height(), 5 * lista->DBGrid1->verticalHeader()->defaultSectionSize());
        // No title of the list is cut, "Opłata brutto" at its end included.
        QHeaderView *tytuly = lista->DBGrid1->horizontalHeader();
        for (int c = 0; c < tytuly->count(); ++c) {
            if (!tytuly->isSectionHidden(c)) {
                EXPECT_GE(tytuly->sectionSize(c), tytuly->sectionSizeHint(c))
                    << lista->DBGrid1->model()->headerData(c, Qt::Horizontal).toString().toStdString();
            }
        }
        for (QLineEdit *data : {static_cast<QLineEdit *>(lista->edDataOd), static_cast<QLineEdit *>(lista->edDataDo),
                                static_cast<QLineEdit *>(lista->edOdData)})
            EXPECT_GE(data->width(), data->fontMetrics().horizontalAdvance(data->displayText()) + 8)
                << data->displayText().toStdString();
        for (QLabel *l : lista->findChildren<QLabel *>()) {
            if (l->isVisible() && !l->text().isEmpty()) {
                EXPECT_GE(l->width(), l->minimumSizeHint().width()) << l->text().toStdString();
            }
        }
        lista->reject();
    });
    const QPoint pierwszy = f->DBGrid6->visualRect(f->DBGrid6->model()->index(0, 3)).center();
    QTest::mouseClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
    QTest::mouseDClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
    EXPECT_TRUE(sprawdzona) << "the holder list opened";
}

// The holder grid of a demo parcel with a lease rent, and of one without,
// in a window of 1366 px: every amount, the lease rent of the server's year
// among them, with a decimal comma; no title cut, an empty column as wide as
// its title, and what does not fit beyond the grid's scroll bar.
TEST_F(EdytorDzialekTest, SiatkaWladajacychKwotyZPrzecinkiemITytulyCale)
{
    // The demo's first computed lease, running over the server's year.
    const int dzierzawa = wartosc("select min(l.kod) from M_PODMIOT h join M_DZIERZAWA l on l.kodp = h.kod "
                                  "where h.kz is null and l.wyliczana = 1").toInt();
    ASSERT_GT(dzierzawa, 0);
    sqltest::exec(*dm->ADO, QStringLiteral("update M_DZIERZAWA set oplata_od = date_trunc('year', getdate()) "
                                           "where kod = %1").arg(dzierzawa));
    const int dzierzawiona = wartosc(QStringLiteral("select kod_dzialka from M_DZIERZAWA where kod = %1").arg(dzierzawa))
                                 .toInt();
    TfmED_dzialka *f = otworz(QStringLiteral("d.kod in (%1, 90001)").arg(dzierzawiona));
    f->setWindowState(Qt::WindowNoState);
    f->resize(1366, 738);
    QApplication::processEvents();
    ui::DBGrid *siatka = f->DBGrid6;
    QAbstractItemModel *model = siatka->model();
    QHeaderView *tytuly = siatka->horizontalHeader();
    const auto kolumna = [&](const QString &tytul) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == tytul)
                return c;
        return -1;
    };
    const int czynsz = kolumna(QStringLiteral("Czynsz dzierż."));
    const int brutto = kolumna(QStringLiteral("Opłata brutto"));
    ASSERT_GE(czynsz, 0);
    ASSERT_GE(brutto, 0);
    const QRegularExpression kwota(QStringLiteral("^-?\\d+,\\d{2}$"));
    for (const int dzialka : {dzierzawiona, 90001}) {
        SCOPED_TRACE(dzialka);
        ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {dzialka}));
        QApplication::processEvents();
        ASSERT_GT(model->rowCount(), 0);
        int czynsze = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            for (const int c : {czynsz, brutto}) {
                const QString tekst = model->index(r, c).data().toString();
                if (tekst.isEmpty())
                    continue;
                EXPECT_TRUE(kwota.match(tekst).hasMatch()) << "row " << r << ": " << tekst.toStdString();
                czynsze += c == czynsz;
            }
        EXPECT_EQ(czynsze > 0, dzialka == dzierzawiona) << "the lease rent of the server's year";
        int szerokosc = 0;
        for (int c = 0; c < tytuly->count(); ++c) {
            if (tytuly->isSectionHidden(c))
                continue;
            EXPECT_GE(tytuly->sectionSize(c), tytuly->sectionSizeHint(c))
                << model->headerData(c, Qt::Horizontal).toString().toStdString() << " cut";
            szerokosc += tytuly->sectionSize(c);
        }
        EXPECT_EQ(szerokosc > siatka->viewport()->width(), siatka->horizontalScrollBar()->maximum() > 0);
    }
}

TEST_F(EdytorDzialekTest, SzybkieSzukanieIAnulowanyPierwszyFiltr)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    f->DBGrid7->setFocus();
    QTest::keyClicks(f->DBGrid7, QStringLiteral("15"));
    EXPECT_EQ(f->QD->value("kod").toInt(), 90002);
    EXPECT_EQ(f->Panel2->text(), "15");
    QTest::keyClicks(f->DBGrid7, QStringLiteral("a"));
    EXPECT_EQ(f->Panel2->text(), "");
    QTest::keyClicks(f->DBGrid7, QStringLiteral("12/"));
    EXPECT_EQ(f->QD->value("kod").toInt(), 90001);
    EXPECT_EQ(f->SzukanyNumer, "12/");

    anulujFiltr = true;
    QPointer<TfmED_dzialka> drugi = otworz(QStringLiteral("d.ko = 9101"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(drugi.isNull());
}

// "Obiekty > Działki" with a filter that finds no parcel: the addresses of
// no parcel are listed, and every key typed into "Wartość działki" reaches
// the field, the first one that starts the new record too.
TEST_F(EdytorDzialekTest, PustaListaBezAdresowIKlawiszeWPolu)
{
    ScriptedResponder boxes;
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = -1"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Panele[0]->text(), "D:0");
    EXPECT_FALSE(f->Adresy->QA->isActive());
    EXPECT_EQ(f->Panele[3]->text(), "");
    EXPECT_EQ(f->DBGrid3->model()->rowCount(), 0);

    for (const char *wpisane : {"987", "1234,5"}) {
        SCOPED_TRACE(wpisane);
        QTest::mouseClick(f->DBEdit7, Qt::LeftButton);
        QTest::keyClicks(f->DBEdit7, QString::fromUtf8(wpisane));
        EXPECT_EQ(f->DBEdit7->text(), QString::fromUtf8(wpisane));
        EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Insert);
        EXPECT_EQ(f->QD->field(QStringLiteral("wartosc")).toDecimalString().toDouble(),
                  QString::fromUtf8(wpisane).replace(u',', u'.').toDouble());
        EXPECT_FALSE(f->Adresy->QA->isActive() && f->Adresy->QA->recordCount() > 0)
            << "no address of another parcel";
        f->DBN->btnClick(ui::DBNavigator::Cancel);
        EXPECT_TRUE(f->QD->isEmpty());
        EXPECT_EQ(f->DBEdit7->text(), "");
    }
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(wartosc("select count(*) from M_DZIALKA where wartosc in (987, 1234.5)").toInt(), 0);
}

// On an empty list: a click into the blank part of an empty date field
// (right of "____-__-__") puts the cursor first, so that the digits typed
// show and go into the new row; a value typed and ✓ saves nothing (the
// editor adds no parcel) and the clerk is told so, not of a field the
// window does not have.
TEST_F(EdytorDzialekTest, PustaListaDataOdPierwszejPozycjiIZapisBezDzialki)
{
    const int dzialek = wartosc("select count(*) from M_DZIALKA").toInt();
    ScriptedResponder boxes;
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = -1"));
    ASSERT_NE(f, nullptr);
    for (ui::DbEdit *data : {f->DBEdit8, f->DBEdit2}) {
        SCOPED_TRACE(data->objectName().toStdString());
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(data->width() - 3, data->height() / 2));
        EXPECT_EQ(data->cursorPosition(), 0);
        QTest::keyClicks(data, QStringLiteral("20240115"));
        EXPECT_EQ(data->text(), "2024-01-15");
        EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Insert);
        f->DBN->btnClick(ui::DBNavigator::Cancel);
        EXPECT_TRUE(f->QD->isEmpty());
    }

    QTest::mouseClick(f->DBEdit7, Qt::LeftButton);
    QTest::keyClicks(f->DBEdit7, QStringLiteral("987"));
    EXPECT_TRUE(boxes.shown().empty());
    f->DBN->btnClick(ui::DBNavigator::Post);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Lista nie zawiera działki, w której można zapisać wpisane dane "
                                                     "(w tym oknie nie dodaje się działek). Nic nie zapisano."));
    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
    EXPECT_TRUE(f->QD->isEmpty());
    EXPECT_EQ(f->DBEdit7->text(), "");
    EXPECT_EQ(wartosc("select count(*) from M_DZIALKA").toInt(), dzialek);
}

TEST_F(EdytorDzialekTest, PrzegladanieNieZapisujeNiczego)
{
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko = 9101"), true);
    EXPECT_TRUE(f->DBN->isMovingOnly());
    f->QD->edit();
    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
    f->DBEdit2DblClick();
    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Browse);
    ASSERT_NE(f->Podmioty, nullptr);
    EXPECT_TRUE(f->Podmioty->TylkoOdczyt);
    f->Podmioty->QP->edit();
    EXPECT_EQ(f->Podmioty->QP->state(), platform::db::DatasetState::Browse);
    EXPECT_EQ(wartosc("select count(*) from M_DZIALKA where kod = 90001 and kz2 is not null").toInt(), 0);
}

// The clerk's path inside a register change: "Obiekty → Działka" of the
// change form opens the editor as a window of the form's own (the form is
// modal; its own windows still take input). The value saved there and the
// holders' fees carry the change; the address list of a parcel without one
// opens by a double-click on its empty grid and its first address is linked
// in the change; the usage groups open by Enter. The change ended, the editor
// goes with its form.
TEST_F(EdytorDzialekTest, EdycjaWewnatrzZmiany)
{
    ScriptedResponder boxes;
    TfmED_ZMIANA *zmiana = nullptr;
    QPointer<TfmED_dzialka> f = edytorWZmianie(zmiana);
    ASSERT_FALSE(f.isNull());
    const int kz = zmiana->KodZmianyFormularza();

    zapiszWartosc(f, QStringLiteral("150000"));
    EXPECT_EQ(wartosc("select kz2 from M_DZIALKA where kod = 90001").toInt(), kz);
    EXPECT_EQ(wartosc("select kz2 from M_PODMIOT where kod = 91001").toInt(), kz);
    EXPECT_EQ(oplata(91001), "1500.00/0");

    ASSERT_EQ(f->Adresy->QA->recordCount(), 0);
    dodajPierwszyAdres(f);
    EXPECT_EQ(wartosc("select string_agg(coalesce(kz1::text, '-'), ',') from M_DZ_ADR where kd = 90001").toString(),
              QString::number(kz));
    f->Adresy->hide();

    f->DBGrid1->setFocus();
    QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    EXPECT_TRUE(f->GrupyRodzajowe->isVisible());
    f->GrupyRodzajowe->hide();

    zmiana->mmKONClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_TRUE(boxes.shown().empty());
}

// Inside a change: a value or a date the register cannot take is refused as
// the clerk leaves its field, as too large, naming the field; the row stays
// in edit with the text typed, and nothing is written.
TEST_F(EdytorDzialekTest, WartoscIDataPozaZakresemOdrzuconeWPolu)
{
    TfmED_ZMIANA *zmiana = nullptr;
    QPointer<TfmED_dzialka> f = edytorWZmianie(zmiana);
    ASSERT_FALSE(f.isNull());
    const std::string przed = tekst("select wartosc::text || ' ' || coalesce(data_in::text, '-') from M_DZIALKA "
                                    "where kod = 90001");
    const struct {
        ui::DbEdit *pole;
        QString wpisane, komunikat;
    } przypadki[] = {
        {f->DBEdit7, "123456789012345678901234567890",
         "Liczba 123456789012345678901234567890 jest za duża. "
         "Pole \u201EWartość\u201D przyjmuje wartości od 0 do 99 999 999 999,99."},
        {f->DBEdit7, "100000000000",
         "Liczba 100000000000 jest za duża. Pole \u201EWartość\u201D przyjmuje wartości od 0 do 99 999 999 999,99."},
        {f->DBEdit8, "30000101", "Data 3000-01-01 leży poza zakresem dat rejestru (od 1800-01-01 do 2200-12-31)."},
    };
    for (const auto &p : przypadki) {
        SCOPED_TRACE(p.wpisane.toStdString());
        ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
        f->DBN->btnClick(ui::DBNavigator::Edit);
        p.pole->selectAll();
        QTest::keyClick(p.pole, Qt::Key_Delete);
        p.pole->setCursorPosition(0);
        QTest::keyClicks(p.pole, p.wpisane);
        ScriptedResponder boxes;
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(p.pole, &out);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, p.komunikat);
        EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
        EXPECT_THROW(f->QD->post(), platform::db::DbError) << "not saved with it";
        EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
        f->QD->cancel();
    }
    EXPECT_EQ(tekst("select wartosc::text || ' ' || coalesce(data_in::text, '-') from M_DZIALKA where kod = 90001"),
              przed);
    zmiana->mmKONClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Inside a change, through its form: the value saved, a holder's share edited
// in the holder list, a first usage group and a first address added; then the
// change abandoned from its form. The editor goes with the form, and the
// editor opened again shows the parcel as it was: listed, its value, the
// holder's share and fee, no group, no address, and no trace of the change.
TEST_F(EdytorDzialekTest, PorzucenieZmianyPoEdycjiWEdytorze)
{
    sqltest::exec(*dm->ADO, "delete from M_DZ_RGR where kd = 90001");
    ScriptedResponder boxes({ui::mrYes});
    TfmED_ZMIANA *zmiana = nullptr;
    QPointer<TfmED_dzialka> f = edytorWZmianie(zmiana);
    ASSERT_FALSE(f.isNull());
    const int kz = zmiana->KodZmianyFormularza();

    zapiszWartosc(f, QStringLiteral("150000"));
    EXPECT_EQ(oplata(91001), "1500.00/0");

    // The holder's share halved in the holder list.
    platform::db::Query *qp = f->Podmioty->QP;
    ASSERT_TRUE(qp->locate(QStringLiteral("kod"), {91001}));
    qp->edit();
    qp->field(QStringLiteral("um")).setValue(2);
    qp->post();
    EXPECT_EQ(tekst("select ul || '/' || um || '/' || kz2 from M_PODMIOT where kod = 91001"),
              "1/2/" + std::to_string(kz));
    EXPECT_EQ(oplata(91001), "750.00/0");

    // The first usage group, the whole parcel's area proposed.
    f->DBGrid1->setFocus();
    QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    ASSERT_TRUE(f->GrupyRodzajowe->isVisible());
    auto *grupy = f->GrupyRodzajowe->QD_RGR;
    ASSERT_EQ(grupy->recordCount(), 0);
    grupy->append();
    grupy->field(QStringLiteral("krgr")).setValue(wartosc("select min(kod) from M_SLOWNIK_RGR"));
    grupy->post();
    EXPECT_EQ(tekst("select string_agg(pow || '/' || kz1, ',') from M_DZ_RGR where kd = 90001"),
              "0.1000/" + std::to_string(kz));
    f->GrupyRodzajowe->hide();

    dodajPierwszyAdres(f);
    f->Adresy->hide();
    ASSERT_EQ(tekst("select count(*) from M_DZ_ADR where kd = 90001"), "1");

    zmiana->mmPORZClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(KodZmiany, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("PORZUCIĆ CAŁĄ ZMIANĘ ?"));
    EXPECT_EQ(tekst(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)), "11");

    TfmED_dzialka *g = otworz(QStringLiteral("d.ko = 9101"));
    ASSERT_TRUE(g->QD->locate(QStringLiteral("kod"), {90001}));
    EXPECT_EQ(g->QD->value(QStringLiteral("wartosc")).toString().left(6), QStringLiteral("100000"));
    qp = g->Podmioty->QP;
    ASSERT_TRUE(qp->locate(QStringLiteral("kod"), {91001}));
    EXPECT_EQ(qp->value(QStringLiteral("ul")).toInt(), 1);
    EXPECT_EQ(qp->value(QStringLiteral("um")).toInt(), 1);
    EXPECT_EQ(oplata(91001), "1000.00/0");
    EXPECT_EQ(g->Adresy->QA->recordCount(), 0);
    EXPECT_EQ(g->GrupyRodzajowe->QD_RGR->recordCount(), 0);
    const QString slad = QStringLiteral("%1 in (coalesce(kz, 0), coalesce(kz1, 0), coalesce(kz2, 0))").arg(kz);
    for (const char *t : {"M_DZIALKA", "M_PODMIOT", "M_DZ_RGR", "M_DZ_ADR", "S_DZIALKA", "S_PODMIOT", "S_DZ_RGR"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(tekst(QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(t), slad)), "0");
    }
    EXPECT_TRUE(wartosc("select kz from M_DZIALKA where kod = 90001").isNull());
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// A value raised in a change with the instalments accepted for both usufruct
// holders ("Tak wszystko"): the fees are stored to the grosz; abandoning the
// change takes the instalments it wrote with it, so that the same edit in a
// new change is accepted again.
TEST_F(EdytorDzialekTest, RatyZmianyPorzuconejOdchodzaZNia)
{
    sqltest::exec(*dm->ADO, "update M_PODMIOT set wartosc = null where kod = 91003");
    const std::string przed = raty(91001) + "|" + raty(91003);
    const char *const dwaMiejsca = "select string_agg(kod || ':' || (oplata = round(oplata, 2))::text, ' ' order by kod) "
                                   "from M_PODMIOT where kod in (91001, 91003)";
    ScriptedResponder boxes({ui::mrYes, ui::mrYes});
    for (int proba = 0; proba < 2; ++proba) {
        SCOPED_TRACE(proba);
        TfmED_ZMIANA *zmiana = nullptr;
        QPointer<TfmED_dzialka> f = edytorWZmianie(zmiana);
        ASSERT_FALSE(f.isNull());
        const int kz = zmiana->KodZmianyFormularza();
        OdpowiedzRat odpowiedz(ui::mrYesToAll);
        zapiszWartosc(f, QStringLiteral("333333.33"));
        EXPECT_EQ(odpowiedz.pokazane, 1);
        EXPECT_EQ(tekst("select wartosc::text from M_DZIALKA where kod = 90001"), "333333.33");
        EXPECT_EQ(oplata(91001), "3333.33/1");
        EXPECT_EQ(tekst(dwaMiejsca), "91001:true 91003:true");
        EXPECT_EQ(raty(91001), "2027:3 2030:3");
        EXPECT_EQ(raty(91003), "2030:3");
        zmiana->mmPORZClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(tekst(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)), "11");
        EXPECT_EQ(raty(91001) + "|" + raty(91003), przed);
        EXPECT_EQ(tekst("select wartosc::text from M_DZIALKA where kod = 90001"), "100000.00");
    }
}

// A person holding two rows of one parcel (demo parcel 93: person 96 leases
// it by row 503, and holds it in usufruct by a row added): a double click on
// either row of the editor's holder grid opens the holder list on that row,
// the one its "Czynsze dzierżawne..." then serves.
TEST_F(EdytorDzialekTest, ListaPodmiotowOtwieraSieNaWierszuZSiatki)
{
    const int drugi = wartosc(
        "insert into M_PODMIOT (obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, wyliczana) "
        "select 93, 1, 96, rodzaj_osoby, (select kod from M_SLOWNIK where typ = 6 and opis = 'UŻYTKOWANIE WIECZYSTE'), "
        "1, 2, 0, 0 from M_PODMIOT where kod = 503 returning kod").toInt();
    const auto usun = qScopeGuard([&] { sqltest::exec(*dm->ADO, QStringLiteral("delete from M_PODMIOT where kod = %1").arg(drugi)); });
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = 93"));
    ASSERT_NE(f, nullptr);
    platform::db::Query *qp = f->Podmioty->QP;
    for (const int kodp : {503, drugi}) {
        SCOPED_TRACE(kodp);
        ASSERT_TRUE(qp->locate(QStringLiteral("kod"), {kodp}));
        const int wiersz = qp->recNo() - 1;
        ASSERT_TRUE(qp->locate(QStringLiteral("kod"), {kodp == 503 ? drugi : 503}));
        int otwarty = 0;
        whenModal<TfmED_podmiot>([&](TfmED_podmiot *lista) {
            otwarty = lista->QP->value("kod").toInt();
            EXPECT_EQ(lista->QP->value("osoba").toInt(), 96);
            lista->reject();
        });
        const QPoint punkt = f->DBGrid6->visualRect(f->DBGrid6->model()->index(wiersz, 3)).center();
        QTest::mouseClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, punkt);
        QTest::mouseDClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, punkt);
        EXPECT_EQ(otwarty, kodp);
    }
}

// "Koniec" of the change while the parcel editor opened from it holds an
// edit not saved ("Nr inwe." typed): asked as Esc asks. "Nie" keeps the edit,
// the editor and the change open; "Tak" drops the edit and ends the change.
TEST_F(EdytorDzialekTest, KoniecZmianyPytaONiezapisanaEdycje)
{
    ScriptedResponder boxes({ui::mrNo, ui::mrYes});
    TfmED_ZMIANA *zmiana = nullptr;
    QPointer<TfmED_dzialka> f = edytorWZmianie(zmiana);
    ASSERT_FALSE(f.isNull());
    const int kz = zmiana->KodZmianyFormularza();
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    f->DBN->btnClick(ui::DBNavigator::Edit);
    f->DBEdit9->setText(QStringLiteral("INW-13"));

    zmiana->mmKON->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Porzucić niezapisane zmiany?"));
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->QD->state(), platform::db::DatasetState::Edit);
    EXPECT_EQ(f->DBEdit9->text(), QStringLiteral("INW-13"));
    EXPECT_EQ(KodZmiany, kz);
    EXPECT_EQ(tekst(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)), "1");

    zmiana->mmKON->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_EQ(tekst(QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(kz)), "2");
    EXPECT_EQ(tekst("select coalesce(nr_inwentarzowy, '-') from M_DZIALKA where kod = 90001"), "-");
}

// "Słownik" > "Stawki procentowe opłat" changes the 1 % rate while the
// parcel editor is open: the holders' fees in it follow at once, on the
// holder the clerk was on.
TEST_F(EdytorDzialekTest, StawkaZmienionaWSlownikuWOtwartymEdytorze)
{
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = 90001"));
    ASSERT_NE(f, nullptr);
    platform::db::Query *qp = f->Podmioty->QP;
    ASSERT_TRUE(qp->locate(QStringLiteral("kod"), {91003}));
    const auto oplata = [qp](int kodp) {
        return qp->lookup(QStringLiteral("kod"), {kodp}, QStringLiteral("cOplata")).toString().toStdString();
    };
    ASSERT_EQ(oplata(91001), "1000.0000");
    ASSERT_EQ(oplata(91002), "3000.0000");
    ASSERT_EQ(oplata(91003), "500.0000");

    const auto przywroc = qScopeGuard([] { EdycjaSlownikow = false; });
    EdycjaSlownikow = true;
    TfmMenuG menu;
    menu.FormActivate();
    menu.Akcja(QStringLiteral("Action10"))->trigger();
    TfmSlownik_VAT *slownik = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TfmSlownik_VAT *>(w); s && s->isVisible())
            slownik = s;
    ASSERT_NE(slownik, nullptr);
    ASSERT_TRUE(slownik->Q->locate(QStringLiteral("opis"), {QStringLiteral("STAWKA 1%")}));
    slownik->Q->edit();
    slownik->Q->field(QStringLiteral("procent")).setText(QStringLiteral("2"));
    slownik->btZapisz->click();
    slownik->close();

    EXPECT_EQ(oplata(91001), "2000.0000");
    EXPECT_EQ(oplata(91002), "3000.0000");
    EXPECT_EQ(oplata(91003), "1000.0000");
    EXPECT_EQ(qp->value(QStringLiteral("kod")).toInt(), 91003);
    sql("update M_SLOWNIK set procent = '1' where typ = 21 and opis = 'STAWKA 1%'");
}

} // namespace
