#pragma once
// The file stored with a document (M_Files), moved only through the three
// server functions, on the shared connection.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform::db {
class StoredProc;
}

class TdmUpload : public QObject {
    Q_OBJECT
public:
    explicit TdmUpload(QObject *parent = nullptr);

    platform::db::StoredProc *spUpload;   // FILESUploadFile
    platform::db::StoredProc *spDownload; // FILESDownloadFile: File_Name, File_Content
    platform::db::StoredProc *spDelete;   // FILESDelete

    // Stores the content as the file of the document, replacing any earlier one.
    void Wyslij(int kodDokumentu, const QString &nazwaPliku, const QByteArray &zawartosc);
    // The document's file; false when it has none.
    bool Pobierz(int kodDokumentu, QString &nazwaPliku, QByteArray &zawartosc);
    void Usun(int kodDokumentu);
};
