// The lease dialog's register changes on the demo register, offscreen: a row
// another clerk changed, a change by document, the dialog's change its
// clerk's alone, abandoning it, a change refused while another is open or
// without the right, and a deleted lease's history and documents.
#include "fees/leases/DokumentyDzierzawy.h"
#include "platform/db/DbError.h"
#include "tests/fees/DzierzawaTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString DzierzawaTest::databaseName() { return QStringLiteral("rv_fees_dzierzawa_zmiany"); }

// A VAT rate change and another clerk's update race on one lease row: the dialog's save must be
// refused, the other clerk's remark kept, and a second try after the refusal must go through.
TEST_F(DzierzawaTest, aRowAnotherClerkChangedIsNotOverwritten)
{
    const auto [a, b] = dwaWierszeOsoby();
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        // The lease key is read from the dialog's own query so that the SQL below can reach and
        // check the very row the dialog holds.
        const int kod = d->qrDzierzawy->value("kod").toInt();
        // A VAT change puts the row into edit.
        const int brak = d->lookupcbStawkaVAT->findText(QStringLiteral("(brak)"));
        // In Qt, setCurrentIndex alone does not emit activated, so the signal is emitted by hand
        // to act like the clerk's pick that puts the row into edit.
        d->lookupcbStawkaVAT->setCurrentIndex(brak);
        emit d->lookupcbStawkaVAT->activated(brak);
        ASSERT_EQ(d->stan(), Stan::Edycja);
        // This write goes straight through c() while the dialog's edit is pending, so the row in
        // the database no longer matches the one the dialog read.
        exec(c(), QStringLiteral("update M_DZIERZAWA set uwagi = 'inny urzędnik' where kod = %1").arg(kod));
        d->btnZapiszClick();
        // Exactly one message is expected: the row-changed notice, and no second error on top of
        // it.
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, platform::db::rowChangedMessage());
        // The VAT key is still set, so nothing of the refused save reached the row.
        EXPECT_FALSE(valueOf(c(), QStringLiteral("select kod_stawki_vat from M_DZIERZAWA where kod = %1").arg(kod)).isNull());
        // Read again, the same change is saved.
        d->lookupcbStawkaVAT->setCurrentIndex(brak);
        emit d->lookupcbStawkaVAT->activated(brak);
        EXPECT_TRUE(d->btnZapiszClick());
        EXPECT_TRUE(valueOf(c(), QStringLiteral("select kod_stawki_vat from M_DZIERZAWA where kod = %1").arg(kod)).isNull());
        EXPECT_EQ(valueOf(c(), QStringLiteral("select uwagi from M_DZIERZAWA where kod = %1").arg(kod)).toString(),
                  QStringLiteral("inny urzędnik"));
        // With no VAT rate picked, the dialog shows the VAT amount as zero in comma-decimal form.
        EXPECT_EQ(d->edtKwotaVAT->text(), QStringLiteral("0,00"));
    });
}

// The clerk enters a new document for the lease in the editor, with a file.
int nowyDokument(TfmED_dokument *e, const QString &sygnatura)
{
    // The editor's document is written through the application's shared connection. It takes the
    // lowest dictionary key of type 15 as its kind, and it must be saved before the upload so that
    // Kod exists to key the file. accept() then closes the modal editor and hands control back to
    // btnZmienClick.
    platform::db::Connection &c = *dmRolvana->ADO;
    e->QDOK->field(QStringLiteral("rodzaj")).setValue(intOf(c, "select min(kod) from M_SLOWNIK where typ = 15"));
    e->QDOK->field(QStringLiteral("sygnatura")).setValue(sygnatura);
    e->Zapisz();
    // The file is stored under the document key: the abandon test later finds it in M_Files by
    // File_Id equal to that key.
    exec(c, QStringLiteral("select FILESUploadFile(%1, 'aneks.pdf', 3, '\\x010203'::bytea)").arg(e->Kod));
    e->accept();
    return e->Kod;
}

