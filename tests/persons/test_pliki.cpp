// The file of a document: stored from disk through the attachment form,
// fetched back byte for byte, removed; and what is refused before anything
// is sent.
#include "app/Globals.h"
#include "persons/documents/dmUpload.h"
#include "persons/documents/frmUploadDokumentow.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Messages.h"
#include "tests/app/AppDatabase.h"
#include "tests/sql/SqlHelpers.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ui::ScriptedResponder;

namespace {

// Each test starts with M_Files empty and a fresh temporary directory, while documents 1 and 2 are
// inserted once for the whole database; a stored file is read back by its document's code, as
// File_Id.
class PlikiTest : public testsupport::AppDatabaseSuite<PlikiTest> {
public:
    static QString databaseName() { return QStringLiteral("t_persons_pliki"); }
    static void prepareDatabase()
    {
        sql("insert into M_DOKUMENT (kod, rodzaj, sygnatura) overriding system value "
            "values (1, 0, 'GN.1'), (2, 0, 'GN.2')");
    }

protected:
    void SetUp() override
    {
        AppDatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        // Tests share one database, so leftover rows are removed here; each count of files below
        // then starts from zero.
        sqltest::exec(*dm->ADO, "delete from M_Files");
        ASSERT_TRUE(katalog.isValid());
    }
    // Writes the content to a new file in the temporary directory and returns its path; the file
    // is closed when f leaves scope, so all bytes are on disk before the path is used.
    QString plik(const QString &nazwa, const QByteArray &zawartosc)
    {
        const QString sciezka = katalog.filePath(nazwa);
        QFile f(sciezka);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zawartosc);
        return sciezka;
    }
    int liczbaPlikow() { return sqltest::intOf(*dm->ADO, "select count(*) from M_Files"); }

    QTemporaryDir katalog;
};

TEST_F(PlikiTest, ZapisPobranieIUsuniecieZPolskaNazwa)
{
    QByteArray zawartosc;
    // Since 7 is odd, i * 7 % 256 hits all 256 byte values within the first 256 steps, zero
    // included (for example, i = 37 gives 259 % 256 = 3), so a byte-for-byte comparison covers
    // every value.
    for (int i = 0; i < 3000; ++i)
        zawartosc.append(char(i * 7 % 256));
    // Polish letters and spaces in the name check that it is stored and returned unchanged.
    const QString nazwa = QStringLiteral("Akt notarialny źółć ŁĘ nr 5.pdf");
    const QString sciezka = plik(nazwa, zawartosc);

    // The single queued Yes is kept for the delete confirmation; the check after saving proves
    // that the save asked nothing.
    ScriptedResponder odpowiedzi({platform::ui::mrYes});
    TfrmUploadDokumentow f;
    f.KodDokumentu = 1;
    f.show();
    EXPECT_TRUE(f.btPrzegladaj->isEnabled());
    EXPECT_FALSE(f.btUsun->isEnabled());

    // The chooser is replaced so "Przeglądaj" takes this path without opening a dialog.
    TfrmUploadDokumentow::WybierzPlik = [&](QWidget *, const QString &) { return sciezka; };
    f.btPrzegladajClick();
    EXPECT_EQ(f.edPlik->text(), sciezka);
    EXPECT_TRUE(f.btZapisz->isEnabled());
    f.btZapiszClick();
    EXPECT_TRUE(odpowiedzi.shown().empty());
    EXPECT_TRUE(f.edPlik->text().isEmpty());

    // One file: listed by its name alone, in kilobytes, by the operator connected.
    ASSERT_EQ(f.QFiles->recordCount(), 1);
    EXPECT_EQ(f.QFiles->value(QStringLiteral("File_Name")).toString(), nazwa);
    EXPECT_EQ(f.QFiles->value(QStringLiteral("File_Length")).toInt(), 3000);
    EXPECT_EQ(f.QFiles->value(QStringLiteral("File_KB")).toInt(), 3);
    EXPECT_EQ(f.QFiles->value(QStringLiteral("Person")).toString(), dm->ADO->sessionUser());
    EXPECT_FALSE(f.btPrzegladaj->isEnabled());
    EXPECT_FALSE(f.btZapisz->isEnabled());
    EXPECT_TRUE(f.btUsun->isEnabled());

    TdmUpload dmUpload;
    QString pobranaNazwa;
    QByteArray pobrane;
    ASSERT_TRUE(dmUpload.Pobierz(1, pobranaNazwa, pobrane));
    EXPECT_EQ(pobranaNazwa, nazwa);
    EXPECT_EQ(pobrane, zawartosc);
    // Document 2 has no stored file, so reading it back reports false.
    EXPECT_FALSE(dmUpload.Pobierz(2, pobranaNazwa, pobrane));

    f.btUsunClick();
    // The confirmation answered Yes removes the row and turns the buttons back to their state
    // before the save.
    ASSERT_EQ(odpowiedzi.shown().size(), 1u);
    EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Czy chcesz usunąć wybrany plik?"));
    EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Potwierdzenie"));
    EXPECT_EQ(liczbaPlikow(), 0);
    EXPECT_TRUE(f.btPrzegladaj->isEnabled());
    EXPECT_TRUE(f.btZapisz->isEnabled());
    EXPECT_FALSE(f.btUsun->isEnabled());
}

