/*
 * The editor of the rate dictionaries, built on DictionaryEditor with an extra procent column. A
 * value typed into procent passes QprocentSetText through the model's validator before it reaches
 * the record, and BeforePost normalises it again before saving. After each post or delete, the
 * open windows recompute with the new rates.
 */
#include "app/fmSlownik_VAT.h"

#include "app/IStawkiOplat.h"
#include "app/ProcentStawki.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

#include <QTableView>

using platform::db::Query;

TfmSlownik_VAT::TfmSlownik_VAT(QWidget *parent) : DictionaryEditor(parent)
{
    setWindowTitle(QStringLiteral("STAWKI"));
    Q->setSql(QStringLiteral("select kod,typ, opis,kodsit,procent from M_slownik where typ=:typ\n"
                             "order by opis"));
    dsQ->setColumns({{QStringLiteral("opis"), QStringLiteral("Opis elementu słownika")},
                     {QStringLiteral("procent"), QStringLiteral("Procent")}});
    // Only the procent field is checked; every other field passes.
    dsQ->setValidator([this](const QString &field, const QVariant &value) {
        return field.compare(QLatin1String("procent"), Qt::CaseInsensitive) != 0
               || QprocentSetText(value);
    });

    Q->BeforeDelete = [this](Query &q) { QBeforeDelete(q); };
    Q->BeforePost = [this](Query &q) { QBeforePost(q); };
    // Open windows compute their fees with the rate saved.
    Q->AfterPost = [](Query &) { OdswiezStawkiWszedzie(); };
    Q->AfterDelete = [](Query &) { OdswiezStawkiWszedzie(); };
}

bool TfmSlownik_VAT::QprocentSetText(const QVariant &procent)
{
    // Any value returned by ProcentDoZapisu means the text is acceptable; no value means it is
    // refused.
    if (ProcentDoZapisu(procent.toString()))
        return true;
    platform::ui::messageBox(QStringLiteral("Wpisz liczbę lub zw "), QStringLiteral("BŁĄD"),
                             platform::ui::Icon::None, platform::ui::btOk);
    return false;
}

void TfmSlownik_VAT::showEvent(QShowEvent *event)
{
    DictionaryEditor::showEvent(event);
    FormActivate();
}

void TfmSlownik_VAT::FormActivate()
{
    // For any other type the title stays "STAWKI".
    if (Typ == 21)
        setWindowTitle(QStringLiteral(" STAWKI PROCENTOWE OPŁAT"));
    else if (Typ == 22)
        setWindowTitle(QStringLiteral(" STAWKI VAT"));
    openType(Typ, TylkoOdczyt);
}

void TfmSlownik_VAT::QBeforeDelete(Query &) { confirmDeletion(); }

void TfmSlownik_VAT::QBeforePost(Query &q)
{
    q.field(QStringLiteral("typ")).setValue(Typ);
    // The rate as the rule stores it: a number without the blanks around it.
    platform::db::Field procent = q.field(QStringLiteral("procent"));
    // A null rate stays null; a rate normalised to empty text becomes NULL; a rate that
    // ProcentDoZapisu refuses is left as typed.
    if (!procent.isNull())
        if (const std::optional<QString> tekst = ProcentDoZapisu(procent.toString()))
            procent.setValue(tekst->isEmpty() ? QVariant() : QVariant(*tekst));
}

void TfmSlownik_VAT::done(int result)
{
    // Closing the query makes the next show reopen it for the current type.
    Q->close();
    DictionaryEditor::done(result);
}