// A change by document: the Yes answer confirms, the editor opens with a change pending, the clerk
// types a new fee, and the save writes one history row carrying the old values and closes the
// change with its document.
TEST_F(DzierzawaTest, aChangeByDocumentKeepsTheOldRowAndClosesItsChange)
{
    const auto [a, b] = dwaWierszeOsoby();
    // The person row's oplata_dzierzawna holds the key of its lease row, and every later check on
    // the lease uses that key.
    const int kod = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    // The old fee is read as text here so it can be compared character for character with the
    // history row written by the save.
    const QString staraOplata = valueOf(c(), QStringLiteral("select oplata::text from M_DZIERZAWA where kod = %1").arg(kod)).toString();
    // The history keeps the status too (a save sets it back to 0).
    exec(c(), QStringLiteral("update M_DZIERZAWA set status = 1 where kod = %1").arg(kod));
    auto fm = lista(a);
    // A single Yes answers the confirmation; its caption is checked after the dialog closes.
    ui::ScriptedResponder odpowiedzi({ui::mrYes});
    int dokument = 0;
    int zmiana = 0;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        EXPECT_TRUE(d->btnZmien->isEnabled());
        EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Zmień..."));
        EXPECT_FALSE(d->DBEdit1->isEnabled()) << "a stored row is changed only by document";
        // The handler runs when btnZmienClick opens the document editor modally. It checks that
        // the editor was asked for object kind 100 with the lease key, the same pair the link
        // check at the end expects.
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            EXPECT_EQ(e->RodzajObiektu, 100);
            EXPECT_EQ(e->Obiekt, kod);
            // KodZmiany already holds the open change while the editor is up, so the change is
            // opened before the document exists.
            zmiana = KodZmiany;
            EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Porzuć zmianę")) << "while the document is entered";
            dokument = nowyDokument(e, QStringLiteral("GN.6845.1.2026"));
        });
        d->btnZmienClick();
        ASSERT_GT(zmiana, 0) << "the change is open while the document is entered";
        EXPECT_EQ(KodZmiany, zmiana);
        EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Porzuć zmianę"));
        ASSERT_EQ(d->stan(), Stan::Edycja);
        // The fee field, locked for a stored row, is unlocked only once the change is open.
        EXPECT_TRUE(d->DBEdit1->isEnabled());
        wpiszWyliczana(d, QStringLiteral("50"));
        ASSERT_TRUE(d->btnZapiszClick());
        EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Zmień..."));
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Zmiana czynszu dzierżawnego"));
    // A successful save clears the global change key, which leaves the clerk free to open the next
    // change.
    EXPECT_EQ(KodZmiany, 0);
    EXPECT_EQ(valueOf(c(), QStringLiteral("select oplata::text from M_DZIERZAWA where kod = %1").arg(kod)).toString(),
              QStringLiteral("1338.0000"));
    // Exactly one history row is expected. It is an update row that carries the fee from before
    // the save, the change key, and the status of 1 set before the dialog opened, not the 0 the
    // save writes.
    EXPECT_EQ(valueOf(c(), QStringLiteral("select string_agg(rodzaj_operacji || ':' || oplata::text || ':' || kz"
                                          " || ':' || status, ',')"
                                          " from A_DZIERZAWA where kod_dzierzawy = %1").arg(kod)).toString(),
              QStringLiteral("U:%1:%2:1").arg(staraOplata).arg(zmiana));
    // The closed change is expected at stan 2, pointing at the new document, with its end time
    // set.
    EXPECT_EQ(valueOf(c(), QStringLiteral("select stan || ':' || kdok || ':' || (data_end is not null) from M_ZMIANA"
                                          " where kod = %1").arg(zmiana)).toString(),
              QStringLiteral("2:%1:true").arg(dokument));
    // The document is linked to the lease once, under the same object kind the editor was opened
    // with.
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1 and obiekt_rodzaj = 100"
                                        " and obiekt = %2").arg(dokument).arg(kod)), 1);
}