TEST_F(PlikiTest, PustyPlikMaDlugoscZero)
{
    TfrmUploadDokumentow f;
    f.KodDokumentu = 2;
    f.show();
    // The path is typed into the edit directly, without the chooser, so saving depends on the
    // edit's text alone.
    f.edPlik->setText(plik(QStringLiteral("pusty.txt"), QByteArray()));
    f.btZapiszClick();
    // A zero-length file is stored as an empty bytea with length 0, and File_Content is not null.
    EXPECT_EQ(sqltest::intOf(*dm->ADO, "select File_Length from M_Files where File_Id = 2"), 0);
    EXPECT_EQ(sqltest::intOf(*dm->ADO,
                             "select count(*) from M_Files where File_Id = 2 and File_Content = ''::bytea"),
              1);
}

// Nothing reaches the server for a missing choice, a file over the limit or
// one that cannot be read; the server refuses content of another length.
TEST_F(PlikiTest, OdmowyPrzedWyslaniem)
{
    TfrmUploadDokumentow f;
    f.KodDokumentu = 1;
    f.show();
    {
        ScriptedResponder odpowiedzi;
        f.edPlik->clear();
        f.btZapiszClick();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        EXPECT_EQ(odpowiedzi.shown()[0].text, QStringLiteral("Wybierz plik do dodania!"));
        EXPECT_EQ(odpowiedzi.shown()[0].caption, QStringLiteral("Wybór pliku"));
        EXPECT_EQ(odpowiedzi.shown()[0].icon, platform::ui::Icon::Error);
    }
    {
        // A sparse file just over the limit: refused by its size alone.
        const QString duzy = plik(QStringLiteral("skan.tif"), QByteArray());
        // The resize extends the file without writing data, so it is one byte over the limit while
        // taking almost no disk space.
        QFile(duzy).resize(TfrmUploadDokumentow::NajwiekszyPlik + 1);
        ScriptedResponder odpowiedzi;
        f.edPlik->setText(duzy);
        f.btZapiszClick();
        ASSERT_EQ(odpowiedzi.shown().size(), 1u);
        // Only the "100 MB" part of the message is checked; the rest of its text is left free.
        EXPECT_TRUE(odpowiedzi.shown()[0].text.contains(QStringLiteral("100 MB")))
            << odpowiedzi.shown()[0].text.toStdString();
    }
    // For a path where no file was ever created, the save throws DbError; the save button stays on
    // and nothing is stored.
    f.edPlik->setText(katalog.filePath(QStringLiteral("nie ma.pdf")));
    EXPECT_THROW(f.btZapiszClick(), platform::db::DbError);
    EXPECT_TRUE(f.btZapisz->isEnabled());
    EXPECT_EQ(liczbaPlikow(), 0);

    // The procedure is called directly with a declared length of 10 but 3 bytes of content; the
    // server refuses the call and writes no row.
    platform::db::StoredProc sp(dm->ADO);
    sp.setProcName(QStringLiteral("FILESUploadFile"));
    sp.setParameter(QStringLiteral("File_Id"), 1);
    sp.setParameter(QStringLiteral("File_Name"), QStringLiteral("a.txt"));
    sp.setParameter(QStringLiteral("File_Length"), 10);
    sp.setParameter(QStringLiteral("File_Content"), QByteArray("abc"));
    EXPECT_THROW(sp.execProc(), platform::db::DbError);
    EXPECT_EQ(liczbaPlikow(), 0);
}

} // namespace
