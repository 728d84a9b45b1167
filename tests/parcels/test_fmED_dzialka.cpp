// The parcel editor on the demo register with a parcel of its own: the list
// built from the filter (identifiers, exclusions, the refresh after a holder
// write, quick search), browse mode, and saving a value with the fee rule:
// each answer of the instalment question, the abort, the general discount,
// and two clerks saving one parcel.
#include "app/BibliotekaIntegracji.h"
#include "app/dmRolvana.h"
#include "app/fmMenuG.h"
#include "app/GeneratorDokumentow.h"
#include "app/Globals.h"
#include "app/Settings.h"
#include "fees/documents/fmGener_dokument_oplaty.h"
#include "fees/holders/fmED_podmiot.h"
#include "fees/instalments/frmOplatyRatalne.h"
#include "fees/ModulOplat.h"
#include "parcels/changes/fmED_ZMIANA.h"
#include "parcels/details/fmED_ADRES.h"
#include "parcels/details/fmED_dzialka_RGR.h"
#include "parcels/details/fmED_WartoscKsiegowa.h"
#include "parcels/details/fmED_Wycena.h"
#include "parcels/editor/fmED_dzialka.h"
#include "parcels/estates/fmHistDzialki.h"
#include "parcels/filter/fmFILTR_dzialka.h"
#include "parcels/ListaPodmiotow.h"
#include "parcels/ModulDzialek.h"
#include "persons/ModulOsob.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/parcels/OdpowiedzRat.h"
#include "tests/sql/SqlHelpers.h"
#include "tests/support/GridMarks.h"
#include "tests/support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

#include <algorithm>

using platform::db::DbError;
using platform::ui::ScriptedResponder;
using testsupport::whenModal;
namespace ui = platform::ui;

