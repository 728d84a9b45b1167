#pragma once
// The group "Dokument" of the valuation and book-value forms: the one
// document of the object, shown read-only through the query of the document
// editor that the group makes and keeps (the embedded editor, shown modally
// to edit that document).

#include <QGroupBox>

class EdytorDokumentu;

namespace platform::db {
class Connection;
}

class GrupaDokumentu : public QGroupBox {
    Q_OBJECT
public:
    explicit GrupaDokumentu(QWidget *parent);

    // The embedded editor; null when the program has no document editor.
    EdytorDokumentu *Edytor() const { return edytor_; }

    // Shows the document (its key becomes the editor's Kod); 0 shows none.
    // Returns whether the document exists.
    bool Pokaz(int kdok);

    // After a document editor was shown for the object: a document the clerk
    // picked there (left in WybranyKod) is linked to the object when the
    // object has no document yet. Clears WybranyKod. Returns the document
    // linked, 0 for none.
    static int PolaczWybrany(platform::db::Connection *polaczenie, int rodzajObiektu, int obiekt);

protected:
    // The form going hides its editor too.
    void hideEvent(QHideEvent *event) override;

private:
    EdytorDokumentu *edytor_;
};