// A clerk of his own login: the dialog opens, ends and abandons its own
// change; another clerk, his transaction open across the dialog's save, can
// neither end, abandon nor delete it from psql.
TEST_F(DzierzawaTest, theDialogsChangeIsItsClerksAlone)
{
    // Person a's lease key, used for the history count at the end.
    const auto [a, b] = dwaWierszeOsoby();
    const int kod = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    // The application's connection is reopened as operator dz_urzednik_a, so the dialog's changes
    // are owned by that login.
    c().close();
    c().setParams(testsupport::createOperator(databaseName(), "dz_urzednik_a", "Haslo-DA", {"m_przeglad", "m_zmiana"}));
    c().open();
    // A second connection as dz_urzednik_b acts as the other clerk. It shares the database but not
    // the session.
    platform::db::Connection inny;
    inny.setParams(testsupport::createOperator(databaseName(), "dz_urzednik_b", "Haslo-DB", {"m_przeglad", "m_zmiana"}));
    inny.open();
    // Each attempt runs inside a savepoint, so a refused statement does not abort b's open
    // transaction. The lambda returns the server's error text, or an empty string if the statement
    // went through.
    auto odmowa = [&](const QString &sql) {
        inny.setSavepoint(QStringLiteral("proba"));
        QString tekst;
        try {
            exec(inny, sql);
        } catch (const platform::db::DbError &e) {
            tekst = e.message();
        }
        inny.rollbackToSavepoint(QStringLiteral("proba"));
        return tekst;
    };
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    int zmiany[2] = {0, 0};
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        // The first change is saved, the second abandoned.
        for (int i = 0; i < 2; ++i) {
            int &zmiana = zmiany[i];
            // One Yes is pushed per iteration to answer that iteration's confirmation.
            odpowiedzi.push(ui::mrYes);
            whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
                zmiana = KodZmiany;
                nowyDokument(e, QStringLiteral("GN.6845.%1.2026").arg(7 + i));
            });
            d->btnZmienClick();
            ASSERT_GT(zmiana, 0);
            ASSERT_EQ(d->stan(), Stan::Edycja);
            // The expected refusal names the change and its owner; the end of the sentence depends
            // on the statement tried.
            const QString cudza = QStringLiteral("Zmiana %1 należy do operatora dz_urzednik_a: ").arg(zmiana);
            const QString zapis = cudza + QStringLiteral("zmienić, zakończyć, porzucić lub usunąć ją może tylko on.");
            // b's transaction stays open across the dialog's save or abandon, so a's end of the
            // change must go through while b holds a transaction.
            inny.beginTrans();
            EXPECT_EQ(odmowa(QStringLiteral("update M_Zmiana set stan = 2 where kod = %1").arg(zmiana)), zapis);
            // The first pass ends the change by saving a new fee; the second abandons it with the
            // button, which now reads "Porzuć zmianę".
            if (i == 0) {
                wpiszWyliczana(d, QStringLiteral("60"));
                ASSERT_TRUE(d->btnZapiszClick());
            } else {
                d->btnZmienClick();
            }
            EXPECT_EQ(KodZmiany, 0);
            // Once the change is ended or abandoned, b still cannot delete it or abandon it
            // through M_porzuc_zmiane, whose refusal has its own wording.
            EXPECT_EQ(odmowa(QStringLiteral("delete from M_Zmiana where kod = %1").arg(zmiana)), zapis);
            EXPECT_EQ(odmowa(QStringLiteral("select M_porzuc_zmiane(%1)").arg(zmiana)),
                      cudza + QStringLiteral("porzucić ją może tylko on."));
            inny.commitTrans();
        }
    });
    // The saved change is expected at stan 2 and the abandoned one at 11, ordered by key.
    EXPECT_EQ(valueOf(c(), QStringLiteral("select string_agg(stan::text, ',' order by kod) from M_ZMIANA"
                                          " where kod in (%1, %2)").arg(zmiany[0]).arg(zmiany[1])).toString(),
              QStringLiteral("2,11"));
    // Only the saved change left a history row on the lease.
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from A_DZIERZAWA where kod_dzierzawy = %1 and kz = %2")
                             .arg(kod).arg(zmiany[0])),
              1);
}

