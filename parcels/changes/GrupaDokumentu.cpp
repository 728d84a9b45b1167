/*
 * Builds a read-only form of five fields bound to the document query of an editor the group
 * creates, and loads one document into that query by key. The fields read the editor's query, so
 * Pokaz fills them after construction; without an editor they stay unbound and Pokaz returns
 * false. The static PolaczWybrany takes the document key left in WybranyKod, clears it, and in a
 * locked transaction links it to an object only when that object has no current link, passing
 * KodZmiany along.
 */
#include "parcels/changes/GrupaDokumentu.h"

#include "app/EdytorDokumentu.h"
#include "app/Globals.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"

#include <QFormLayout>

using platform::db::Query;

GrupaDokumentu::GrupaDokumentu(QWidget *parent)
    : QGroupBox(QStringLiteral("Dokument"), parent), edytor_(UtworzEdytorDokumentu(parent))
{
    auto *uklad = new QFormLayout(this);
    // Every field is display-only: both the data binding and the widget refuse edits, NoFocus
    // keeps tabbing out of it, and the label doubles as the object name.
    auto tekst = [this, uklad](const QString &etykieta, platform::ui::DbEdit *pole) {
        pole->setDataReadOnly(true);
        pole->setReadOnly(true);
        pole->setFocusPolicy(Qt::NoFocus);
        pole->setObjectName(etykieta);
        uklad->addRow(etykieta, pole);
    };
    // A null editor leaves dokument null, so the fields are still created and laid out but bound
    // to nothing.
    Query *dokument = edytor_ ? edytor_->QDOK : nullptr;
    auto pole = [this, dokument](const char *nazwa) -> platform::ui::DbEdit * {
        auto *p = new platform::ui::DbEdit(this);
        if (dokument)
            p->bind(dokument, QString::fromLatin1(nazwa));
        return p;
    };
    auto data = [this, dokument](const char *nazwa) -> platform::ui::DbEdit * {
        auto *p = new platform::ui::DbDateEdit(this);
        p->setEditMask(QStringLiteral("9999-99-99"));
        if (dokument)
            p->bind(dokument, QString::fromLatin1(nazwa));
        return p;
    };
    tekst(QStringLiteral("Rodzaj:"), pole("rodzaj_str"));
    tekst(QStringLiteral("Sygn.:"), pole("sygnatura"));
    tekst(QStringLiteral("Data:"), data("data_dok"));
    tekst(QStringLiteral("Data wpływu:"), data("data_wplywu"));
    tekst(QStringLiteral("Opis:"), pole("opis"));
}

void GrupaDokumentu::hideEvent(QHideEvent *event)
{
    if (edytor_)
        edytor_->hide();
    QGroupBox::hideEvent(event);
}

bool GrupaDokumentu::Pokaz(int kdok)
{
    if (!edytor_)
        return false;
    Query *q = edytor_->QDOK;
    // The query is closed before Kod changes, so the fields never show the previous document under
    // the new key; a key of 0 or below leaves it closed.
    q->close();
    // Negative keys are clamped: kdok -5 gives Kod 0 and a false result, with nothing shown.
    edytor_->Kod = kdok > 0 ? kdok : 0;
    if (kdok <= 0)
        return false;
    q->setParam(QStringLiteral("kod"), kdok);
    q->open();
    return !q->isEmpty();
}

int GrupaDokumentu::PolaczWybrany(platform::db::Connection *polaczenie, int rodzajObiektu, int obiekt)
{
    // Read and cleared before any check, so a picked key is used at most once, even when obiekt is
    // 0 and nothing gets linked.
    const int wybrany = WybranyKod;
    WybranyKod = 0;
    if (wybrany <= 0 || obiekt <= 0)
        return 0;
    return platform::db::saveTriedTwice(polaczenie, [&] {
        platform::db::TransactionGuard transakcja(polaczenie);
        Query jest(polaczenie);
        // Only current links (kz null) block a new one, and the lock taken by for update holds
        // until commit.
        jest.setSql(QStringLiteral("select 1 from M_DOKUMENT_OBIEKT where obiekt_rodzaj = :rodzaj "
                                   "and obiekt = :obiekt and kz is null limit 1 for update"));
        jest.setParam(QStringLiteral("rodzaj"), rodzajObiektu);
        jest.setParam(QStringLiteral("obiekt"), obiekt);
        jest.open();
        // PolaczDokument runs only when no current link was found; the transaction commits either
        // way, and 0 is returned when nothing was linked.
        const bool polaczony = jest.isEmpty() && PolaczDokument(polaczenie, rodzajObiektu, obiekt, wybrany, KodZmiany);
        transakcja.commit();
        return polaczony ? wybrany : 0;
    });
}
