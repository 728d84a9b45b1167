/*
 * The lease dialog of one holder row lists the lease rows of a parcel and a person through
 * qrDzierzawy, shows the current row in the controls, recomputes the fee as the clerk types and
 * writes through the fees functions. stan_ (browsing, editing, inserting) together with the
 * globals set by PokazDzierzawe decides, in UstawStan, what can be done. wczytywanie_ and
 * otwieranie_ silence the controls' reactions while code fills them or opens the query. Loading
 * runs showEvent, then PrzygotujFormularz, then the dictionaries, then OdswiezDzierzawe, then
 * PokazWiersz. A stored row is changed by btnZmienClick, which opens a register change and takes a
 * document, followed by btnZapiszClick or PorzucZmiane.
 */
#include "fees/leases/frmDzierzawa.h"

#include "app/dmRolvana.h"
#include "app/EdytorDokumentu.h"
#include "app/Globals.h"
#include "fees/leases/DokumentyDzierzawy.h"
#include "fees/leases/DzierzawyPodmiotu.h"
#include "fees/leases/frmStawki.h"
#include "fees/leases/HistoriaDzierzawy.h"
#include "fees/leases/KwotyDzierzawy.h"
#include "fees/leases/RekordDzierzawy.h"
#include "fees/leases/ZapytaniaDzierzawy.h"
#include "fees/rules/OplataDzierzawna.h"
#include "parcels/changes/DokumentyObiektu.h"
#include "platform/db/DbError.h"
#include "platform/db/ObjectKinds.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/InputFit.h"
#include "platform/ui/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

using fees::Kwota;
using fees::Liczba;
using fees::Powierzchnia;
using platform::db::Query;
namespace ui = platform::ui;

TfrmDzierzawa::TfrmDzierzawa(QWidget *owner)
    : QDialog(owner),
      qrDzierzawy(new Query(dmRolvana->ADO, this)),
      dsDzierzawy(new platform::db::QueryModel(qrDzierzawy, this))
{
    setWindowTitle(QStringLiteral("Dzierżawa - naliczanie czynszu dzierżawnego"));
    // Rights are read once, when the dialog is built.
    PrawoZmiany = (Uprawnienia & PRAWO_ZMIANY) != 0;

    qrDzierzawy->setSql(fees::DzierzawyWierszaSql());
    qrDzierzawy->setDisplayFormat(QStringLiteral("oplata_od"), QStringLiteral("yyyy-MM-dd"));
    qrDzierzawy->setDisplayFormat(QStringLiteral("oplata"), QStringLiteral("##########0.00"));

    ZbudujUklad(this, dsDzierzawy);

    // FormCreate: everything that writes starts disabled.
    pgcCzynsze->setCurrentIndex(0);
    // The date is set before the dateChanged connection below exists, so it does not enter
    // editing.
    dtpOplataOd->setDate(QDate::currentDate());
    btnZmien->setEnabled(false);
    UstawStan(Stan::Przegladanie);

    // Scrolling redraws the controls only while browsing. Mid-edit values are not replaced, and
    // during opening OdswiezDzierzawe shows the row once itself after locating it.
    connect(qrDzierzawy, &Query::scrolled, this, [this] {
        if (stan_ == Stan::Przegladanie && !otwieranie_)
            PokazWiersz();
    });
    connect(lookupcbStrefa, &QComboBox::activated, this, [this] { WybranoStrefe(); });
    connect(cbxRokStawki, &QComboBox::activated, this, [this] { WybranoStrefe(); });
    connect(lookupcbRodzajDzialalnosci, &QComboBox::activated, this, [this] { WybranoDzialalnosc(); });
    connect(cbxRodzajeDzialalnosciFltr, &QComboBox::activated, this, [this] { OdswiezDzierzawe(); });
    connect(cbxObecnyRok, &QComboBox::activated, this, [this] { PrzeliczOplate(); });
    connect(lookupcbStawkaVAT, &QComboBox::activated, this, [this] {
        WejdzWEdycje();
        PrzeliczOplate();
    });
    // PokazWiersz and btnDodajClick set the date from code under wczytywanie_, which must not
    // count as an edit.
    connect(dtpOplataOd, &QDateEdit::dateChanged, this, [this] {
        if (wczytywanie_)
            return;
        WejdzWEdycje();
        PrzeliczOplate();
    });
    for (QLineEdit *e : {DBEdit1, DBEdit2, DBEdit3}) {
        connect(e, &QLineEdit::textEdited, this, [this] { PrzeliczOplate(); });
        // The fee is recomputed on each keystroke, but a field is checked only when it is left.
        connect(e, &QLineEdit::editingFinished, this, [this, e] { SprawdzPole(e); });
    }
    // clicked, unlike toggled, fires only for the clerk, not for setChecked from code.
    connect(DBCheckBox1, &QCheckBox::clicked, this, [this](bool zaznaczone) {
        UstawWyliczana(zaznaczone);
        PrzeliczOplate();
    });
    connect(memoUwagi, &QPlainTextEdit::textChanged, this, [this] { UstawUwagi(); });
    connect(btnDodaj, &QPushButton::clicked, this, &TfrmDzierzawa::btnDodajClick);
    connect(btnUsun, &QPushButton::clicked, this, &TfrmDzierzawa::btnUsunClick);
    connect(btnAnuluj, &QPushButton::clicked, this, &TfrmDzierzawa::btnAnulujClick);
    connect(btnZapisz, &QPushButton::clicked, this, &TfrmDzierzawa::btnZapiszClick);
    connect(btnZmien, &QPushButton::clicked, this, &TfrmDzierzawa::btnZmienClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDzierzawa::btnOKClick);
    connect(btnDefinicjeStawek, &QPushButton::clicked, this, &TfrmDzierzawa::btnDefinicjeStawekClick);
    connect(btnListaDokumentow, &QPushButton::clicked, this,
            [this] { pgcCzynsze->setCurrentWidget(tsListaDokumentow); });
    connect(pgcCzynsze, &QTabWidget::currentChanged, this, &TfrmDzierzawa::pgcCzynszeChange);
    resize(820, 720);
}

