/*
 * Builds the share-change report for holders without instalments, which the instalment variant
 * extends. A page header comes first, then a master level of parcels from qrDzialki, each with its
 * holders from qrOsoby, and a page footer with counts. Both queries share one FROM/WHERE text and
 * the same kop and raty parameters, so the parcels listed are exactly those whose holders are
 * listed. prepare must run before printing: it reopens the queries and takes the counts the footer
 * shows.
 */
#include "fees/update/rapUpdatePaymentForm.h"

#include "platform/db/Query.h"

#include <QDate>

using platform::db::Query;
using platform::report::Context;
using platform::report::Level;

namespace {

// The run's holders whose marked, applied share change of perpetual usufruct
// changes the fee their current register row pays; the old share is the one
// the run found in the register.
const char *const kZrodlo =
    "from IMP_PODMIOT IP\n"
    "  left outer join M_DZIALKA DZ on DZ.kodSIT = IP.obiekt and DZ.kz is null\n"
    "  left join M_OBREBY O on O.kod = DZ.ko\n"
    "  left join M_JE J on J.kod = O.kje\n"
    "  inner join M_PODMIOT P on P.kodSIT = IP.kodSIT and P.kz is null and P.rodzaj_obiekt = public.rodzaj_dzialka()\n"
    "where IP.kop = :kop and charindex('wieczyst', IP.kch_opis) > 0 and IP.zUdzial is not null\n"
    "  and IP.zapisac = 1 and P.raty = :raty and P.oplaty = 1\n"
    "  and P.Oplata <> M_wylicz_oplate(P.kod, IP.ul, IP.um)\n";

} // namespace

QString TekstUdzialuRaportu(const QVariant &ul, const QVariant &um)
{
    auto czesc = [](const QVariant &v) {
        // A null or zero numerator or denominator prints as "1": ul null and um 4 give "1/4", and
        // both zero give "1/1".
        return v.isNull() || v.toLongLong() == 0 ? QStringLiteral("1") : QString::number(v.toLongLong());
    };
    return czesc(ul) + u'/' + czesc(um);
}

TrapUpdatePaymentForm::TrapUpdatePaymentForm(platform::db::Connection *connection, int kop)
    : TrapUpdatePaymentForm(connection, kop, false,
                            QStringLiteral("Osoby ze zmienionymi udziałami - Aktualizacja opłat"))
{
}