// Four ways of abandoning a change: the button after an edit, Anuluj after picking an existing
// document, closing the editor with no document, and closing the dialog. Each must leave the
// lease, its history and the documents as they were before.
TEST_F(DzierzawaTest, abandoningAChangeKeepsWhatExistedBeforeIt)
{
    const auto [a, b] = dwaWierszeOsoby();
    const int kod = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    // The person's other lease gets an old document, so the test can show that picking it and then
    // abandoning does not strip its own link or file.
    const int drugaDzierzawa = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(b));
    // A document of the person's other lease, with its link and file.
    exec(c(), "insert into M_DOKUMENT (rodzaj, sygnatura) select min(kod), 'GN.STARY.1' from M_SLOWNIK where typ = 15");
    // The old document's key is taken as the newest one, since it was inserted just above.
    const int stary = intOf(c(), "select max(kod) from M_DOKUMENT");
    exec(c(), QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, 100);"
                             "select FILESUploadFile(%1, 'umowa.pdf', 1, '\\x01'::bytea)").arg(stary).arg(drugaDzierzawa));
    // Snapshot of person a's row, compared at the end to prove nothing changed.
    const QString przed = stanWiersza(a);
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    std::vector<int> zmiany;
    int nowy = 0;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        // 1. A new document, abandoned with "Porzuć zmianę" after an edit.
        odpowiedzi.push(ui::mrYes);
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            zmiany.push_back(KodZmiany);
            nowy = nowyDokument(e, QStringLiteral("GN.6845.2.2026"));
        });
        d->btnZmienClick();
        ASSERT_EQ(d->stan(), Stan::Edycja);
        d->DBEdit1->setText(QStringLiteral("7"));
        // The second click on the same button abandons the change and drops the typed "7".
        d->btnZmienClick();
        EXPECT_EQ(KodZmiany, 0);
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
        EXPECT_EQ(d->btnZmien->text(), QStringLiteral("Zmień..."));
        // 2. The existing document picked through the filter, abandoned by "Anuluj".
        odpowiedzi.push(ui::mrYes);
        // The filter hook returns the old document's key, so the editor's filter button links that
        // document and does not create one. The hook is reset right after, so later steps create
        // new documents.
        wyborDokumentow().filtruj = [&](QWidget *) { return stary; };
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            zmiany.push_back(KodZmiany);
            e->btFiltrClick();
        });
        d->btnZmienClick();
        wyborDokumentow().filtruj = nullptr;
        ASSERT_EQ(d->stan(), Stan::Edycja);
        // During the change the old document is linked twice, to its own lease and to this one.
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DOKUMENT_OBIEKT where kdok = %1").arg(stary)), 2);
        d->btnAnulujClick();
        EXPECT_EQ(KodZmiany, 0);
        // 3. No document: the change is abandoned with a message.
        odpowiedzi.clear();
        odpowiedzi.push(ui::mrYes);
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            zmiany.push_back(KodZmiany);
            // The editor keeps a pending new document open: the clerk
            // cancels it first.
            e->QDOK->cancel();
            e->reject();
        });
        d->btnZmienClick();
        EXPECT_EQ(d->stan(), Stan::Przegladanie);
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        EXPECT_EQ(odpowiedzi.shown()[1].text,
                  QStringLiteral("Nie wprowadzono dokumentu: zmiana czynszu dzierżawnego została porzucona."));
        // 4. Closing during a change asks; Yes abandons it.
        odpowiedzi.clear();
        // Two Yes answers: one for the confirmation, one for the close-during-change question
        // raised by btnOKClick.
        odpowiedzi.push(ui::mrYes);
        odpowiedzi.push(ui::mrYes);
        whenModal<TfmED_dokument>([&](TfmED_dokument *e) {
            zmiany.push_back(KodZmiany);
            nowyDokument(e, QStringLiteral("GN.6845.3.2026"));
        });
        d->btnZmienClick();
        d->btnOKClick();
        EXPECT_FALSE(d->isVisible());
        ASSERT_EQ(odpowiedzi.shown().size(), 2u);
        EXPECT_EQ(odpowiedzi.shown()[1].text, QStringLiteral("Zmiana jest w toku!\r\nPorzucić zmianę?"));
        // The close question defaults to No, so a plain Enter keeps the change.
        EXPECT_EQ(odpowiedzi.shown()[1].defaultResult, ui::mrNo);
    });
    EXPECT_EQ(KodZmiany, 0);
    ASSERT_EQ(zmiany.size(), 4u);
    // Every one of the four changes must end at stan 11.
    for (int z : zmiany)
        EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_ZMIANA where kod = %1 and stan <> 11").arg(z)), 0);
    EXPECT_EQ(stanWiersza(a), przed) << "the lease is as it was";
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from A_DZIERZAWA where kod_dzierzawy = %1").arg(kod)), 0);
    // The document created in step 1 is gone together with its file, and so is the one from step
    // 4, by signature.
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_DOKUMENT where kod = %1").arg(nowy)), 0);
    EXPECT_EQ(intOf(c(), QStringLiteral("select count(*) from M_Files where File_Id = %1").arg(nowy)), 0);
    EXPECT_EQ(intOf(c(), "select count(*) from M_DOKUMENT where sygnatura in ('GN.6845.2.2026', 'GN.6845.3.2026')"), 0);
    // The old document keeps only its link to the other lease and its original file.
    EXPECT_EQ(valueOf(c(), QStringLiteral("select string_agg(o.obiekt::text, ',') || ':' || max(f.File_Name)"
                                          " from M_DOKUMENT_OBIEKT o join M_Files f on f.File_Id = o.kdok"
                                          " where o.kdok = %1").arg(stary)).toString(),
              QStringLiteral("%1:umowa.pdf").arg(drugaDzierzawa))
        << "the picked document keeps its link and file";
}