namespace {

const QString kDb = QStringLiteral("t_parcels_fmed_dzialka");
// The fee year of the settings file the tests write.
const int kRok = 2030;

// Parcel 90001 (precinct numbered per sheet) holds the three holders, in
// the list's order 91002, 91001, 91003: 91001 perpetual usufruct, 1 % of the value, old instalments of earlier
// years; 91002 permanent management, 3 %, instalments of the fee year;
// 91003 perpetual usufruct with a value of its own. 90002 is a plain
// parcel, 90003 is out of the stock, 90004 has a holder of a switched-off
// registration sub-group.
const char *const kFixture = R"SQL(
delete from M_RATY where kodp in (91001, 91002, 91003, 91004);
delete from M_DZ_ADR where kd in (90001, 90002, 90003, 90004);
delete from M_PODMIOT where kod in (91001, 91002, 91003, 91004);
delete from M_DZIALKA where kod in (90001, 90002, 90003, 90004);
insert into M_DZIALKA (kod, ko, n1, n2, numer, arkusz, pow, wartosc, rio) overriding system value values
  (90001, 9101, 12, 3, '12/3', '4', 0.1000, 100000.00, 0),
  (90002, 9102, 15, null, '15', null, 0.2000, null, 0),
  (90003, 9102, 16, null, '16', null, 0.2000, null, 1),
  (90004, 9102, 17, null, '17', null, 0.2000, null, 0);
insert into M_PODMIOT (kod, obiekt, rodzaj_obiekt, osoba, rodzaj_osoby, kch, ul, um, oplaty, wyliczana,
                       stawka, vat, wartosc, oplata, raty, grupa_wybor) overriding system value values
  (91001, 90001, 1, (select min(kod) from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'Użytkowanie wieczyste gminne'), 1, 1, 1, 1,
   (select kod from M_SLOWNIK where typ = 21 and opis = 'STAWKA 1%'), (select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'),
   null, 1000.00, 0, 1),
  (91002, 90001, 1, (select min(kod) + 1 from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'TRWAŁY ZARZĄD'), 1, 1, 1, 1,
   (select kod from M_SLOWNIK where typ = 21 and opis = 'STAWKA 3%'), (select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'),
   null, 3000.00, 1, 1),
  (91003, 90001, 1, (select min(kod) + 2 from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'Użytkowanie wieczyste gminne'), 1, 1, 1, 1,
   (select kod from M_SLOWNIK where typ = 21 and opis = 'STAWKA 1%'), (select kod from M_SLOWNIK where typ = 22 and opis = 'VAT 23%'),
   50000.00, 500.00, 0, 1),
  (91004, 90004, 1, (select min(kod) from M_OSF), (select kod from M_SLOWNIK where typ = 12 and opis = 'OSOBA FIZYCZNA'),
   (select kod from M_SLOWNIK where typ = 6 and opis = 'WŁASNOŚĆ'), 1, 1, 0, 0, null, null, null, null, 0, 0);
insert into M_RATY (kod_osoba, kodd, kodp, kwota_brutto, rata_za_rok, rok_oplaty)
select p.osoba, 90001, p.kod, 100, r.rok, r.rok_oplaty
  from M_PODMIOT p, (values (91001, 2027, 2027), (91001, 2028, 2027), (91001, 2029, 2027),
                            (91002, 2030, 2030), (91002, 2031, 2030), (91002, 2032, 2030)) r(kodp, rok, rok_oplaty)
 where p.kod = r.kodp;
)SQL";

class EdytorDzialekTest : public testsupport::AppDatabaseSuite<EdytorDzialekTest> {
public:
    static QString databaseName() { return kDb; }
    static bool demoData() { return true; }
    static bool usesDMsp() { return true; }
    static void prepareDatabase()
    {
        // A usufruct kind of its own, after permanent management in the
        // holders' order, so that the management fee is written before the
        // question comes.
        sql("insert into M_SLOWNIK (typ, opis) values (6, 'Użytkowanie wieczyste gminne');"
            "insert into M_JE (kod, teryt, nazwa) overriding system value values (9100, '146501', 'Testowo');"
            "insert into M_OBREBY (kod, kje, wyr, numer, nazwa, nd_ark) overriding system value values "
            "(9101, 9100, 'M', '0007', 'Śródmieście', 1), (9102, 9100, 'G', '0008', 'Polna', 0);");
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        KodZmiany = 0;
        FiltrDzialekZamkniety = false;
        ZarejestrujModulOsob();
        ZarejestrujModulOplat();
        QFile ini(QStringLiteral("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n").arg(kRok).toUtf8());
        ini.close();
        sqltest::exec(*dm->ADO, QString::fromUtf8(kFixture));
    }
    void TearDown() override
    {
        for (const QPointer<TfmED_dzialka> &f : edytory_)
            delete f.data();
        menu_.reset();
        Uprawnienia = 0;
        KodZmiany = 0;
        AppDatabaseSuite::TearDown();
    }

    QVariant wartosc(const QString &sql) { return sqltest::valueOf(*dm->ADO, sql); }
    std::string oplata(int kodp)
    {
        return wartosc(QStringLiteral("select oplata::numeric(14,2)::text || '/' || raty from M_PODMIOT where kod = %1")
                           .arg(kodp))
            .toString()
            .toStdString();
    }
    // The instalment sets of a holder row: "fee year:count" in year order.
    std::string raty(int kodp)
    {
        return wartosc(QStringLiteral("select coalesce(string_agg(r, ' ' order by r), '') from "
                                      "(select rok_oplaty || ':' || count(*) r from M_RATY where kodp = %1 "
                                      "group by rok_oplaty) x")
                           .arg(kodp))
            .toString()
            .toStdString();
    }
    std::string tekst(const QString &sql) { return wartosc(sql).toString().toStdString(); }

    // A shown editor over the parcels of the condition, the filter answered
    // by the condition.
    TfmED_dzialka *otworz(const QString &warunek, bool tylkoOdczyt = false)
    {
        auto *f = new TfmED_dzialka;
        edytory_ << f;
        f->TylkoOdczyt = tylkoOdczyt;
        f->PokazFiltr = [this, warunek](TfmFILTR_dzialka &filtr) {
            ++filtrPokazany;
            filtr.Warunek = anulujFiltr ? QString() : warunek;
            filtr.Sortowanie = QStringLiteral("d.ko, d.n1, d.kod");
            FiltrDzialekZamkniety = true;
            return anulujFiltr ? int(ui::mrCancel) : int(ui::mrOk);
        };
        f->show();
        QApplication::processEvents();
        return f;
    }

    // Saves a new value of parcel 90001 in the editor.
    void zapiszWartosc(TfmED_dzialka *f, const QString &nowa)
    {
        ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
        f->DBN->btnClick(ui::DBNavigator::Edit);
        f->QD->field(QStringLiteral("wartosc")).setText(nowa);
        f->DBN->btnClick(ui::DBNavigator::Post);
    }

    // A register change started in its form on the first kind and document,
    // and the parcel editor opened from its "Obiekty → Działka" over the
    // precinct 9101, as a window of the form's own.
    TfmED_dzialka *edytorWZmianie(TfmED_ZMIANA *&zmiana)
    {
        ZarejestrujModulDzialek();
        zmiana = new TfmED_ZMIANA;
        zmiana->setAttribute(Qt::WA_DeleteOnClose);
        zmiana->show();
        zmiana->QZ->field(QStringLiteral("rodzaj")).setValue(wartosc("select min(kod) from M_SLOWNIK where typ = 20"));
        zmiana->QZ->field(QStringLiteral("kdok")).setValue(wartosc("select min(kod) from M_DOKUMENT"));
        zmiana->mmSTARTClick();
        const int kz = zmiana->KodZmianyFormularza();
        EXPECT_GE(kz, 2);
        EXPECT_EQ(KodZmiany, kz);
        EXPECT_TRUE(zmiana->DZIAKI1->isEnabled());

        // The filter the editor shows first, answered when it comes.
        QTimer filtrCzeka;
        QObject::connect(&filtrCzeka, &QTimer::timeout, [] {
            auto *filtr = qobject_cast<TfmFILTR_dzialka *>(QApplication::activeModalWidget());
            if (!filtr || !filtr->isVisible())
                return;
            filtr->Warunek = QStringLiteral("d.ko = 9101");
            filtr->Sortowanie = QStringLiteral("d.ko, d.n1, d.kod");
            static_cast<QDialog *>(filtr)->done(ui::mrOk);
        });
        filtrCzeka.start(5);
        zmiana->DZIAKI1->trigger();
        auto *f = zmiana->findChild<TfmED_dzialka *>();
        if (!f)
            return nullptr;
        for (int i = 0; i < 400 && !f->QD->isActive(); ++i)
            QTest::qWait(5);
        filtrCzeka.stop();
        EXPECT_TRUE(f->QD->isActive());
        EXPECT_TRUE(f->isWindow());
        EXPECT_TRUE(f->isVisible());
        return f;
    }

    // The parcel editor as the clerk opens it: "Obiekty → Działki" of the
    // main menu, its filter answered by the condition.
    TfmED_dzialka *edytorZMenu(const QString &warunek)
    {
        ZarejestrujModulDzialek();
        Uprawnienia = 0xFF;
        if (!menu_)
            menu_ = std::make_unique<TfmMenuG>();
        menu_->FormActivate();
        QAction *akcja = menu_->Akcja(QStringLiteral("Action24"));
        EXPECT_NE(akcja, nullptr);
        if (!akcja)
            return nullptr;
        QTimer filtrCzeka;
        QObject::connect(&filtrCzeka, &QTimer::timeout, [warunek] {
            auto *filtr = qobject_cast<TfmFILTR_dzialka *>(QApplication::activeModalWidget());
            if (!filtr || !filtr->isVisible())
                return;
            filtr->Warunek = warunek;
            filtr->Sortowanie = QStringLiteral("d.ko, d.n1, d.kod");
            static_cast<QDialog *>(filtr)->done(ui::mrOk);
        });
        filtrCzeka.start(5);
        akcja->trigger();
        TfmED_dzialka *f = nullptr;
        for (int i = 0; i < 400 && !f; ++i) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<TfmED_dzialka *>(w); e && e->isVisible() && !edytory_.contains(e))
                    f = e;
            if (!f)
                QTest::qWait(5);
        }
        for (int i = 0; f && i < 400 && !f->QD->isActive(); ++i)
            QTest::qWait(5);
        EXPECT_NE(f, nullptr);
        if (f)
            edytory_ << f;
        return f;
    }

