/*
 * Moves a document's file through three stored procedures that share the connection of dmRolvana.
 * Each method clears the procedure's parameters, sets the ones for this call and runs it. Pobierz
 * opens a result and closes it again before returning. When dmRolvana does not exist yet, the
 * procedures are built without a connection.
 */
#include "persons/documents/dmUpload.h"

#include "app/dmRolvana.h"
#include "app/Globals.h"
#include "platform/db/StoredProc.h"

#include <QVariant>

using platform::db::StoredProc;

TdmUpload::TdmUpload(QObject *parent)
    : QObject(parent),
      spUpload(new StoredProc(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      spDownload(new StoredProc(dmRolvana ? dmRolvana->ADO : nullptr, this)),
      spDelete(new StoredProc(dmRolvana ? dmRolvana->ADO : nullptr, this))
{
    setObjectName(QStringLiteral("dmUpload"));
    spUpload->setProcName(QStringLiteral("FILESUploadFile"));
    spDownload->setProcName(QStringLiteral("FILESDownloadFile"));
    spDelete->setProcName(QStringLiteral("FILESDelete"));
    // Upload and download get a 300-second statement timeout. Delete keeps the procedure's
    // default.
    spUpload->setStatementTimeout(300 * 1000);
    spDownload->setStatementTimeout(300 * 1000);
}

void TdmUpload::Wyslij(int kodDokumentu, const QString &nazwaPliku, const QByteArray &zawartosc)
{
    // Parameters are cleared first so nothing from an earlier call is sent again.
    spUpload->clearParameters();
    spUpload->setParameter(QStringLiteral("File_Id"), kodDokumentu);
    spUpload->setParameter(QStringLiteral("File_Name"), nazwaPliku);
    // The length is the byte count of the content, cast to int.
    spUpload->setParameter(QStringLiteral("File_Length"), int(zawartosc.size()));
    // An empty file is stored as empty content, not as no content.
    spUpload->setParameter(QStringLiteral("File_Content"),
                           zawartosc.isNull() ? QByteArray("") : zawartosc);
    // The upload is recorded under BazaLogin.
    spUpload->setParameter(QStringLiteral("Person"), BazaLogin);
    spUpload->execProc();
}

bool TdmUpload::Pobierz(int kodDokumentu, QString &nazwaPliku, QByteArray &zawartosc)
{
    spDownload->clearParameters();
    spDownload->setParameter(QStringLiteral("File_Id"), kodDokumentu);
    spDownload->openProc();
    // No row means the document has no file. In that case nazwaPliku and zawartosc are left as the
    // caller passed them.
    const bool jest = !spDownload->isEmpty();
    if (jest) {
        nazwaPliku = spDownload->value(QStringLiteral("File_Name")).toString();
        zawartosc = spDownload->value(QStringLiteral("File_Content")).toByteArray();
    }
    // The result is closed on both paths, so the content is not held by the procedure between
    // calls.
    spDownload->close();
    return jest;
}

void TdmUpload::Usun(int kodDokumentu)
{
    spDelete->clearParameters();
    spDelete->setParameter(QStringLiteral("File_Id"), kodDokumentu);
    spDelete->execProc();
}