TrapUpdatePaymentForm::TrapUpdatePaymentForm(platform::db::Connection *connection, int kop, bool raty,
                                             const QString &tytul)
    : qrDzialki(new Query(connection)), qrOsoby(new Query(connection)), kop_(kop)
{
    // title is set before the page header takes it into its cell.
    title = tytul;
    // kZrodlo ends in a newline, so appending GROUP BY or ORDER BY keeps the SQL valid. min()
    // folds each parcel's joined rows into one row per obiekt, and the outer join to M_DZIALKA
    // lets these fields be null.
    qrDzialki->setSql(QStringLiteral("select IP.obiekt, min(J.nazwa) as je, min(J.teryt) as teryt,\n"
                                     "       min(O.numer) as obreb, min(DZ.numer) as dzialka, min(DZ.arkusz) as arkusz\n")
                      + QString::fromUtf8(kZrodlo) + QStringLiteral("group by IP.obiekt order by IP.obiekt"));
    qrOsoby->setSql(QStringLiteral("select IP.obiekt, P.osoba as kod_osoba, P.obiekt as kodd, P.kod as kodp,\n"
                                   "       IP.nazwa, IP.rodzaj_opis, IP.kch_opis, IP.ul_stary, IP.um_stary,\n"
                                   "       IP.ul as ul_nowy, IP.um as um_nowy, P.Oplata as oplataObecnaNetto,\n"
                                   "       M_wylicz_oplate(P.kod, IP.ul, IP.um) as oplataNowaNetto\n")
                    + QString::fromUtf8(kZrodlo) + QStringLiteral("order by IP.obiekt, IP.nazwa, P.kod"));
    for (Query *q : {qrDzialki, qrOsoby}) {
        q->setParam(QStringLiteral("kop"), kop);
        // raty selects holders with instalments (1) or without them (0).
        q->setParam(QStringLiteral("raty"), raty ? 1 : 0);
    }

    // The date is fixed when the report is constructed, not when it prints.
    const QString data = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    pageHeader().add(0, 40, data);
    pageHeader().add(40, 150, title).bold().size(10).align(Qt::AlignRight);
    pageHeader().rule(0, 190, true);
    pageHeader().spaceAfter(2);

    Level &dzialki = master(qrDzialki);
    dzialki.keyField = QStringLiteral("obiekt");
    dzialki.repeatHeader = true;
    dzialki.header.add(0, 10, counter(dzialki, QStringLiteral("%d."))).bold();
    dzialki.header.add(10, 16, QStringLiteral("Działka:")).bold();
    dzialki.header.add(26, 24, [this](const Context &) { return value(qrDzialki, "dzialka"); })
        .bold()
        .continuedMark();
    dzialki.header.add(50, 38, QStringLiteral("Jednostka ewidencyjna:"));
    dzialki.header.add(88, 40, [this](const Context &) { return value(qrDzialki, "je"); });
    dzialki.header.add(128, 12, QStringLiteral("Obręb:"));
    dzialki.header.add(140, 20, [this](const Context &) { return value(qrDzialki, "obreb"); });
    dzialki.header.add(160, 14, QStringLiteral("Arkusz:"));
    dzialki.header.add(174, 16, [this](const Context &) { return value(qrDzialki, "arkusz"); });
    dzialki.header.rule(0, 190, true);
    dzialki.footer.spaceAfter(2);

    Level &osoby = dzialki.sub(qrOsoby, QStringLiteral("obiekt"));
    // Kept so that a derived report can attach a level under the holders.
    osoby_ = &osoby;
    osoby.keyField = QStringLiteral("kodp");
    osoby.detail.add(4, 8, counter(osoby, QStringLiteral("%d.")));
    osoby.detail.add(12, 14, QStringLiteral("Nazwa:"));
    osoby.detail.add(26, 164, [this](const Context &) { return value(qrOsoby, "nazwa"); }).bold().wrap();
    osoby.detail.line();
    osoby.detail.add(12, 24, QStringLiteral("Status osoby:"));
    osoby.detail.add(36, 54, [this](const Context &) { return value(qrOsoby, "rodzaj_opis"); });
    osoby.detail.add(90, 34, QStringLiteral("Charakter władania:"));
    osoby.detail.add(124, 66, [this](const Context &) { return value(qrOsoby, "kch_opis"); });
    osoby.detail.line();
    osoby.detail.add(12, 24, QStringLiteral("Udział stary:"));
    osoby.detail.add(36, 18, [this](const Context &) {
        return TekstUdzialuRaportu(qrOsoby->value(QStringLiteral("ul_stary")), qrOsoby->value(QStringLiteral("um_stary")));
    });
    osoby.detail.add(54, 22, QStringLiteral("Udział nowy:"));
    osoby.detail.add(76, 18, [this](const Context &) {
        return TekstUdzialuRaportu(qrOsoby->value(QStringLiteral("ul_nowy")), qrOsoby->value(QStringLiteral("um_nowy")));
    });
    osoby.detail.add(94, 32, QStringLiteral("Opłata netto stara:"));
    osoby.detail.field(126, 18, QStringLiteral("oplataObecnaNetto"), QStringLiteral("#,##0.00")).align(Qt::AlignRight);
    osoby.detail.add(146, 28, QStringLiteral("Oplata netto nowa:"));
    osoby.detail.field(172, 18, QStringLiteral("oplataNowaNetto"), QStringLiteral("#,##0.00")).align(Qt::AlignRight);
    osoby.detail.spaceAfter(1);

    pageFooter().rule(0, 190);
    // The lambda reads the counts when it prints, so it shows the values prepare took.
    pageFooter().add(0, 120, [this](const Context &) {
        return QStringLiteral("Ilość osób: %1, Ilość działek: %2").arg(iloscOsob_).arg(iloscDzialek_);
    });
    pageFooter().add(140, 50, pageOfPages()).align(Qt::AlignRight);
}

TrapUpdatePaymentForm::~TrapUpdatePaymentForm()
{
    delete qrOsoby;
    delete qrDzialki;
}

QString TrapUpdatePaymentForm::value(Query *q, const char *field) const
{
    // A null value gives an empty string.
    return q->value(QLatin1String(field)).toString();
}

void TrapUpdatePaymentForm::prepare()
{
    qrDzialki->close();
    qrOsoby->close();
    qrDzialki->open();
    qrOsoby->open();
    // The parcel count is the number of grouped rows. The person count is the number of holder
    // rows, so a holder listed on two parcels counts twice.
    iloscDzialek_ = qrDzialki->recordCount();
    iloscOsob_ = qrOsoby->recordCount();
}