    // A save of the parcel's value and general discount as typed in the
    // editor's fields ("" clears a field; null leaves it).
    void zapiszWEdytorze(TfmED_dzialka *f, int kod, const char *wartosc, const char *znizka)
    {
        ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {kod}));
        f->DBN->btnClick(ui::DBNavigator::Edit);
        if (wartosc)
            f->QD->field(QStringLiteral("wartosc")).setText(QString::fromUtf8(wartosc));
        if (znizka)
            f->DBEdit10->setText(QString::fromUtf8(znizka)); // "Bonifikata gen."
        f->DBN->btnClick(ui::DBNavigator::Post);
    }

    // The first address of the parcel shown, its list opened by a
    // double-click on the empty grid.
    void dodajPierwszyAdres(TfmED_dzialka *f)
    {
        QTest::mouseDClick(f->DBGrid3->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(f->Adresy->isVisible());
        f->Adresy->QA->insert();
        f->Adresy->QA->field(QStringLiteral("ku")).setValue(wartosc("select min(kod) from M_ULICA"));
        f->Adresy->QA->field(QStringLiteral("nrd")).setValue(QStringLiteral("7"));
        f->Adresy->QA->post();
    }

    int filtrPokazany = 0;
    bool anulujFiltr = false;

private:
    QList<QPointer<TfmED_dzialka>> edytory_;
    std::unique_ptr<TfmMenuG> menu_;
};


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
        {"działka w nieruchomości",
         "insert into M_NIE (kod, oznacz, wartosc) overriding system value values (9301, 'N1', 50000);"
         "update M_DZIALKA set kn = 9301 where kod = 90001",
         nullptr, ui::mrCancel, "437.5000", "1312.5000"},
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

