/*
 * Extends the share-change report with instalments. It builds the base report with raty set, so
 * only holders with P.raty = 1 are selected. It then adds a third level under each holder that
 * lists the fee year's stored instalments from M_RATY beside the run's recomputed ones from
 * T_RATY, joined left so rows without a new counterpart show empty new columns. prepare reopens
 * that query after the base queries, so it reads T_RATY as the caller filled it just before.
 */
#include "fees/update/rapUpdateParitalPaymentsForm.h"

#include "platform/db/Query.h"

using platform::db::Query;
using platform::report::Context;
using platform::report::Level;

TrapUpdateParitalPaymentsForm::TrapUpdateParitalPaymentsForm(platform::db::Connection *connection, int kop,
                                                             int rokOplaty)
    : TrapUpdatePaymentForm(connection, kop, true,
                            QStringLiteral("Osoby ze zmienionymi udziałami - Aktualizacja opłat ratalnych")),
      qrRaty(new Query(connection))
{
    // The instalments of every holder of the report at once, by holder.
    qrRaty->setSql(QStringLiteral(
        "select MR.*, TR.kwota_brutto kwota_brutto_nowa, TR.rata_za_rok rata_za_rok_nowa,\n"
        "       TR.rok_oplaty rok_oplaty_nowa\n"
        "from M_RATY MR\n"
        "  left join T_RATY TR on MR.kod = TR.kod and TR.kop = :kop\n"
        "where MR.rok_oplaty = :rokOplaty\n"
        "  and MR.kodp in (select P.kod from IMP_PODMIOT IP\n"
        "                    inner join M_PODMIOT P on P.kodSIT = IP.kodSIT and P.kz is null\n"
        "                   where IP.kop = :kop and IP.zUdzial is not null and P.raty = 1)\n"
        "order by MR.kodp, MR.rata_za_rok, MR.kod"));
    qrRaty->setParam(QStringLiteral("kop"), kop);
    qrRaty->setParam(QStringLiteral("rokOplaty"), rokOplaty);

    // Linked to holders on "kodp", the key the base report gives its holder level.
    Level &raty = osoby_->sub(qrRaty, QStringLiteral("kodp"));
    // A holder without instalments still gets the headings, followed by one empty row.
    raty.printWhenEmpty = true;
    raty.heading.add(12, 60, QStringLiteral("Raty stare")).bold();
    raty.heading.add(90, 60, QStringLiteral("Raty nowe")).bold();
    raty.heading.line();
    raty.heading.add(20, 24, QStringLiteral("Rata za rok")).italic();
    raty.heading.add(44, 28, QStringLiteral("Kwota")).italic().align(Qt::AlignRight);
    raty.heading.add(98, 24, QStringLiteral("Rata za rok")).italic();
    raty.heading.add(122, 28, QStringLiteral("Kwota")).italic().align(Qt::AlignRight);
    // Three instalments to a set: the number starts again after the third.
    raty.detail.add(12, 8, [&raty](const Context &c) {
        // An empty row prints nothing. Otherwise numbers run 1, 2, 3 and repeat: the fourth row
        // gives (4-1)%3+1 = 1.
        return c.emptyRow ? QString() : QStringLiteral("%1.").arg((raty.number() - 1) % 3 + 1);
    });
    raty.detail.field(20, 24, QStringLiteral("rata_za_rok"));
    raty.detail.field(44, 28, QStringLiteral("kwota_brutto"), QStringLiteral("#,##0.00")).align(Qt::AlignRight);
    raty.detail.field(98, 24, QStringLiteral("rata_za_rok_nowa"));
    raty.detail.field(122, 28, QStringLiteral("kwota_brutto_nowa"), QStringLiteral("#,##0.00")).align(Qt::AlignRight);
    // The fee years are fetched into the layout but never printed.
    raty.detail.field(150, 20, QStringLiteral("rok_oplaty")).hidden();
    raty.detail.field(170, 20, QStringLiteral("rok_oplaty_nowa")).hidden();
}

TrapUpdateParitalPaymentsForm::~TrapUpdateParitalPaymentsForm() { delete qrRaty; }

void TrapUpdateParitalPaymentsForm::prepare()
{
    TrapUpdatePaymentForm::prepare();
    // Closing first forces a fresh read even when the report is prepared a second time.
    qrRaty->close();
    qrRaty->open();
}