// First a foreign change left in KodZmiany blocks a new one; then a missing right blocks it even
// when the handler is called directly.
TEST_F(DzierzawaTest, aChangeIsRefusedWhileAnotherIsOpenAndWithoutTheRight)
{
    const auto [a, b] = dwaWierszeOsoby();
    const QString przed = stanWiersza(a);
    // A bare change row is inserted and set as the global open change, standing in for one opened
    // elsewhere.
    const int obca = intOf(c(), "insert into M_ZMIANA (stan) values (1) returning kod");
    KodZmiany = obca;
    {
        auto fm = lista(a);
        ui::ScriptedResponder odpowiedzi;
        wDialogu(*fm, [&](TfrmDzierzawa *d) { d->btnZmienClick(); EXPECT_EQ(d->stan(), Stan::Przegladanie); });
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        // The refusal message quotes the open change's key.
        EXPECT_TRUE(odpowiedzi.shown()[0].text.contains(QString::number(obca)));
    }
    EXPECT_EQ(KodZmiany, obca) << "the other change is left as it was";
    // The refused attempt neither cleared the global nor touched the other change's stan.
    EXPECT_EQ(intOf(c(), QStringLiteral("select stan from M_ZMIANA where kod = %1").arg(obca)), 1);
    KodZmiany = 0;
    // All rights except PRAWO_ZMIANY are granted: the button is disabled, yet calling its handler
    // must still refuse with a message.
    Uprawnienia = PRAWA_WSZYSTKIE & ~PRAWO_ZMIANY;
    auto fm = lista(a);
    ui::ScriptedResponder odpowiedzi;
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        EXPECT_FALSE(d->btnZmien->isEnabled());
        d->btnZmienClick();
    });
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Nie masz uprawnienia do zminy opłaty!\nOperacja zostanie przerwana"));
    // Neither refusal touched the lease row.
    EXPECT_EQ(stanWiersza(a), przed);
}