// The fee year through the editor's button, the settings file read back.
TEST_F(EdytorDzialekTest, RokOplatyZPrzycisku)
{
    struct Przypadek {
        const char *nazwa;
        bool przyjety;
        QString wpisany;
        QString zapisany;
        bool blad;
    };
    const Przypadek przypadki[] = {
        {"poprawny", true, QStringLiteral("2031"), QStringLiteral("2031"), false},
        {"niepoprawny", true, QStringLiteral("20x5"), QString::number(kRok), true},
        {"anulowany", false, QStringLiteral("2033"), QString::number(kRok), false},
    };
    Uprawnienia = PRAWO_WYDRUKI;
    for (const Przypadek &p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        QFile ini(QStringLiteral("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Konfiguracja_Velta]\nRok_oplaty=%1\n").arg(kRok).toUtf8());
        ini.close();
        TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
        ASSERT_TRUE(f->btnRokOplaty->isEnabled());
        QString domyslny;
        f->PytajRokOplaty = [&](QString &rok) {
            domyslny = rok;
            rok = p.wpisany;
            return p.przyjety;
        };
        ScriptedResponder boxes;
        f->btnRokOplaty->click();
        EXPECT_EQ(domyslny, QString::number(kRok));
        EXPECT_EQ(boxes.shown().size(), p.blad ? 1u : 0u);
        TSettings ustawienia;
        ustawienia.LoadSettings();
        EXPECT_EQ(ustawienia.RokOplaty(), p.zapisany);
        EXPECT_EQ(f->btnRokOplaty->text(), QStringLiteral("Rok opłat:\r\n") + p.zapisany);
        delete f;
    }
}

namespace {
int32_t mapaTestowa(const char *, const TDzialkaVL *, int32_t, uintptr_t) { return 0; }
} // namespace

