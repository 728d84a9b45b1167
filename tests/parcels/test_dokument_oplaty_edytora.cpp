// The fee letter of a parcel as the clerk comes to it: the value and the
// general discount saved in the parcel editor opened from the menu, the
// document generator opened from the editor, "Generuj dokumenty"; and a run
// stopped at the instalment question.
#include "tests/parcels/EdytorDzialekTest.h"

#include "app/SygnaturaDok.h"
#include "fees/documents/RtfReport.h"
#include "platform/db/Decimal.h"
#include "platform/ui/DbCheckBox.h"
#include "tests/support/TestFiles.h"

#include <QDir>

namespace {

QString EdytorDzialekTest::databaseName() { return QStringLiteral("t_parcels_dokument_oplaty"); }

const QString kSzablony = QStringLiteral(ROLVANA_SOURCE_DIR "/fees/documents/szablony");

// The generator opened by the editor's button over its current parcels, the
// files chosen and "Generuj dokumenty" clicked, as the clerk does.
void GenerujZEdytora(TfmED_dzialka *f, const QString &katalog)
{
    bool otwarty = false;
    whenModal<TfmGener_dokument_oplaty>([&](TfmGener_dokument_oplaty *g) {
        otwarty = true;
        g->EDplik->setText(kSzablony + QStringLiteral("/1nowy.rtf"));
        g->edtPlikUzasadnienia->setText(kSzablony + QStringLiteral("/uzasadnienie.rtf"));
        g->Edit1->setText(katalog);
        g->btnGenerujDok->click();
        g->close();
    });
    f->btnGeneratorDok->click();
    EXPECT_TRUE(otwarty);
}

void UstawNumeracje(const char *rok)
{
    TSettings s;
    s.LoadSettings();
    s.setRokOplaty(QString::fromLatin1(rok));
    s.setFormulaDocNo(QStringLiteral("GN.#N.#R"));
    s.SaveSettings();
    TSygnaturaDok().SetCurrentNumber(QStringLiteral("90"));
}

// Demo parcel 41 saved with the value 100 000 and "Bonifikata gen." 50 in one
// save: the letter prints the fee the holder list shows, with the discount
// that made it, also in the person's total.
TEST_F(EdytorDzialekTest, ListDrukujeOplateZBonifikataGeneralna)
{
    TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so"));
    UstawNumeracje("2030");
    ScriptedResponder boxes;
    OdpowiedzRat odpowiedz(ui::mrCancel);
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = 41"));
    ASSERT_NE(f, nullptr);
    zapiszWEdytorze(f, 41, "100000", "50");
    ASSERT_TRUE(f->Podmioty->QP->locate(QStringLiteral("kod"), {328}));
    EXPECT_EQ(platform::db::Decimal::fromString(f->Podmioty->QP->value("cOplataBrutto").toString())
                  .value_or(platform::db::Decimal())
                  .toString(2),
              QStringLiteral("615.00"));
    // What the person pays in all, as the register's fee rule has it.
    const QString suma = wartosc(QStringLiteral(
        "select sum(b.brutto)::numeric(14,2)::text"
        " from V_OPLATA_ROCZNA b join M_PODMIOT p on p.kod = b.kod"
        " where b.osoba = (select osoba from M_PODMIOT where kod = 328) and b.kz is null and b.oplaty = 1"
        " and p.cykl = 1 and coalesce(p.okres, 0) = 0 and b.rodzaj_obiekt = 1"
        " and b.kch in (select kod from M_SLOWNIK where typ = 6 and upper(opis) like '%WIECZYST%')"))
                             .toString()
                             .replace(QLatin1Char('.'), QLatin1Char(','));

    QTemporaryDir cel;
    GenerujZEdytora(f, cel.path());
    const QStringList pliki = QDir(cel.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(pliki.size(), 1) << pliki.join(u' ').toStdString();
    const QString list = testsupport::rtfText(QDir(cel.path()).filePath(pliki[0]));
    for (const QString &zdanie :
         {QStringLiteral("bonifikata: 50,00 %"), QStringLiteral("netto: 500,00 z?;"),
          QStringLiteral("VAT 23 %: 115,00 z?"), QStringLiteral("brutto: 615,00 z?.")})
        EXPECT_TRUE(list.contains(zdanie)) << zdanie.toStdString() << "\n" << list.toStdString();
    const auto wszystkie = QRegularExpression(QStringLiteral("Suma wszystkich op\\?at osoby: (.*?) z\\?")).match(list);
    ASSERT_TRUE(wszystkie.hasMatch()) << list.toStdString();
    EXPECT_EQ(wszystkie.captured(1).remove(QRegularExpression(QStringLiteral("[^0-9,]"))), suma);
    for (const auto &b : boxes.shown())
        ADD_FAILURE() << b.text.toStdString();
}

// The holder list of the editor's parcel opened by a double-click on its
// first holder, the row `kodp` changed by `zmien` in edit mode and saved.
void ZapiszPodmiot(TfmED_dzialka *f, int kodp, const std::function<void(TfmED_podmiot *)> &zmien)
{
    bool zapisano = false;
    whenModal<TfmED_podmiot>([&](TfmED_podmiot *lista) {
        if (lista->QP->locate(QStringLiteral("kod"), {kodp})) {
            lista->DBNavigator1->btnClick(ui::DBNavigator::Edit);
            zmien(lista);
            lista->DBNavigator1->btnClick(ui::DBNavigator::Post);
            zapisano = !lista->QP->isEditing();
        }
        lista->reject();
    });
    const QPoint pierwszy = f->DBGrid6->visualRect(f->DBGrid6->model()->index(0, 3)).center();
    QTest::mouseClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
    QTest::mouseDClick(f->DBGrid6->viewport(), Qt::LeftButton, {}, pierwszy);
    EXPECT_TRUE(zapisano) << "holder " << kodp << " saved";
}

// The one letter written for the editor's parcel, as text.
QString JedenList(TfmED_dzialka *f)
{
    QTemporaryDir cel;
    GenerujZEdytora(f, cel.path());
    const QStringList pliki = QDir(cel.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(pliki.size(), 1) << pliki.join(u' ').toStdString();
    return pliki.isEmpty() ? QString() : testsupport::rtfText(QDir(cel.path()).filePath(pliki[0]));
}

// Demo parcel 8 of Łęgi (kod 34) valued 400 000 with "Bonifikata gen." 30,
// then 0 typed as its holder's own value: the register takes the parcel's
// value (8 400,00 net), and so does the letter, the discount taken once; the
// same holder on a fixed fee of 120,50 gets no rate on its letter.
TEST_F(EdytorDzialekTest, ListPodmiotuZWlasnaWartosciaZeroDrukujeOplateRejestru)
{
    TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so"));
    UstawNumeracje("2030");
    ScriptedResponder boxes;
    OdpowiedzRat odpowiedz(ui::mrCancel);
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = 34"));
    ASSERT_NE(f, nullptr);
    zapiszWEdytorze(f, 34, "400000", "30");
    ZapiszPodmiot(f, 321, [](TfmED_podmiot *lista) { lista->edWartosc->setText(QStringLiteral("0")); });
    ASSERT_EQ(tekst("select wartosc::numeric(14,2)::text || '/' || oplata::numeric(14,2)::text"
                    " from M_PODMIOT where kod = 321"),
              "0.00/8400.00");

    const QString list = JedenList(f);
    for (const QString &zdanie :
         {QStringLiteral("Warto?? nieruchomo?ci: 400?000,00 z?;"), QStringLiteral("bonifikata: 30,00 %"),
          QStringLiteral("netto: 8?400,00 z?;"), QStringLiteral("VAT 23 %: 1?932,00 z?;"),
          QStringLiteral("brutto: 10?332,00 z?."), QStringLiteral("Suma wszystkich op?at osoby: 241?908,95 z?")})
        EXPECT_TRUE(list.contains(zdanie)) << zdanie.toStdString() << "\n" << list.toStdString();

    // A fixed fee: the discount still taken once, and no rate whatever the value.
    ZapiszPodmiot(f, 321, [](TfmED_podmiot *lista) {
        if (lista->cbWyliczana->isChecked())
            lista->cbWyliczana->click();
        lista->edOplata->setText(QStringLiteral("120,50"));
    });
    ASSERT_EQ(tekst("select wyliczana || '/' || oplata::numeric(14,2)::text from M_PODMIOT where kod = 321"),
              "0/120.50");
    const QString staly = JedenList(f);
    for (const QString &zdanie : {QStringLiteral("Stawka procentowa: ?; bonifikata: 30,00 %"),
                                  QStringLiteral("netto: 84,35 z?;"), QStringLiteral("brutto: 103,75 z?.")})
        EXPECT_TRUE(staly.contains(zdanie)) << zdanie.toStdString() << "\n" << staly.toStdString();
    for (const auto &b : boxes.shown())
        ADD_FAILURE() << b.text.toStdString();
}

// A holder whose instalments are of an earlier fee year: "Nie" at the
// question stops the run before the person's number is drawn, no document
// is written, the counter stays and the clerk is told who got none.
TEST_F(EdytorDzialekTest, NieNaPytanieORatyNieZabieraNumeru)
{
    TRtfReport::SetLibraryName(QStringLiteral("libKxRtf.so"));
    UstawNumeracje(QByteArray::number(kRok).constData());
    TfmED_dzialka *f = edytorZMenu(QStringLiteral("d.kod = 41"));
    ASSERT_NE(f, nullptr);
    {
        // The usufruct fee of parcel 41 more than doubles; the clerk spreads
        // it over the fee year's instalments.
        OdpowiedzRat odpowiedz(ui::mrYes);
        zapiszWEdytorze(f, 41, "300000", nullptr);
        ASSERT_EQ(odpowiedz.pokazane, 1);
    }
    ASSERT_EQ(tekst("select raty from M_PODMIOT where kod = 328"), "1");
    UstawNumeracje(QByteArray::number(kRok + 1).constData()); // the next fee year: no instalments yet

    ScriptedResponder boxes({ui::mrNo});
    QTemporaryDir cel;
    GenerujZEdytora(f, cel.path());
    EXPECT_EQ(QDir(cel.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(TSygnaturaDok().GetCurrentNumber(QStringLiteral("Current_Doc_No")), QStringLiteral("90"));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Raty"));
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Brak danych o ratach dla osoby:\r\n")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("\r\nw pliku\r\n")));
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("Generator dokumentów"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Bez dokumentu pozostały osoby:"));
    EXPECT_TRUE(boxes.shown()[1].details.contains(QStringLiteral("generowanie przerwano")))
        << boxes.shown()[1].details.toStdString();
}

} // namespace