// A deleted lease keeps its history row and its documents in view; a
// document's file is saved under a clean name, and only where Temp exists.
TEST_F(DzierzawaTest, theHistoryAndTheDocumentsOfADeletedLeaseStayInView)
{
    // Person a's lease gets a document whose file name carries path parts, a colon and a question
    // mark. The preview must save it in Temp under a name ending "_umowa.pdf".
    const auto [a, b] = dwaWierszeOsoby();
    const int kod = intOf(c(), QStringLiteral("select oplata_dzierzawna from M_PODMIOT where kod = %1").arg(a));
    exec(c(), "insert into M_DOKUMENT (rodzaj, sygnatura) select min(kod), 'GN.DZ.7' from M_SLOWNIK where typ = 15");
    const int dok = intOf(c(), "select max(kod) from M_DOKUMENT");
    exec(c(), QStringLiteral("insert into M_DOKUMENT_OBIEKT (kdok, obiekt, obiekt_rodzaj) values (%1, %2, 100);"
                             "select FILESUploadFile(%1, '../../etc/umo:wa?.pdf', 3, '\\x414243'::bytea)")
                  .arg(dok)
                  .arg(kod));
    auto fm = lista(a);
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    // The work folder is pointed at a temporary directory with no Temp folder yet, and the old
    // value is kept for restoring after the dialog.
    const QString dawny = std::exchange(KatalogRoboczy, katalog.path());
    QString zaproponowana;
    const auto dawnyWybor = TDokumentyDzierzawy::WybierzPlikZapisu;
    // The save-file hook records the path the page proposes and answers with a fixed file in the
    // temporary directory, so no dialog appears.
    TDokumentyDzierzawy::WybierzPlikZapisu = [&](QWidget *, const QString &sciezka, const QString &) {
        zaproponowana = sciezka;
        return katalog.filePath(QStringLiteral("zapisany.pdf"));
    };
    // One Yes confirms the deletion; the later Temp message is the responder's second entry.
    ui::ScriptedResponder odpowiedzi({ui::mrYes});
    wDialogu(*fm, [&](TfrmDzierzawa *d) {
        d->btnUsunClick();
        ASSERT_TRUE(d->qrDzierzawy->isEmpty());
        d->pgcCzynsze->setCurrentWidget(d->tsHistoria);
        // After the deletion the history page still shows one row, the deletion itself.
        ASSERT_EQ(d->tsHistoria->qrHistoriaOplat->recordCount(), 1);
        EXPECT_TRUE(d->tsHistoria->gridHistoria->isVisible()) << "the page made when first shown is on screen";
        EXPECT_EQ(d->tsHistoria->qrHistoriaOplat->value("operacja").toString(), QStringLiteral("Usunięcie"));
        // The documents button switches the page control to the documents page.
        d->btnListaDokumentow->click();
        EXPECT_EQ(d->pgcCzynsze->currentWidget(), d->tsListaDokumentow);
        TDokumentyDzierzawy *strona = d->tsListaDokumentow;
        EXPECT_TRUE(strona->gridDokumenty->isVisible());
        // Earlier leases of the same parcel and person bring theirs too.
        ASSERT_TRUE(strona->qrDokumenty->locate(QStringLiteral("sygnatura"), {QStringLiteral("GN.DZ.7")}));
        ASSERT_TRUE(strona->btnPodglad->isEnabled());
        // Without Temp the preview stops with a message and never reaches the save hook.
        strona->btnPodglad->click(); // no Temp folder yet
        ASSERT_TRUE(QDir(katalog.path()).mkdir(QStringLiteral("Temp")));
        // Now the save hook is called with a proposed path inside Temp.
        strona->btnPodglad->click();
    });
    KatalogRoboczy = dawny;
    TDokumentyDzierzawy::WybierzPlikZapisu = dawnyWybor;
    ASSERT_EQ(odpowiedzi.shown().size(), 2u);
    EXPECT_EQ(odpowiedzi.shown()[1].text,
              QStringLiteral("Podgląd niemożliwy ponieważ, nie istnieje katalog Temp \nw katalogu głównym aplikacji."));
    // The proposed name keeps only a cleaned tail of the stored name; the path parts and odd
    // characters do not survive.
    EXPECT_TRUE(QFileInfo(zaproponowana).fileName().endsWith(QStringLiteral("_umowa.pdf")))
        << zaproponowana.toStdString();
    EXPECT_EQ(QFileInfo(zaproponowana).absolutePath(), QDir(katalog.path()).filePath(QStringLiteral("Temp")));
    QFile zapisany(katalog.filePath(QStringLiteral("zapisany.pdf")));
    // The saved file holds exactly the bytes uploaded at the start.
    ASSERT_TRUE(zapisany.open(QIODevice::ReadOnly));
    EXPECT_EQ(zapisany.readAll(), QByteArray("ABC"));
}

} // namespace