TfrmDzierzawa::~TfrmDzierzawa() = default;

void TfrmDzierzawa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The data is loaded at the first show rather than in the constructor. PokazDzierzawe sets
    // Kodp and TylkoOdczyt only after construction.
    if (!shown_) {
        shown_ = true;
        PrzygotujFormularz();
        // The lists and the first row change what the controls need, and
        // each layout asks its parent's again one event loop pass later:
        // they settle now, deepest first, so that the page is painted once
        // and not laid out again while the clerk moves through the leases.
        // Only a widget with widgets of its own (its layout or theirs) asks;
        // each call scans every posted event, so the leaves are skipped.
        const QList<QWidget *> widgety = findChildren<QWidget *>();
        // findChildren lists a parent before its descendants, so walking the list backwards
        // reaches the children first.
        for (auto w = widgety.crbegin(); w != widgety.crend(); ++w)
            if ((*w)->layout() || (*w)->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                QCoreApplication::sendPostedEvents(*w, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    }
}

void TfrmDzierzawa::ParametryPodmiotu(Query &q) const
{
    // These three parameters are shared by every statement of one holder row.
    q.setParam(QStringLiteral("dzialka"), DzierzawaKodDzialki);
    q.setParam(QStringLiteral("osoba"), DzierzawaKodOsoby);
    q.setParam(QStringLiteral("kodp"), Kodp);
}

// The dictionaries; the rate's unit group shows the units' abbreviations.
void TfrmDzierzawa::WczytajSlowniki()
{
    if (slowniki_.Wczytaj(dmRolvana->ADO, Podmiot(), stawki_))
        for (const auto &[skrot, kod] : slowniki_.Jednostki())
            DodajPozycje(DBRadioGroup2, grJednostkaStawki, skrot, kod);
}

fees::PodmiotDzierzawy TfrmDzierzawa::Podmiot() const
{
    return {DzierzawaKodDzialki, DzierzawaKodOsoby, Kodp};
}

void TfrmDzierzawa::WypelnijStawkiVAT()
{
    // Blocking signals keeps the clearing and refilling from reaching the connected handlers. The
    // percent is stored under UserRole + 1 so that Wejscie can read it for the fee. An entry
    // without a percent, such as "(brak)", shows only its text.
    const QSignalBlocker blokada(lookupcbStawkaVAT);
    lookupcbStawkaVAT->clear();
    for (const fees::SlownikiDzierzawy::StawkaVAT &v : slowniki_.StawkiVAT()) {
        lookupcbStawkaVAT->addItem(v.procent.isEmpty() ? v.opis : v.procent + QStringLiteral("  ") + v.opis, v.kod);
        lookupcbStawkaVAT->setItemData(lookupcbStawkaVAT->count() - 1, v.procent, Qt::UserRole + 1);
    }
}

void TfrmDzierzawa::WypelnijLataStawek()
{
    const QSignalBlocker blokada(cbxRokStawki);
    cbxRokStawki->clear();
    for (const int rok : stawki_.Lata())
        cbxRokStawki->addItem(QString::number(rok));
    const QString biezacy = QString::number(QDate::currentDate().year());
    // The current year is added only when no rate year exists. When rates exist but none for this
    // year, findText gives -1, nothing is selected, and WybranoDzialalnosc looks up year 0.
    if (cbxRokStawki->count() == 0)
        cbxRokStawki->addItem(biezacy);
    cbxRokStawki->setCurrentIndex(cbxRokStawki->findText(biezacy));
}

// The activities of the holder's computed leases narrow the list; the first
// item shows every lease row.
void TfrmDzierzawa::WypelnijDzialalnosci()
{
    const auto &dzialalnosci = slowniki_.Dzialalnosci(dmRolvana->ADO, Podmiot());
    const QSignalBlocker blokada(cbxRodzajeDzialalnosciFltr);
    const int wybrana = cbxRodzajeDzialalnosciFltr->currentData().toInt();
    cbxRodzajeDzialalnosciFltr->clear();
    cbxRodzajeDzialalnosciFltr->addItem(QStringLiteral("(wszystkie)"), 0);
    for (const auto &[kod, opis] : dzialalnosci)
        cbxRodzajeDzialalnosciFltr->addItem(opis, kod);
    // The previous choice is kept by key. When it has gone, the list falls back to "(wszystkie)",
    // whose data 0 makes OdswiezDzierzawe bind :wyliczana 0, which means no filter.
    const int i = cbxRodzajeDzialalnosciFltr->findData(wybrana);
    cbxRodzajeDzialalnosciFltr->setCurrentIndex(i >= 0 ? i : 0);
}

void TfrmDzierzawa::PrzygotujFormularz()
{
    pgcCzynsze->setCurrentIndex(0);
    // The units, VAT rates, zones, years, activities and rates in one
    // statement, at each opening and after the rate editor. The rows read
    // next keep the rates.
    WczytajSlowniki();
    // This tells the next OdswiezDzierzawe that the rates have just come with the dictionaries, so
    // it does not read them again. wlasna true then selects the holder row's own lease.
    stawkiSwieze_ = true;
    WypelnijLataStawek();
    WypelnijStawkiVAT();
    WypelnijDzialalnosci();
    OdswiezDzierzawe(QVariant(), true);
}

void TfrmDzierzawa::OdswiezDzierzawe(const QVariant &kodDoPokazania)
{
    OdswiezDzierzawe(kodDoPokazania, false);
}

void TfrmDzierzawa::OdswiezDzierzawe(const QVariant &kodDoPokazania, bool wlasna)
{
    // Everything read for the shown rows is read anew.
    strefaDzialalnosci_ = 0;
    stawka_.reset();
    wierszePodmiotu_.reset();
    // std::exchange reads and clears the flag in one step, so only the first refresh after
    // PrzygotujFormularz skips reading the rates.
    if (!std::exchange(stawkiSwieze_, false))
        stawki_.Wczytaj(dmRolvana->ADO);
    {
        const QSignalBlocker blokada(lookupcbStrefa);
        lookupcbStrefa->clear();
        for (const auto &[kod, opis] : stawki_.Strefy())
            lookupcbStrefa->addItem(opis, kod);
        // The zones are left unselected. PokazWiersz selects the zone of a computed row.
        lookupcbStrefa->setCurrentIndex(-1);
    }
    const int dzialalnosc = cbxRodzajeDzialalnosciFltr->currentData().toInt();
    qrDzierzawy->close();
    ParametryPodmiotu(*qrDzierzawy);
    qrDzierzawy->setParam(QStringLiteral("dzialalnosc"), dzialalnosc);
    // Filter activity 5 binds :dzialalnosc 5 and :wyliczana 1, which shows only rows with a rate
    // of activity 5. "(wszystkie)" (0) binds :wyliczana 0, which shows all rows.
    qrDzierzawy->setParam(QStringLiteral("wyliczana"), dzialalnosc > 0 ? 1 : 0);
    // While opening and locating, the scrolled signal must not show rows. The flag is cleared
    // before an error is rethrown, so browsing still reacts afterwards.
    otwieranie_ = true;
    try {
        qrDzierzawy->open();
        // The lease row the holder row records comes with the rows.
        const QVariant kod = !wlasna ? kodDoPokazania
                             : qrDzierzawy->isEmpty() ? QVariant()
                                                      : qrDzierzawy->value(QStringLiteral("dzierzawa_podmiotu"));
        // With no key to show, the query stays on its first row.
        if (!kod.isNull())
            qrDzierzawy->locate(QStringLiteral("kod"), {kod.toInt()});
    } catch (...) {
        otwieranie_ = false;
        throw;
    }
    otwieranie_ = false;
    PokazWiersz();
}

// Shows the current lease row (or nothing) in the controls.
void TfrmDzierzawa::PokazWiersz()
{
    // The whole fill runs under wczytywanie_, so the date, zone and activity setters neither enter
    // editing nor recompute. The fee is computed once, at the end.
    wczytywanie_ = true;
    const bool jest = qrDzierzawy->isActive() && !qrDzierzawy->isEmpty();
    const auto v = [&](const char *pole) { return jest ? qrDzierzawy->value(QLatin1String(pole)) : QVariant(); };
    // With no row, the controls show a computed lease with empty values.
    const bool wyliczana = !jest || v("wyliczana_").toInt() != 0;
    DBCheckBox1->setChecked(wyliczana);
    Tekst(DBEdit1, Powierzchnia(v("powierzchnia")));
    Tekst(DBEdit2, v("okres_dzierzawy").isNull() ? QString() : QString::number(v("okres_dzierzawy").toInt()));
    Tekst(DBEdit3, Kwota(v("oplata")));
    if (const QString uwagi = v("uwagi").toString(); memoUwagi->toPlainText() != uwagi) {
        const QSignalBlocker blokada(memoUwagi);
        memoUwagi->setPlainText(uwagi);
    }
    UstawUwagi();
    Tekst(edtData1, jest ? qrDzierzawy->field(QStringLiteral("data1")).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString());
    Tekst(edtKto1, v("kto1").toString());
    if (jest && !v("oplata_od").isNull()) {
        const QDate od = qrDzierzawy->field(QStringLiteral("oplata_od")).toDate();
        if (dtpOplataOd->date() != od)
            dtpOplataOd->setDate(od);
    }
    const int vat = lookupcbStawkaVAT->findData(v("kod_stawki_vat").isNull() ? QVariant() : QVariant(v("kod_stawki_vat").toInt()));
    // A NULL VAT key selects the "(brak)" entry that the VAT list always carries.
    lookupcbStawkaVAT->setCurrentIndex(v("kod_stawki_vat").isNull() ? lookupcbStawkaVAT->findText(QStringLiteral("(brak)")) : vat);
    // The rate of a computed row: its zone, activity and year.
    if (jest && !v("kod_strefy").isNull()) {
        const int rok = cbxRokStawki->findText(QString::number(v("rok_stawki").toInt()));
        if (rok >= 0)
            cbxRokStawki->setCurrentIndex(rok);
        // The year is chosen first, then the zone, whose activities WybranoStrefe lists. Only then
        // can the row's activity be found in that list. WybranoDzialalnosc below then looks up the
        // rate for all three.
        lookupcbStrefa->setCurrentIndex(lookupcbStrefa->findData(v("kod_strefy").toInt()));
        WybranoStrefe();
        lookupcbRodzajDzialalnosci->setCurrentIndex(lookupcbRodzajDzialalnosci->findData(v("kod_przedmiotu").toInt()));
    } else {
        lookupcbStrefa->setCurrentIndex(-1);
        strefaDzialalnosci_ = 0;
        if (lookupcbRodzajDzialalnosci->count() > 0)
            lookupcbRodzajDzialalnosci->clear();
    }
    WybranoDzialalnosc();
    UstawWyliczana(wyliczana);
    wczytywanie_ = false;
    // Enabling depends on whether a row exists, so it is set again now that the row is known.
    UstawStan(stan_);
    if (!jest)
        WyczyscKwoty();
    else
        PrzeliczOplate();
}

void TfrmDzierzawa::WybranoStrefe()
{
    const QVariant strefa = lookupcbStrefa->currentData();
    if (strefa.isNull())
        return;
    // The activities of the zone listed already stay (they are read again
    // with the zones); so does its rate, unless the year is another.
    if (strefaDzialalnosci_ == strefa.toInt()) {
        if (!wczytywanie_)
            WybranoDzialalnosc();
        return;
    }
    stawka_.reset();
    strefaDzialalnosci_ = strefa.toInt();
    const QVariant wybrana = lookupcbRodzajDzialalnosci->currentData();
    const QSignalBlocker blokada(lookupcbRodzajDzialalnosci);
    lookupcbRodzajDzialalnosci->clear();
    for (const auto &[kod, opis] : stawki_.Dzialalnosci(strefaDzialalnosci_))
        lookupcbRodzajDzialalnosci->addItem(opis, kod);
    // The chosen activity stays when the new zone has it. Otherwise nothing is selected.
    lookupcbRodzajDzialalnosci->setCurrentIndex(wybrana.isNull() ? -1 : lookupcbRodzajDzialalnosci->findData(wybrana));
    if (!wczytywanie_)
        WybranoDzialalnosc();
}

void TfrmDzierzawa::WybranoDzialalnosc()
{
    const QVariant strefa = lookupcbStrefa->currentData();
    const QVariant przedmiot = lookupcbRodzajDzialalnosci->currentData();
    // Year 0 is looked up when no year is selected.
    const int rok = cbxRokStawki->currentIndex() < 0 ? 0 : cbxRokStawki->currentText().toInt();
    stawka_.reset();
    if (!strefa.isNull() && !przedmiot.isNull()) {
        if (const fees::StawkaCzynszu *s = stawki_.Stawka(strefa.toInt(), przedmiot.toInt(), rok))
            stawka_ = *s;
    }
    const bool jest = stawka_.has_value();
    Tekst(edtStawka, jest ? Kwota(stawka_->wartosc) : QString());
    Zaznacz(grOkresStawki, jest ? fees::RodzajOkresuOplaty(stawka_->okres) : -1);
    Zaznacz(grJednostkaStawki, jest ? stawka_->kodJednostki.toInt() : -1);
    // A typed fee shows its own unit and period, so the rate's labels replace them only for a
    // computed row.
    if (DBCheckBox1->isChecked()) {
        txtJednostka->setText(jest ? stawka_->skrot : QString());
        lblOkresDzierzawy->setText(jest ? fees::OpisOkresu(grOkresStawki->checkedId()) : QString());
    }
    if (!wczytywanie_)
        PrzeliczOplate();
}

QVariant TfrmDzierzawa::KodStawki() const
{
    return stawka_ ? stawka_->kod : QVariant();
}

// The typed fee's own period and unit, over the rate's read-only groups.
void TfrmDzierzawa::PokazOkresIJednostke()
{
    // The own period and unit groups are built, and their handlers connected, only the first time
    // a typed fee is shown. After that they are reused.
    if (!rgbStawkaNa) {
        UtworzGrupyWlasne(slowniki_.Jednostki());
        connect(grStawkaNa, &QButtonGroup::idClicked, this, [this](int id) {
            lblOkresDzierzawy->setText(fees::OpisOkresu(id));
            PrzeliczOplate();
        });
        connect(grStawkaOd, &QButtonGroup::idClicked, this, [this] {
            txtJednostka->setText(grStawkaOd->checkedButton() ? grStawkaOd->checkedButton()->text() : QString());
            PrzeliczOplate();
        });
    }
    // A new row takes the defaults: the period kind that RodzajOkresuOplaty gives for 0, and the
    // first unit button when the row has no unit or its unit has no button.
    const bool jest = qrDzierzawy->isActive() && !qrDzierzawy->isEmpty() && stan_ != Stan::Wstawianie;
    const int okres = fees::RodzajOkresuOplaty(jest ? qrDzierzawy->value(QStringLiteral("rodzaj_okresu")).toInt() : 0);
    Zaznacz(grStawkaNa, okres);
    const QVariant jednostka = jest ? qrDzierzawy->value(QStringLiteral("kod_jednostki")) : QVariant();
    if (!jednostka.isNull() && grStawkaOd->button(jednostka.toInt()))
        Zaznacz(grStawkaOd, jednostka.toInt());
    else if (!grStawkaOd->buttons().isEmpty())
        grStawkaOd->buttons().first()->setChecked(true);
    lblOkresDzierzawy->setText(fees::OpisOkresu(grStawkaNa->checkedId()));
    txtJednostka->setText(grStawkaOd->checkedButton() ? grStawkaOd->checkedButton()->text() : QString());
}

void TfrmDzierzawa::UstawWyliczana(bool wyliczana)
{
    // A typed fee is drawn in red to set it apart from a computed one.
    QPalette paleta = DBEdit3->palette();
    paleta.setColor(QPalette::Text, wyliczana ? palette().color(QPalette::WindowText) : QColor(Qt::red));
    DBEdit3->setPalette(paleta);
    if (!wyliczana)
        PokazOkresIJednostke();
    DBRadioGroup1->setVisible(wyliczana);
    DBRadioGroup2->setVisible(wyliczana);
    // The own groups may not exist yet when only computed rows have been shown.
    if (rgbStawkaNa) {
        rgbStawkaNa->setVisible(!wyliczana);
        rgbStawkaOd->setVisible(!wyliczana);
    }
    if (wyliczana) {
        const bool jest = stawka_.has_value();
        txtJednostka->setText(jest ? stawka_->skrot : QString());
        lblOkresDzierzawy->setText(jest ? fees::OpisOkresu(grOkresStawki->checkedId()) : QString());
    }
    UstawStan(stan_);
}

void TfrmDzierzawa::UstawStan(Stan stan)
{
    stan_ = stan;
    Dostep d;
    d.tylkoOdczyt = TylkoOdczyt;
    // For example, browsing a stored row with the right to change gives zmiana but not pola. The
    // same row in Edycja during a change gives pola. A row being inserted can be neither deleted
    // nor changed by document.
    d.edycja = stan != Stan::Przegladanie && !TylkoOdczyt;
    // The row's own values are typed only into a new row; a change of a
    // stored one goes by document.
    d.pola = d.edycja && (stan == Stan::Wstawianie || DzierzawaZmianaWToku);
    d.wiersz = qrDzierzawy->isActive() && !qrDzierzawy->isEmpty();
    d.usuwanie = !TylkoOdczyt && stan != Stan::Wstawianie && d.wiersz;
    d.zmianaWToku = DzierzawaZmianaWToku;
    d.zmiana = !TylkoOdczyt && PrawoZmiany && (DzierzawaZmianaWToku || (stan == Stan::Przegladanie && d.wiersz));
    UstawDostep(d);
}

void TfrmDzierzawa::WejdzWEdycje()
{
    // Only the clerk's touch on a browsed, existing row starts editing. Code filling the controls,
    // a new row and a read-only dialog do not.
    if (wczytywanie_ || TylkoOdczyt || stan_ != Stan::Przegladanie || !qrDzierzawy->isActive() || qrDzierzawy->isEmpty())
        return;
    UstawStan(Stan::Edycja);
}

fees::DaneCzynszu TfrmDzierzawa::DaneWiersza() const
{
    return fees::DaneCzynszuWiersza(Wejscie());
}

fees::WejscieDzierzawy TfrmDzierzawa::Wejscie() const
{
    fees::WejscieDzierzawy w;
    w.powierzchnia = DBEdit1->text();
    w.okres = DBEdit2->text();
    w.oplata = DBEdit3->text();
    w.wyliczana = DBCheckBox1->isChecked();
    if (stawka_) {
        w.kodStawki = stawka_->kod;
        w.stawka = Liczba(stawka_->wartosc);
        w.skrotStawki = stawka_->skrot;
    }
    w.okresStawki = grOkresStawki->checkedId();
    w.grupyWlasne = rgbStawkaOd != nullptr;
    if (grStawkaNa)
        w.okresWlasny = grStawkaNa->checkedId();
    if (grStawkaOd && grStawkaOd->checkedButton()) {
        w.jednostkaWlasna = grStawkaOd->checkedId();
        w.skrotWlasny = grStawkaOd->checkedButton()->text();
    }
    w.procentVAT = lookupcbStawkaVAT->currentData(Qt::UserRole + 1).toString();
    w.kodStawkiVAT = lookupcbStawkaVAT->currentData();
    w.oplataOd = dtpOplataOd->date();
    w.uwagi = memoUwagi->toPlainText();
    return w;
}

const QList<fees::WierszDzierzawy> &TfrmDzierzawa::WierszePodmiotu()
{
    // The holder's rows are read on first need and cached until OdswiezDzierzawe resets them.
    // After an error an empty list is cached, so the message does not come back on every
    // keystroke.
    if (!wierszePodmiotu_) {
        try {
            wierszePodmiotu_ = fees::WierszeDzierzawy(Kodp);
        } catch (const std::exception &e) {
            const auto *blad = dynamic_cast<const platform::db::DbError *>(&e);
            ui::error(blad ? blad->message() : QString::fromUtf8(e.what()));
            wierszePodmiotu_ = QList<fees::WierszDzierzawy>();
        }
    }
    return *wierszePodmiotu_;
}

void TfrmDzierzawa::PrzeliczOplate()
{
    if (wczytywanie_ || !qrDzierzawy->isActive())
        return;
    if (qrDzierzawy->isEmpty() && stan_ != Stan::Wstawianie) {
        WyczyscKwoty();
        return;
    }
    const fees::KwotyWiersza k =
        fees::KwotyDoPokazania(DaneWiersza(), [this]() -> const QList<fees::WierszDzierzawy> & { return WierszePodmiotu(); });
    PokazKwoty(k);
}

QString TfrmDzierzawa::SprawdzDane()
{
    // An empty result means the row may be saved. Otherwise the field at fault takes the focus and
    // its message is returned.
    const fees::OdmowaWiersza o = fees::SprawdzWiersz(Wejscie(), DzierzawaKodDzialki);
    QWidget *pole = nullptr;
    switch (o.pole) {
    case fees::OdmowaWiersza::Brak:
        return QString();
    case fees::OdmowaWiersza::Powierzchnia:
        pole = DBEdit1;
        break;
    case fees::OdmowaWiersza::Okres:
        pole = DBEdit2;
        break;
    case fees::OdmowaWiersza::Oplata:
        pole = DBEdit3;
        break;
    case fees::OdmowaWiersza::Stawka:
        pole = lookupcbStrefa;
        break;
    case fees::OdmowaWiersza::JednostkaWlasna:
        pole = rgbStawkaOd;
        break;
    }
    pole->setFocus();
    return o.komunikat;
}

void TfrmDzierzawa::SprawdzPole(QLineEdit *e)
{
    // sprawdzanie_ stops the message box from checking again when its focus change ends the same
    // edit once more.
    if (sprawdzanie_ || stan_ == Stan::Przegladanie || e->isReadOnly() || !e->isVisible())
        return;
    const fees::OdmowaWiersza o = fees::SprawdzWpisane(Wejscie());
    const QLineEdit *pole = o.pole == fees::OdmowaWiersza::Powierzchnia ? DBEdit1
                            : o.pole == fees::OdmowaWiersza::Okres     ? DBEdit2
                            : o.pole == fees::OdmowaWiersza::Oplata    ? DBEdit3
                                                                       : nullptr;
    // Only the fault of the field just left is reported. A fault elsewhere waits for the save.
    if (pole != e)
        return;
    sprawdzanie_ = true;
    ui::inputError(o.komunikat, e);
    sprawdzanie_ = false;
}

fees::TDzierzawaRec TfrmDzierzawa::RekordWiersza() const
{
    // A new row carries key 0. DodajDzierzawe returns the real one.
    const int kod = stan_ == Stan::Wstawianie ? 0 : qrDzierzawy->value(QStringLiteral("kod")).toInt();
    return fees::RekordWiersza(Wejscie(), kod, DzierzawaKodDzialki, DzierzawaKodOsoby);
}

void TfrmDzierzawa::btnDodajClick()
{
    if (TylkoOdczyt || stan_ != Stan::Przegladanie)
        return;
    // No lease may be added once the perpetual-usufruct fee has been charged.
    if (DzierzawaOplataWUNaliczona) {
        ui::messageBox(QStringLiteral("Opłata nie może być naliczona,\n"
                                      "ponieważ naliczono już opłatę z tytułu wieczystego użytkowania."),
                       QStringLiteral("Uwaga"), ui::Icon::Error);
        return;
    }
    // The fields are cleared under wczytywanie_, so the date change does not react. Afterwards
    // UstawWyliczana and PrzeliczOplate run once with the defaults: period 1, fee from January 1
    // of the current year, and VAT "(brak)".
    wczytywanie_ = true;
    UstawStan(Stan::Wstawianie);
    WyczyscKwoty();
    DBCheckBox1->setChecked(true);
    DBEdit1->clear();
    DBEdit2->setText(QStringLiteral("1"));
    DBEdit3->clear();
    memoUwagi->clear();
    edtData1->clear();
    edtKto1->clear();
    dtpOplataOd->setDate(QDate(QDate::currentDate().year(), 1, 1));
    lookupcbStawkaVAT->setCurrentIndex(lookupcbStawkaVAT->findText(QStringLiteral("(brak)")));
    wczytywanie_ = false;
    UstawWyliczana(true);
    PrzeliczOplate();
    DBEdit1->setFocus();
}

bool TfrmDzierzawa::btnZapiszClick()
{
    // false is returned only when validation refuses the row or a change by document cannot be
    // written. FormCloseQuery keeps the dialog open on false.
    if (TylkoOdczyt || stan_ == Stan::Przegladanie)
        return true;
    const QString blad = SprawdzDane();
    if (!blad.isEmpty()) {
        ui::error(blad);
        return false;
    }
    const fees::TDzierzawaRec r = RekordWiersza();
    int kod = r.kod;
    if (stan_ == Stan::Wstawianie) {
        // The row is written before the document editor opens, so the editor can link its document
        // to the new key.
        kod = fees::DodajDzierzawe(r, Kodp);
        Zapisano = true;
        // The lease's document, linked to the new row.
        if (std::unique_ptr<EdytorDokumentu> edytor{UtworzEdytorDokumentu(this)}) {
            edytor->TylkoOdczyt = false;
            edytor->RodzajObiektu = platform::db::kRodzajDzierzawa;
            edytor->Obiekt = kod;
            edytor->setWindowTitle(QStringLiteral("Wprowadzanie dokumentu dotyczacego czynszu dzierżawnego"));
            WybranyKod = 0;
            edytor->exec();
            DzierzawaKodDokumentu = edytor->Kod;
        }
    } else if (DzierzawaZmianaWToku) {
        // The history row, the row, the holder link and the closing go
        // together; when the row changed meanwhile the change stays open.
        if (!fees::ZmienDzierzaweDokumentem(r, Kodp, qrDzierzawy->value(QStringLiteral("wersja")).toString(),
                                            KodZmiany, DzierzawaKodDokumentu)) {
            ui::error(platform::db::rowChangedMessage());
            return false;
        }
        Zapisano = true;
        ZakonczZmiane();
    } else if (fees::ZmienDzierzawe(r, Kodp, qrDzierzawy->value(QStringLiteral("wersja")).toString())) {
        Zapisano = true;
    } else {
        ui::error(platform::db::rowChangedMessage());
    }
    UstawStan(Stan::Przegladanie);
    WypelnijDzialalnosci();
    // After an insert, kod is the new row's key, which is selected after the reread.
    OdswiezDzierzawe(kod);
    return true;
}

void TfrmDzierzawa::btnUsunClick()
{
    if (TylkoOdczyt || stan_ == Stan::Wstawianie || !qrDzierzawy->isActive() || qrDzierzawy->isEmpty())
        return;
    if (ui::messageBox(QStringLiteral("Czy usunąć wybraną opłatę?"), QStringLiteral("Usuwanie opłaty"),
                       ui::Icon::Question, ui::btYesNo) != ui::mrYes)
        return;
    if (fees::UsunDzierzawe(qrDzierzawy->value(QStringLiteral("kod")).toInt(), Kodp,
                            qrDzierzawy->value(QStringLiteral("wersja")).toString()))
        Zapisano = true;
    else
        ui::error(platform::db::rowChangedMessage());
    UstawStan(Stan::Przegladanie);
    WyczyscKwoty();
    WypelnijDzialalnosci();
    // The holder row may now point to another lease, or to none. Showing its own lease follows
    // that link.
    OdswiezDzierzawe(QVariant(), true);
}

void TfrmDzierzawa::pgcCzynszeChange(int strona)
{
    QWidget *pokazana = pgcCzynsze->widget(strona);
    // The history page is closed whenever another page is shown, and opened anew each time it is
    // shown.
    if (pokazana != tsHistoria)
        tsHistoria->Zamknij();
    if (pokazana == tsHistoria) {
        Query rodzaj(dmRolvana->ADO);
        rodzaj.setSql(QStringLiteral("select rodzaj_osoby from M_PODMIOT where kod = :kodp"));
        rodzaj.setParam(QStringLiteral("kodp"), Kodp);
        rodzaj.open();
        tsHistoria->Otworz(DzierzawaKodOsoby, DzierzawaKodDzialki, Kodp,
                           rodzaj.isEmpty() ? 0 : rodzaj.value(QStringLiteral("rodzaj_osoby")).toInt());
    } else if (pokazana == tsListaDokumentow) {
        const bool wiersz = qrDzierzawy->isActive() && !qrDzierzawy->isEmpty();
        // With no row, the documents page gets key 0 and lists only documents found through the
        // history of the same parcel and person.
        tsListaDokumentow->Otworz(wiersz ? qrDzierzawy->value(QStringLiteral("kod")).toInt() : 0,
                                  DzierzawaKodDzialki, DzierzawaKodOsoby);
    }
}

void TfrmDzierzawa::ZakonczZmiane()
{
    KodZmiany = 0;
    DzierzawaZmianaWToku = false;
    DzierzawaKodDokumentu = 0;
}

void TfrmDzierzawa::PorzucZmiane()
{
    if (!DzierzawaZmianaWToku)
        return;
    // The keys are copied before ZakonczZmiane clears them. The dialog is out of the change, and
    // shows the stored row again, before the server is asked. An error from PorzucZmianeDzierzawy
    // therefore leaves no change open in the dialog.
    const int kz = KodZmiany;
    const int kdok = DzierzawaKodDokumentu;
    // The dialog leaves the change whatever the server answers.
    ZakonczZmiane();
    UstawStan(Stan::Przegladanie);
    PokazWiersz();
    // ostatniDokument_ is the newest document key from before the change opened. Only a newer
    // document, one entered during the change, can be removed with it.
    fees::PorzucZmianeDzierzawy(kz, kdok, ostatniDokument_);
}

void TfrmDzierzawa::btnZmienClick()
{
    // While a change is open, the same button abandons it.
    if (DzierzawaZmianaWToku) {
        PorzucZmiane();
        return;
    }
    if (DzierzawaOplataWUNaliczona) {
        btnAnulujClick();
        ui::messageBox(QStringLiteral("Opłata nie może być zmieniona,\nponieważ naliczono już opłatę z tytułu "
                                      "wieczystego użytkowania."),
                       QStringLiteral("Uwaga"), ui::Icon::Error, ui::btOk, 0, this);
        return;
    }
    if (!PrawoZmiany || TylkoOdczyt) {
        btnAnulujClick();
        ui::error(QStringLiteral("Nie masz uprawnienia do zminy opłaty!\nOperacja zostanie przerwana"));
        return;
    }
    // Another register change already held in KodZmiany blocks a change of the lease.
    if (KodZmiany > 0) {
        ui::error(QStringLiteral("Trwa zmiana w rejestrze nr %1.\nZakończ ją lub porzuć przed zmianą czynszu "
                                 "dzierżawnego.").arg(KodZmiany));
        return;
    }
    if (stan_ != Stan::Przegladanie || !qrDzierzawy->isActive() || qrDzierzawy->isEmpty())
        return;
    if (ui::messageBox(QStringLiteral("Czy chcesz dokonać zmiany czynszu dzierżawnego?\nZmiana musi być "
                                      "potwierdzona dokumentem.\nCzy chcesz kontynuować?"),
                       QStringLiteral("Zmiana czynszu dzierżawnego"), ui::Icon::Question, ui::btYesNo, 0, this)
        != ui::mrYes)
        return;
    const int kod = qrDzierzawy->value(QStringLiteral("kod")).toInt();
    std::unique_ptr<EdytorDokumentu> edytor{UtworzEdytorDokumentu(this)};
    // The newest document is read before the change opens, so a document entered under the change
    // is newer than ostatniDokument_.
    ostatniDokument_ = fees::OstatniDokument();
    KodZmiany = fees::OtworzZmianeDzierzawy();
    DzierzawaZmianaWToku = true;
    DzierzawaKodDokumentu = 0;
    // The button reads "Porzuć zmianę" while the document is being entered.
    UstawStan(stan_);
    try {
        if (edytor) {
            edytor->TylkoOdczyt = false;
            edytor->RodzajObiektu = platform::db::kRodzajDzierzawa;
            edytor->Obiekt = kod;
            edytor->setWindowTitle(QStringLiteral("Zmiana opłaty czynszu dzierżawnego na podstawie dokumentu"));
            WybranyKod = 0;
            edytor->exec();
            DzierzawaKodDokumentu = edytor->Kod;
            // A document picked through the editor's filter comes back
            // unlinked: it is linked under the change, so that abandoning
            // removes that link and nothing else.
            if (DzierzawaKodDokumentu <= 0 && WybranyKod > 0) {
                DzierzawaKodDokumentu = WybranyKod;
                WybranyKod = 0;
                PolaczDokument(dmRolvana->ADO, platform::db::kRodzajDzierzawa, kod, DzierzawaKodDokumentu, KodZmiany);
            }
        }
    } catch (...) {
        // Any failure while the document is entered abandons the change before the error goes on.
        PorzucZmiane();
        throw;
    }
    if (DzierzawaKodDokumentu <= 0) {
        // A change rests on its document.
        PorzucZmiane();
        ui::error(QStringLiteral("Nie wprowadzono dokumentu: zmiana czynszu dzierżawnego została porzucona."));
        return;
    }
    UstawStan(Stan::Edycja);
    DBEdit1->setFocus();
}

void TfrmDzierzawa::btnAnulujClick()
{
    // During a change, cancelling abandons the whole change, not only the typed values.
    if (DzierzawaZmianaWToku) {
        PorzucZmiane();
        return;
    }
    if (stan_ == Stan::Przegladanie)
        return;
    UstawStan(Stan::Przegladanie);
    PokazWiersz();
}

void TfrmDzierzawa::btnOKClick()
{
    // Only OK on the first page asks the holder list to reread.
    done(pgcCzynsze->currentIndex() == 0 ? ui::mrOk : ui::mrCancel);
}

void TfrmDzierzawa::btnDefinicjeStawekClick()
{
    if (stan_ != Stan::Przegladanie)
        return;
    // The rate editor may change rates and dictionaries, so everything is read again afterwards.
    ShowStawki(TylkoOdczyt || (Uprawnienia & PRAWO_SLOWNIKI) == 0, this);
    PrzygotujFormularz();
}

bool TfrmDzierzawa::FormCloseQuery()
{
    if (DzierzawaZmianaWToku) {
        if (ui::messageBox(QStringLiteral("Zmiana jest w toku!\r\nPorzucić zmianę?"), QStringLiteral("Pytanie"),
                           ui::Icon::Warning, ui::btYesNo, ui::mrNo, this)
            == ui::mrYes) {
            PorzucZmiane();
            return true;
        }
        if (stan_ != Stan::Przegladanie && !TylkoOdczyt
            && ui::messageBox(QStringLiteral("Definicja opłaty została zmieniona i nie zapisana.\nCzy zapisać?"),
                              QStringLiteral("Zapis"), ui::Icon::Warning, ui::btYesNo) == ui::mrYes)
            btnZapiszClick();
        return false;
    }
    if (TylkoOdczyt || stan_ == Stan::Przegladanie)
        return true;
    switch (ui::messageBox(QStringLiteral("Definicja opłaty została zmieniona i nie zapisana.\nCzy zapisać?"),
                           QStringLiteral("Zapis"), ui::Icon::Warning, ui::btYesNoCancel)) {
    case ui::mrYes:
        // The dialog closes only when the save goes through.
        return btnZapiszClick();
    case ui::mrNo:
        btnAnulujClick();
        return true;
    default:
        return false;
    }
}

void TfrmDzierzawa::done(int result)
{
    // QDialog::reject also ends in done, so Esc and the window's close pass through FormCloseQuery
    // as well.
    if (!FormCloseQuery())
        return;
    qrDzierzawy->close();
    QDialog::done(result);
}

QVariant PokazDzierzawe(QWidget *wlasciciel, int obiekt, int osoba, int kodp, bool oplataWUNaliczona,
                        bool tylkoOdczyt)
{
    // These globals are set before the dialog is built, because construction already calls
    // UstawStan, which reads DzierzawaZmianaWToku. Clearing it drops a change flag left by an
    // earlier dialog.
    DzierzawaKodDzialki = obiekt;
    DzierzawaKodOsoby = osoba;
    DzierzawaOplataWUNaliczona = oplataWUNaliczona;
    DzierzawaZmianaWToku = false;
    TfrmDzierzawa okno(wlasciciel);
    okno.Kodp = kodp;
    okno.TylkoOdczyt = tylkoOdczyt;
    const int wynik = okno.exec();
    // The holder list rereads after OK, and whenever a lease row was written.
    return wynik == ui::mrOk || okno.Zapisano ? QVariant(true) : QVariant();
}