// The buttons by the rights bit of printouts and the map by the settings
// switch with the library bound; browse mode puts no value in.
TEST_F(EdytorDzialekTest, DostepnoscWgPrawIUstawien)
{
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
    for (const Przypadek p : {Przypadek{0xFF, true, false}, Przypadek{0xFF & ~PRAWO_WYDRUKI, false, false},
                              Przypadek{PRAWO_WYDRUKI, false, true}}) {
        SCOPED_TRACE(p.prawa);
        QFile ini(QStringLiteral("KXVVelta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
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
        EXPECT_TRUE(CurrentSettings.isNull());
        delete f;
    }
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

// The editor's boxes come over the editor, even while another window of the
// program is the active one.
TEST_F(EdytorDzialekTest, KomunikatyNadEdytorem)
{
    Uprawnienia = 0xFF;
    UstawGeneratorDokumentow([](const QString &, int, QWidget *) { return 0; });
    const auto przywroc = qScopeGuard([] { UstawGeneratorDokumentow({}); });
    sqltest::exec(*dm->ADO, "update M_DZIALKA set kn = 5 where kod = 90002");
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    const int pierwszy = f->QD->recNo() - 1;
    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90002}));
    const int drugi = f->QD->recNo() - 1;
    f->PytajRokOplaty = [](QString &rok) {
        rok = QStringLiteral("20x5");
        return true;
    };
    QWidget inne;
    inne.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &inne);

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
    f->btnGeneratorDok->click();
    ASSERT_EQ(warunki.size(), 1);
    EXPECT_EQ(warunki.last(), f->Warunek);

    // One row marked, the cursor on another.
    testsupport::clickGridRow(f->DBGrid7, wiersz, Qt::ControlModifier);
    testsupport::clickGridRow(f->DBGrid7, inny);
    ASSERT_EQ(f->DBGrid7->markedRows(), std::vector<int>{wiersz});
    ASSERT_EQ(f->QD->value(QStringLiteral("kod")).toInt(), 90001);
    f->btnGeneratorDok->click();
    ASSERT_EQ(warunki.size(), 2);
    EXPECT_EQ(warunki.last(), QStringLiteral(" d.kz is null and d.rio = 0 and d.kod = 90002"));

    // A second row marked with Ctrl+click.
    testsupport::clickGridRow(f->DBGrid7, inny, Qt::ControlModifier);
    ASSERT_EQ(f->DBGrid7->markedRows().size(), 2u);
    ScriptedResponder boxes;
    f->btnGeneratorDok->click();
    EXPECT_EQ(warunki.size(), 2);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Generator dokumentów"));
    EXPECT_EQ(wlasciciele, (QList<QWidget *>{f, f}));

    // The real window comes over the editor, not behind it; a click on a
    // title took the marks away.
    ZarejestrujModulOplat();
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

} // namespace

namespace {

// History's work rows: the key of the open window fills once, and its rows
// go when the window closes.
TEST_F(EdytorDzialekTest, HistoriaNieZostawiaWierszyWyboru)
{
    const auto wiersze = [&](const QString &gdzie) {
        return wartosc(QStringLiteral("select count(*) from T_WYBOR where ") + gdzie).toInt();
    };
    const int przed = wiersze(QStringLiteral("co = 5"));
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    f->btHistoria->click();
    ASSERT_NE(fmHistDzialki, nullptr);
    const int kop = fmHistDzialki->Kop;
    const int zbior = wiersze(QStringLiteral("kop = %1").arg(kop));
    EXPECT_EQ(zbior, f->QD->recordCount());
    // A second click only brings the window to the front.
    f->btHistoria->click();
    EXPECT_EQ(wiersze(QStringLiteral("co = 5")), przed + zbior);
    fmHistDzialki->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fmHistDzialki, nullptr);
    EXPECT_EQ(wiersze(QStringLiteral("kop = %1").arg(kop)), 0);
    EXPECT_EQ(wiersze(QStringLiteral("co = 5")), przed);
}

} // namespace

namespace {

// What the map was handed, by the recording stand-in of VL_raport.
QStringList mapaDostala;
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
        return QStringLiteral("G5DZE ") + f->cID();
    };
    const QString id1 = id(90001), id2 = id(90002);
    const auto wiersz = [&](int kod) {
        EXPECT_TRUE(f->QD->locate(QStringLiteral("kod"), {kod}));
        return f->QD->recNo() - 1;
    };
    const int w2 = wiersz(90002), w1 = wiersz(90001);
    testsupport::markGridRows(f->DBGrid7, {w2, w1});
    f->ActionVarsa->trigger();
    EXPECT_EQ(mapaDostala, (QStringList{QStringLiteral("KXDBVIEW"), id2, id1}));

    testsupport::clickGridTitle(f->DBGrid7, 0);
    mapaDostala.clear();
    {
        ScriptedResponder nie({ui::mrNo});
        f->ActionVarsa->trigger();
        ASSERT_EQ(nie.shown().size(), 1u);
        EXPECT_EQ(nie.shown()[0].text, QStringLiteral("Wyświetlić wszystkie działki z listy ?"));
        EXPECT_EQ(nie.shown()[0].caption, QStringLiteral("POTWIERDŹ"));
    }
    EXPECT_TRUE(mapaDostala.isEmpty());
    {
        ScriptedResponder tak({ui::mrYes});
        f->ActionVarsa->trigger();
    }
    ASSERT_EQ(mapaDostala.size(), f->QD->recordCount() + 1);
    EXPECT_EQ(mapaDostala.mid(1, 2), (QStringList{id1, id2}));

    // Over 1000 parcels: the first 1000, after the message.
    sqltest::exec(*dm->ADO, "insert into M_DZIALKA (ko, n1, numer, pow, rio) "
                            "select 9102, n, n::text, 0.01, 0 from generate_series(1000, 2000) n");
    f->QD->requery();
    ASSERT_GT(f->QD->recordCount(), 1000);
    {
        ScriptedResponder tak({ui::mrYes, ui::mrOk});
        f->ActionVarsa->trigger();
        ASSERT_EQ(tak.shown().size(), 2u);
        EXPECT_EQ(tak.shown()[1].text, QStringLiteral("Na mapie zostanie pokazanych pierwszych 1000 działek."));
    }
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
        plik.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > argumenty\ncat > wejscie\n");
        plik.close();
        plik.setPermissions(plik.permissions() | QFileDevice::ExeOwner);
    }
    const QString dawnyKatalog = std::exchange(KatalogRoboczy, katalog.path());
    const QString dawneHaslo = std::exchange(BazaHaslo, QStringLiteral("tajne;Haslo-7"));
    const auto przywroc = qScopeGuard([&] {
        KatalogRoboczy = dawnyKatalog;
        BazaHaslo = dawneHaslo;
        sqltest::exec(*dm->ADO, "update M_DZIALKA set kodSIT = null where kod = 90002;"
                                "delete from gmina.dzialka where kod = 990002");
    });
    sqltest::exec(*dm->ADO, "insert into gmina.dzialka (kod, ko, n1, pow, dokl) "
                            "select 990002, min(kod), 15, 0.2, 4 from gmina.obreby;"
                            "update M_DZIALKA set kodSIT = 990002 where kod = 90002");
    TfmED_dzialka *f = otworz(QStringLiteral("d.ko in (9101, 9102)"));
    f->ProgramPrzegladarki = skrypt;
    ASSERT_TRUE(f->ActionEG->isEnabled());

    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90001}));
    ASSERT_TRUE(f->DBText1->text().isEmpty());
    f->ActionEG->trigger();
    EXPECT_FALSE(QFile::exists(katalog.filePath(QStringLiteral("argumenty"))));

    ASSERT_TRUE(f->QD->locate(QStringLiteral("kod"), {90002}));
    ASSERT_FALSE(f->DBText1->text().isEmpty());
    f->ActionEG->trigger();
    QFile argumenty(katalog.filePath(QStringLiteral("argumenty")));
    QFile wejscie(katalog.filePath(QStringLiteral("wejscie")));
    ASSERT_TRUE(argumenty.open(QIODevice::ReadOnly));
    ASSERT_TRUE(wejscie.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(argumenty.readAll()), QStringLiteral("990002\n"));
    EXPECT_EQ(QString::fromUtf8(wejscie.readAll()),
              QStringList({BazaSerwer.trimmed(), BazaLogin.trimmed(), BazaHaslo, NazwaBazy.trimmed()}).join(u';')
                  + u'\n');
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
        }
    }
    for (const char *zapis : {"update M_DZIALKA set znizka_generalna = 150 where kod = 41",
                              "update M_DZIALKA set znizka_generalna = -1 where kod = 41",
                              "update M_PODMIOT set oplata = -500 where kod = 328"}) {
        SCOPED_TRACE(zapis);
        EXPECT_THROW(sqltest::exec(*dm->ADO, QString::fromUtf8(zapis)), DbError);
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

} // namespace
