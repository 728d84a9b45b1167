#include "parcels/filter/fmFILTR_dzialka.h"

#include "app/GlobalProcedures.h"
#include "app/Globals.h"
#include "app/Logger.h"
#include "app/dmRolvana.h"
#include "app/fmWybOB_formularz.h"
#include "parcels/filter/ParcelFilterWork.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/LazyComboBox.h"
#include "platform/ui/Messages.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::db::Query;
using platform::ui::CheckListBox;
using platform::ui::LazyComboBox;

namespace {

// A label that answers a double click.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString &text, QWidget *parent, std::function<void()> onDoubleClick)
        : QLabel(text, parent), onDoubleClick_(std::move(onDoubleClick))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { onDoubleClick_(); }

private:
    std::function<void()> onDoubleClick_;
};

QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLineEdit *dateEdit(const char *name, QWidget *parent, const char *mask = platform::ui::EditMask::OptionalDate)
{
    QLineEdit *e = edit(name, parent);
    e->setInputMask(platform::ui::EditMask(QLatin1String(mask)).qtMask());
    return e;
}

QCheckBox *check(const char *name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The trimmed texts of the column field of the query's rows.
void fillFromQuery(Query *q, QComboBox *box, const QString &field)
{
    box->clear();
    q->close();
    q->open();
    for (q->first(); !q->eof(); q->next())
        box->addItem(q->field(field).toString().trimmed());
    q->close();
}

QStringList checkedTexts(const CheckListBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->isChecked(i))
            texts << list->item(i)->text();
    return texts;
}

QString text(const QComboBox *box) { return box->currentText(); }

void uncheck(QCheckBox *box) { box->setChecked(false); }

// Radio buttons of a group set to none.
void clearRadios(std::initializer_list<QRadioButton *> buttons)
{
    for (QRadioButton *b : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

} // namespace

std::function<void(QWidget *)> &TfmFILTR_dzialka::ShowSlownikUnik()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

TfmFILTR_dzialka::TfmFILTR_dzialka(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("FILTR DZIAŁEK"));
    setModal(true);
    platform::db::Connection *ado = dmRolvana ? dmRolvana->ADO : nullptr;
    auto query = [&](const char *sql) {
        auto *q = new Query(ado, this);
        q->setSql(QString::fromUtf8(sql));
        return q;
    };
    QJE = query("select kod, nazwa, teryt from M_JE \norder by nazwa");
    QO = query("select case wyr when 'M' then numer else nazwa end as obreb from M_obreby\n"
               "where kje=:kje\norder by obreb");
    QUL = query("select distinct(nazwa) from M_ulica\norder by nazwa");
    QSL = query("SELECT OPIS FROM m_SLOWNIK WHERE TYP= :typ ORDER\nBY OPIS");
    QM = query("select distinct(nazwa) as nazwa from M_MIASTO \norder by nazwa");
    QPESEL = query("select distinct(pesel) from M_OSF where pesel is not NULL and pesel<>''\norder by pesel");
    QFINNY = query("select distinct(dokument) from M_OSF where dokument is not NULL and dokument<>''\n"
                   "order by dokument");
    QNIP = query("select nip from M_OSP where nip is not NULL and nip<>''\norder by NIP");
    QREGON = query("select regon from M_OSP where regon is not NULL and regon<>''\norder by REGON");
    QOSP = query("select distinct(nazwa) from M_OSP order by nazwa");
    QZASOB = query("select rodzajSIT from M_ZASOB where rodzajSIT is not NULL");
    QZASOB->addCalcField(QStringLiteral("OPIS"));
    QZASOB->OnCalcFields = [](Query &q) {
        const int rodzaj = q.field(QStringLiteral("rodzajSIT")).toInt();
        q.field(QStringLiteral("OPIS")).setValue(rodzaj == 3    ? QStringLiteral("SKARB PAŃSTWA")
                                                 : rodzaj == 4  ? QStringLiteral("GMINA")
                                                 : rodzaj == 36 ? QStringLiteral("POWIAT")
                                                                : QString());
    };
    QCH = query("select opis from M_SLOWNIK where typ=6 and kod in\n(select distinct(kch) from M_PODMIOT \n"
                "union all\nselect distinct(kch) from S_PODMIOT)\norder by kod");
    QZ = query("select z.kod,s1.opis as rodzaj_zmiany, z.data_start,z.data_end,dk.sygnatura,"
               "s2.opis as rodzaj_dokumentu,\ndk.data_dok, s3.opis as zrodlo_dokumentu\n"
               "from M_ZMIANA z left outer join M_SLOWNIK s1 on s1.kod=z.rodzaj\n"
               "      left outer join M_DOKUMENT dk left outer join M_SLOWNIK s3 on s3.kod=dk.zrodlo\n"
               "                                                           join M_SLOWNIK s2 on s2.kod=dk.rodzaj\n"
               "     on z.kdok=dk.kod\nwhere stan=2\norder by z.kod desc");
    Qstawka = query("select opis,procent from M_SLOWNIK where typ=21 and kod in\n"
                    "(select distinct(stawka) from M_PODMIOT where kz is NULL and stawka is not null)\n"
                    "order by kod");
    QRGR = query("select opis from M_SLOWNIK_RGR where kodN is null\norder by sort");
    QKRST = query("select distinct(krst) from M_SLOWNIK_RGR where kodN is not null and krst is not null\n"
                  "order by krst");
    QRGR1 = query("select opis from M_SLOWNIK_RGR where kodN is not null\norder by sort");
    sp_rodzaj = new platform::db::StoredProc(ado, this);
    sp_rodzaj->setProcName(QStringLiteral("M_rodzaj_wartosc"));

    buildForm();
    FormCreate();
}

TfmFILTR_dzialka::~TfmFILTR_dzialka()
{
    // The work rows belong to this dialog alone; a lost connection leaves
    // them to nobody, which harms no other search.
    if (kop_ > 0 && dmRolvana && dmRolvana->ADO->isOpen()) {
        try {
            parcels::dropFilterWorkRows(dmRolvana->ADO, kop_);
        } catch (...) {
        }
    }
}

void TfmFILTR_dzialka::buildForm()
{
    auto dictionary = [this](int typ, bool editable = true) -> QComboBox * {
        return new LazyComboBox([this, typ](QComboBox *box) {
            QSL->close();
            QSL->setParam(QStringLiteral("typ"), typ);
            fillFromQuery(QSL, box, QStringLiteral("OPIS"));
        }, editable, this);
    };
    auto listOf = [this](Query *q, const char *field) -> QComboBox * {
        return new LazyComboBox([q, field](QComboBox *box) { fillFromQuery(q, box, QLatin1String(field)); },
                                true, this);
    };
    auto named = [](QComboBox *box, const char *name) {
        box->setObjectName(QLatin1String(name));
        return box;
    };

    auto *main = new QVBoxLayout(this);

    // ---- the parcel and the paired boxes --------------------------------
    auto *top = new QHBoxLayout;
    main->addLayout(top);
    auto *gbDzialka = new QGroupBox(QStringLiteral("Działka"), this);
    auto *grid = new QGridLayout(gbDzialka);
    top->addWidget(gbDzialka, 3);
    lbJE = new ClickLabel(QStringLiteral("Jedn. Ewid .:"), this, [this] { lbJEDblClick(); });
    lbZASOB = new ClickLabel(QStringLiteral("Rodzaj zasobu :"), this, [this] { lbZASOBDblClick(); });
    cbEDje = new LookupComboBox(QJE, QStringLiteral("kod"), {QStringLiteral("nazwa")}, this);
    cbEDje->setObjectName(QStringLiteral("cbEDje"));
    cbEDobreb = named(new QComboBox(this), "cbEDobreb");
    cbEDobreb->setEditable(true);
    cbEDobreb->setInsertPolicy(QComboBox::NoInsert);
    edn1 = edit("edn1", this);
    EDn2 = edit("EDn2", this);
    ED_stary_NRDZ = edit("ED_stary_NRDZ", this);
    EDkarta = edit("EDkarta", this);
    edKomuna1 = named(dictionary(1), "edKomuna1");
    ED_pow_OD = edit("ED_pow_OD", this);
    ED_pow_DO = edit("ED_pow_DO", this);
    ED_wartosc_szacunek_OD = edit("ED_wartosc_szacunek_OD", this);
    ED_wartosc_szacunek_DO = edit("ED_wartosc_szacunek_DO", this);
    ED_WARTOSC_M2_OD = edit("ED_WARTOSC_M2_OD", this);
    ed_WARTOSC_M2_DO = edit("ed_WARTOSC_M2_DO", this);
    cbWartosc = check("cbWartosc", QStringLiteral("Uwzględniać sposób ustalania wartości"), this);
    dblWartosc = new LookupComboBox(sp_rodzaj, QStringLiteral("kod"), {QStringLiteral("opis")}, this);
    dblWartosc->setObjectName(QStringLiteral("dblWartosc"));
    dblZASOB = new LookupComboBox(QZASOB, QStringLiteral("rodzajSIT"), {QStringLiteral("OPIS")}, this);
    dblZASOB->setObjectName(QStringLiteral("dblZASOB"));
    cbUwzgledniac = check("cbUwzgledniac", QStringLiteral("Uwzględniać własność ?"), this);
    cbWlasnoscGminy = check("cbWlasnoscGminy", QStringLiteral("Własność Gminy"), this);
    edtNrInwentarzowy = edit("edtNrInwentarzowy", this);
    edUwagi = edit("edUwagi", this);
    me_data_akt_oplaty_od = dateEdit("me_data_akt_oplaty_od", this);
    me_data_akt_oplaty_do = dateEdit("me_data_akt_oplaty_do", this);
    int row = 0;
    auto line = [&](const QString &caption, QWidget *a, const QString &caption2 = QString(),
                    QWidget *b = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(a, row, 1);
        if (b) {
            grid->addWidget(new QLabel(caption2, this), row, 2);
            grid->addWidget(b, row, 3);
        }
        ++row;
    };
    grid->addWidget(lbJE, row, 0);
    grid->addWidget(cbEDje, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Obręb :"), this), row, 2);
    grid->addWidget(cbEDobreb, row++, 3);
    line(QStringLiteral("Nr działki :"), edn1, QStringLiteral("Arkusz :"), EDn2);
    line(QStringLiteral("Stary :"), ED_stary_NRDZ, QStringLiteral("Zbiór dok. :"), EDkarta);
    line(QStringLiteral("Sposób pozyskania :"), edKomuna1, QStringLiteral("Nr inwentarzowy:"),
         edtNrInwentarzowy);
    line(QStringLiteral("Powierzchnia działki [ha]  od :"), ED_pow_OD, QStringLiteral("do :"), ED_pow_DO);
    line(QStringLiteral("Wartość działki od :"), ED_wartosc_szacunek_OD, QStringLiteral("do :"),
         ED_wartosc_szacunek_DO);
    line(QStringLiteral("Wartość 1 [m2] działki od :"), ED_WARTOSC_M2_OD, QStringLiteral("do :"),
         ed_WARTOSC_M2_DO);
    grid->addWidget(cbWartosc, row, 0, 1, 2);
    grid->addWidget(dblWartosc, row++, 2, 1, 2);
    grid->addWidget(lbZASOB, row, 0);
    grid->addWidget(dblZASOB, row, 1);
    grid->addWidget(cbUwzgledniac, row, 2);
    grid->addWidget(cbWlasnoscGminy, row++, 3);
    line(QStringLiteral("Uwagi :"), edUwagi);
    line(QStringLiteral("Data aktualizacji opłaty: Od:"), me_data_akt_oplaty_od, QStringLiteral("Do:"),
         me_data_akt_oplaty_do);

    auto *gbZ = new QGroupBox(QStringLiteral("Uwzględniaj działki z :"), this);
    auto *gbBez = new QGroupBox(QStringLiteral("Uwzględniaj działki bez :"), this);
    auto *zLayout = new QVBoxLayout(gbZ);
    auto *bezLayout = new QVBoxLayout(gbBez);
    top->addWidget(gbZ, 1);
    top->addWidget(gbBez, 1);
    auto z = [&](const char *name, const char *caption) {
        QCheckBox *c = check(name, QString::fromUtf8(caption), gbZ);
        zLayout->addWidget(c);
        return c;
    };
    auto bez = [&](const char *name, const char *caption) {
        QCheckBox *c = check(name, QString::fromUtf8(caption), gbBez);
        bezLayout->addWidget(c);
        return c;
    };
    cbOgrPrawoZ = z("cbOgrPrawoZ", "Z ogr. prawem");
    cbOgrPrawoBez = bez("cbOgrPrawoBez", "Bez ogr. prawa");
    cbPlanZagZ = z("cbPlanZagZ", "Z planem zagospod.");
    cbPlanZagBez = bez("cbPlanZagBez", "Bez planu zagospod.");
    cbUzbrojenieZ = z("cbUzbrojenieZ", "Z uzbrojeniem");
    cbUzbrojenieBez = bez("cbUzbrojenieBez", "Bez uzbrojenia");
    cbUmowyZ = z("cbUmowyZ", "Z umowami");
    cbUmowyBez = bez("cbUmowyBez", "Bez umów");
    cbRoszczeniaZ = z("cbRoszczeniaZ", "Z roszczeniami");
    cbRoszczeniaBez = bez("cbRoszczeniaBez", "Bez roszczeń");
    cbPostepowaniaZ = z("cbPostepowaniaZ", "Z postępowaniami");
    cbPostepowaniaBez = bez("cbPostepowaniaBez", "Bez postępowań");
    cbPlanWykZ = z("cbPlanWykZ", "Z planem wykorzystania");
    cbPlanWykBez = bez("cbPlanWykBez", "Bez planu wykorzystania");
    cbWycenyZ = z("cbWycenyZ", "Z wycenami");
    CBWYCENY = bez("CBWYCENY", "Bez wycen");
    cbZdok = z("cbZdok", "Z dokumentami");
    cbBEZdok = bez("cbBEZdok", "Bez dokumentów");
    ckKlasouzytkiIN = z("ckKlasouzytkiIN", "Działki z użytkami");
    ckKlasouzytkiNOTIN = bez("ckKlasouzytkiNOTIN", "Działki bez użytków");
    chbxZnrInwentarzowym = z("chbxZnrInwentarzowym", "Z nr inwentarzowym");
    chbxBezNrInwentarzowego = bez("chbxBezNrInwentarzowego", "Bez nr inwentarzowego");
    ckbZnazwaUnik = z("ckbZnazwaUnik", "Z nazwą unikalną");
    ckbBezNazwyUnik = bez("ckbBezNazwyUnik", "Bez nazwy unikalnej");

    // ---- tabs ----------------------------------------------------------
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(PageControl1, 1);
    auto tab = [&](const QString &caption) {
        auto *w = new QWidget(PageControl1);
        PageControl1->addTab(w, caption);
        return w;
    };
    auto groupIn = [&](QWidget *page, const QString &caption) {
        auto *layout = new QVBoxLayout(page);
        auto *g = new QGroupBox(caption, page);
        layout->addWidget(g);
        layout->addStretch();
        g->setVisible(false);
        return g;
    };

    tsZmiany = tab(QStringLiteral("Zmiany"));
    {
        auto *l = new QVBoxLayout(tsZmiany);
        mdZ = new platform::db::QueryModel(QZ, this);
        mdZ->setColumns({{"rodzaj_zmiany", "Rodzaj zmiany"}, {"data_start", "Data pocz."},
                         {"data_end", "Data kon."}, {"sygnatura", "Sygnatura dok."},
                         {"rodzaj_dokumentu", "Rodzaj dok."}, {"data_dok", "Data dok."},
                         {"zrodlo_dokumentu", "Źródło dok."}});
        gridZ = new platform::ui::DBGrid(mdZ, tsZmiany);
        gridZ->setObjectName(QStringLiteral("gridZ"));
        l->addWidget(gridZ, 1);
        cbZMdz_wartosc = check("cbZMdz_wartosc", QStringLiteral("Działki o zmienionej wartości w zmianie"), tsZmiany);
        cbZMosoba_dopis = check("cbZMosoba_dopis", QStringLiteral("Osoby dopisane/zmienione zmianą"), tsZmiany);
        CBZMfiltr_osoby = check("CBZMfiltr_osoby", QStringLiteral("Ogranicz listę osób"), tsZmiany);
        auto *boxes = new QHBoxLayout;
        boxes->addWidget(cbZMdz_wartosc);
        boxes->addWidget(cbZMosoba_dopis);
        boxes->addWidget(CBZMfiltr_osoby);
        l->addLayout(boxes);
    }

    tsPlanWyk = tab(QStringLiteral("Plan wyk. nieruchomości"));
    gbPlanWyk = groupIn(tsPlanWyk, QStringLiteral("Plan wyk. nieruchomości"));
    {
        auto *f = new QFormLayout(gbPlanWyk);
        edROK_od = edit("edROK_od", gbPlanWyk);
        edROK_do = edit("edROK_do", gbPlanWyk);
        cbRodzaj_plan = named(dictionary(28), "cbRodzaj_plan");
        edPlan_opis = edit("edPlan_opis", gbPlanWyk);
        f->addRow(QStringLiteral("Rok od :"), edROK_od);
        f->addRow(QStringLiteral("Rok do :"), edROK_do);
        f->addRow(QStringLiteral("Rodzaj :"), cbRodzaj_plan);
        f->addRow(QStringLiteral("Opis :"), edPlan_opis);
    }

    tsUmowy = tab(QStringLiteral("Umowy"));
    gbUmowa = groupIn(tsUmowy, QStringLiteral("Umowa"));
    {
        auto *f = new QFormLayout(gbUmowa);
        cbRodzaj = named(dictionary(26), "cbRodzaj");
        edSygnatura = edit("edSygnatura", gbUmowa);
        edData_OD = dateEdit("edData_OD", gbUmowa);
        edData_DO = dateEdit("edData_DO", gbUmowa);
        edData_koniec_OD = dateEdit("edData_koniec_OD", gbUmowa);
        edData_koniec_DO = dateEdit("edData_koniec_DO", gbUmowa);
        cbSposob = named(dictionary(27), "cbSposob");
        edOPIS = edit("edOPIS", gbUmowa);
        f->addRow(QStringLiteral("Rodzaj umowy :"), cbRodzaj);
        f->addRow(QStringLiteral("Sygnatura :"), edSygnatura);
        f->addRow(QStringLiteral("Data umowy od :"), edData_OD);
        f->addRow(QStringLiteral("do :"), edData_DO);
        f->addRow(QStringLiteral("Data zakończ. od :"), edData_koniec_OD);
        f->addRow(QStringLiteral("Data zakończ. do :"), edData_koniec_DO);
        f->addRow(QStringLiteral("Sposób wykorzystania przedm. umowy :"), cbSposob);
        f->addRow(QStringLiteral("Opis :"), edOPIS);
    }

    tsRoszczenia = tab(QStringLiteral("Roszczenia"));
    gbRoszczenie = groupIn(tsRoszczenia, QStringLiteral("Roszczenie"));
    {
        auto *f = new QFormLayout(gbRoszczenie);
        cbRodzajRoszczenia = named(dictionary(24), "cbRodzajRoszczenia");
        edTrescRoszczenia = edit("edTrescRoszczenia", gbRoszczenie);
        f->addRow(QStringLiteral("Rodzaj :"), cbRodzajRoszczenia);
        f->addRow(QStringLiteral("Treść :"), edTrescRoszczenia);
    }
    tsPostepowania = tab(QStringLiteral("Postępowania"));
    gbPostepowanie = groupIn(tsPostepowania, QStringLiteral("Postepowanie"));
    {
        auto *f = new QFormLayout(gbPostepowanie);
        cbRodzajPostepowania = named(dictionary(25), "cbRodzajPostepowania");
        edTrescPostepowania = edit("edTrescPostepowania", gbPostepowanie);
        f->addRow(QStringLiteral("Rodzaj :"), cbRodzajPostepowania);
        f->addRow(QStringLiteral("Treść :"), edTrescPostepowania);
    }

    tsAdresy = tab(QStringLiteral("Adresy"));
    {
        auto *f = new QFormLayout(tsAdresy);
        cbULICA = named(listOf(QUL, "nazwa"), "cbULICA");
        Ed_nrd = edit("Ed_nrd", tsAdresy);
        f->addRow(QStringLiteral("Ulica :"), cbULICA);
        f->addRow(QStringLiteral("Numer domu :"), Ed_nrd);
    }

    tsWyceny = tab(QStringLiteral("Wyceny"));
    gbWycena = groupIn(tsWyceny, QStringLiteral("Wycena"));
    {
        auto *f = new QFormLayout(gbWycena);
        ED_DATA_WYCENY_OD = dateEdit("ED_DATA_WYCENY_OD", gbWycena);
        ED_DATA_WYCENY_DO = dateEdit("ED_DATA_WYCENY_DO", gbWycena);
        ED_RODZAJ_WYCENY = named(dictionary(2), "ED_RODZAJ_WYCENY");
        chbxWartoscEwidencyna = check("chbxWartoscEwidencyna", QStringLiteral("Wartośc ewidencyjna/księgowa"), gbWycena);
        f->addRow(QStringLiteral("Data wyceny od :"), ED_DATA_WYCENY_OD);
        f->addRow(QStringLiteral("do :"), ED_DATA_WYCENY_DO);
        f->addRow(QStringLiteral("Metoda ustalenia wartości :"), ED_RODZAJ_WYCENY);
        f->addRow(chbxWartoscEwidencyna);
    }

    tsDokumenty = tab(QStringLiteral("Dokumenty"));
    gbDokument = groupIn(tsDokumenty, QStringLiteral("Dokument"));
    {
        auto *g = new QGridLayout(gbDokument);
        CheckListBox2 = new CheckListBox(gbDokument);
        CheckListBox2->setObjectName(QStringLiteral("CheckListBox2"));
        ED_SYGNATURA_DOK = edit("ED_SYGNATURA_DOK", gbDokument);
        ed_Zrodlo1 = named(dictionary(11), "ed_Zrodlo1");
        ED_OPIS_DOK = edit("ED_OPIS_DOK", gbDokument);
        ED_DATA_DOK_OD = dateEdit("ED_DATA_DOK_OD", gbDokument);
        ED_DATA_DOK_DO = dateEdit("ED_DATA_DOK_DO", gbDokument);
        ED_DATA_WPLYWU_OD = dateEdit("ED_DATA_WPLYWU_OD", gbDokument);
        ED_DATA_WPLYWU_DO = dateEdit("ED_DATA_WPLYWU_DO", gbDokument);
        ED_DATA_UPRAW_OD = dateEdit("ED_DATA_UPRAW_OD", gbDokument);
        ED_DATA_UPRAW_DO = dateEdit("ED_DATA_UPRAW_DO", gbDokument);
        g->addWidget(CheckListBox2, 0, 0, 7, 1);
        int r = 0;
        auto pairRow = [&](const QString &a, QWidget *wa, const QString &b, QWidget *wb) {
            g->addWidget(new QLabel(a, gbDokument), r, 1);
            g->addWidget(wa, r, 2);
            if (wb) {
                g->addWidget(new QLabel(b, gbDokument), r, 3);
                g->addWidget(wb, r, 4);
            }
            ++r;
        };
        pairRow(QStringLiteral("Sygnatura :"), ED_SYGNATURA_DOK, QString(), nullptr);
        pairRow(QStringLiteral("Źródło :"), ed_Zrodlo1, QString(), nullptr);
        pairRow(QStringLiteral("Opis :"), ED_OPIS_DOK, QString(), nullptr);
        pairRow(QStringLiteral("Data dokumentu od :"), ED_DATA_DOK_OD, QStringLiteral("do :"), ED_DATA_DOK_DO);
        pairRow(QStringLiteral("Data wplywu od :"), ED_DATA_WPLYWU_OD, QStringLiteral("do :"), ED_DATA_WPLYWU_DO);
        pairRow(QStringLiteral("Data upraw. od :"), ED_DATA_UPRAW_OD, QStringLiteral("do :"), ED_DATA_UPRAW_DO);
    }

    tsUzbrojenie = tab(QStringLiteral("Uzbrojenie"));
    gbUzbrojenie = groupIn(tsUzbrojenie, QStringLiteral("Uzbrojenie"));
    {
        auto *f = new QFormLayout(gbUzbrojenie);
        cbUzbrojenie = named(dictionary(23), "cbUzbrojenie");
        edOpisUzbrojenie = edit("edOpisUzbrojenie", gbUzbrojenie);
        f->addRow(QStringLiteral("Rodzaj uzbrojenia :"), cbUzbrojenie);
        f->addRow(QStringLiteral("Opis :"), edOpisUzbrojenie);
    }

    tsRGR = tab(QStringLiteral("Rodzaje użytkowania"));
    {
        auto *h = new QHBoxLayout(tsRGR);
        auto *f = new QFormLayout;
        h->addLayout(f, 1);
        edKRST = named(listOf(QKRST, "krst"), "edKRST");
        edGrupaN = named(listOf(QRGR, "opis"), "edGrupaN");
        Ed_uzytk_opis = edit("Ed_uzytk_opis", tsRGR);
        cbBezGrupRodzajowych = check("cbBezGrupRodzajowych", QStringLiteral("Bez grup rodzajowych"), tsRGR);
        f->addRow(QStringLiteral("KRŚT :"), edKRST);
        f->addRow(QStringLiteral("Grupa nadrzędna :"), edGrupaN);
        f->addRow(QStringLiteral("Opis użytkowania :"), Ed_uzytk_opis);
        f->addRow(cbBezGrupRodzajowych);
        auto *gbWiele = new QGroupBox(QStringLiteral("Wiele"), tsRGR);
        auto *v = new QVBoxLayout(gbWiele);
        h->addWidget(gbWiele, 1);
        cbGrupy = check("cbGrupy", QStringLiteral("Uwzględniać"), gbWiele);
        rbGrupyZ = new QRadioButton(QStringLiteral("działki Z"), gbWiele);
        rbGrupyBez = new QRadioButton(QStringLiteral("działki &Bez"), gbWiele);
        rbGrupyZ->setChecked(true);
        clGrupy = new CheckListBox(gbWiele);
        clGrupy->setObjectName(QStringLiteral("clGrupy"));
        v->addWidget(cbGrupy);
        v->addWidget(rbGrupyZ);
        v->addWidget(rbGrupyBez);
        v->addWidget(clGrupy, 1);
    }

    tsPlan = tab(QStringLiteral("Plan"));
    gbPlanZag = groupIn(tsPlan, QStringLiteral("Plan zagospodarowania"));
    {
        auto *f = new QFormLayout(gbPlanZag);
        ED_PLAN_SYMBOL = edit("ED_PLAN_SYMBOL", gbPlanZag);
        ED_PLAN_TRESC = edit("ED_PLAN_TRESC", gbPlanZag);
        ED_PLAN_INFO = edit("ED_PLAN_INFO", gbPlanZag);
        f->addRow(QStringLiteral("Symbol ustaleń :"), ED_PLAN_SYMBOL);
        f->addRow(QStringLiteral("Treść ustaleń :"), ED_PLAN_TRESC);
        f->addRow(QStringLiteral("Informacje - zalecenia :"), ED_PLAN_INFO);
    }

    tsPrawa = tab(QStringLiteral("&Ogr. pra&wa rzeczowe"));
    gbOgrPrawo = groupIn(tsPrawa, QStringLiteral("Ograniczone prawo rzeczowe"));
    {
        auto *f = new QFormLayout(gbOgrPrawo);
        edPrawaRodzaj = named(dictionary(5), "edPrawaRodzaj");
        ED_PRAWA_OPIS = edit("ED_PRAWA_OPIS", gbOgrPrawo);
        f->addRow(QStringLiteral("Rodzaj :"), edPrawaRodzaj);
        f->addRow(QStringLiteral("Opis :"), ED_PRAWA_OPIS);
    }

    tsUzytki = tab(QStringLiteral("Użytki"));
    {
        auto *v = new QVBoxLayout(tsUzytki);
        ckSelAllUzytki = check("ckSelAllUzytki", QStringLiteral("Zaznacz wszystkie"), tsUzytki);
        clbUzytki = new CheckListBox(tsUzytki);
        clbUzytki->setObjectName(QStringLiteral("clbUzytki"));
        v->addWidget(ckSelAllUzytki);
        v->addWidget(clbUzytki, 1);
        ckSelAllUzytki->setVisible(false);
        clbUzytki->setVisible(false);
    }

    tsOplaty = tab(QStringLiteral("Opłaty"));
    {
        auto *v = new QVBoxLayout(tsOplaty);
        CBoplaty = check("CBoplaty", QStringLiteral("Uwzględniać opłaty ?"), tsOplaty);
        v->addWidget(CBoplaty);
        gbOplaty = new QGroupBox(tsOplaty);
        gbOplaty->setVisible(false);
        v->addWidget(gbOplaty, 1);
        auto *g = new QHBoxLayout(gbOplaty);
        auto *left = new QVBoxLayout;
        g->addLayout(left);
        rbZOplatami = new QRadioButton(QStringLiteral("Z opłatami"), gbOplaty);
        rbBezOplat = new QRadioButton(QStringLiteral("BEZ opłat"), gbOplaty);
        rbZOplatami->setChecked(true);
        cbRaty = check("cbRaty", QStringLiteral("Uwzględniać raty?"), gbOplaty);
        cbRaty->setEnabled(false);
        gbVAT = new QGroupBox(gbOplaty);
        auto *vatLayout = new QVBoxLayout(gbVAT);
        rbZVAT = new QRadioButton(QStringLiteral("Z VAT"), gbVAT);
        rbBezVAT = new QRadioButton(QStringLiteral("Bez VAT"), gbVAT);
        checkLBVAT = new CheckListBox(gbVAT);
        checkLBVAT->setObjectName(QStringLiteral("checkLBVAT"));
        checkLBVAT->setVisible(false);
        vatLayout->addWidget(rbZVAT);
        vatLayout->addWidget(rbBezVAT);
        vatLayout->addWidget(checkLBVAT, 1);
        left->addWidget(rbZOplatami);
        left->addWidget(rbBezOplat);
        left->addWidget(cbRaty);
        left->addWidget(gbVAT, 1);
        pnStawki = new QWidget(gbOplaty);
        g->addWidget(pnStawki, 1);
        auto *p = new QVBoxLayout(pnStawki);
        cbCykl = check("cbCykl", QStringLiteral("Opłata cykliczna"), pnStawki);
        p->addWidget(cbCykl);
        auto *gbPrzypisy = new QGroupBox(QStringLiteral("Rodzaj przypisów"), pnStawki);
        auto *pv = new QVBoxLayout(gbPrzypisy);
        cbPrzypisyUwzgl = check("cbPrzypisyUwzgl", QStringLiteral("Uwzględniać"), gbPrzypisy);
        pv->addWidget(cbPrzypisyUwzgl);
        p->addWidget(gbPrzypisy);
        gbCykl = new QGroupBox(pnStawki);
        gbCykl->setVisible(false);
        auto *cv = new QHBoxLayout(gbCykl);
        auto *gbStawka = new QGroupBox(QStringLiteral("Stawka %"), gbCykl);
        auto *sv = new QVBoxLayout(gbStawka);
        cklbStawkiProc = new CheckListBox(gbStawka);
        cklbStawkiProc->setObjectName(QStringLiteral("cklbStawkiProc"));
        sv->addWidget(cklbStawkiProc);
        auto *gbBonifikata = new QGroupBox(QStringLiteral("Bonifikata"), gbCykl);
        auto *bv = new QVBoxLayout(gbBonifikata);
        cbZnizka = check("cbZnizka", QStringLiteral("Uwzgledniać"), gbBonifikata);
        edZNIZKA = edit("edZNIZKA", gbBonifikata);
        bv->addWidget(cbZnizka);
        bv->addWidget(edZNIZKA);
        cv->addWidget(gbStawka);
        cv->addWidget(gbBonifikata);
        p->addWidget(gbCykl, 1);
    }

    tsWladajacy = tab(QStringLiteral("Władający"));
    {
        auto *h = new QHBoxLayout(tsWladajacy);
        auto *gbOsoba = new QGroupBox(QStringLiteral("Osoba"), tsWladajacy);
        auto *ov = new QVBoxLayout(gbOsoba);
        pcOsoba = new QTabWidget(gbOsoba);
        ov->addWidget(pcOsoba);
        h->addWidget(gbOsoba, 1);
        auto *fizyczna = new QWidget(pcOsoba);
        auto *prawna = new QWidget(pcOsoba);
        pcOsoba->addTab(fizyczna, QStringLiteral("Fizyczna"));
        pcOsoba->addTab(prawna, QStringLiteral("Prawna"));
        auto *ff = new QFormLayout(fizyczna);
        cbNazwisko = named(dictionary(16), "cbNazwisko");
        cbImie = named(dictionary(17), "cbImie");
        cbPESEL = named(listOf(QPESEL, "pesel"), "cbPESEL");
        cbINNY = named(listOf(QFINNY, "dokument"), "cbINNY");
        cbMiastoF = named(listOf(QM, "nazwa"), "cbMiastoF");
        cbULICAF = named(listOf(QUL, "nazwa"), "cbULICAF");
        cbKODPF = edit("cbKODPF", fizyczna);
        edNRDF = edit("edNRDF", fizyczna);
        ednrMF = edit("ednrMF", fizyczna);
        ff->addRow(QStringLiteral("Nazwisko :"), cbNazwisko);
        ff->addRow(QStringLiteral("Imię :"), cbImie);
        ff->addRow(QStringLiteral("PESEL :"), cbPESEL);
        ff->addRow(QStringLiteral("Inny ID:"), cbINNY);
        ff->addRow(QStringLiteral("Miasto :"), cbMiastoF);
        ff->addRow(QStringLiteral("Ulica :"), cbULICAF);
        ff->addRow(QStringLiteral("Kod pocztowy :"), cbKODPF);
        ff->addRow(QStringLiteral("NRD:"), edNRDF);
        ff->addRow(QStringLiteral("M:"), ednrMF);
        auto *fp = new QFormLayout(prawna);
        edNazwaP1 = named(listOf(QOSP, "nazwa"), "edNazwaP1");
        cbNIP = named(listOf(QNIP, "nip"), "cbNIP");
        cbREGON = named(listOf(QREGON, "regon"), "cbREGON");
        cbMiastoP = named(listOf(QM, "nazwa"), "cbMiastoP");
        cbUlicaP = named(listOf(QUL, "nazwa"), "cbUlicaP");
        cbKODPP = edit("cbKODPP", prawna);
        edNrdP = edit("edNrdP", prawna);
        edNrLP = edit("edNrLP", prawna);
        fp->addRow(QStringLiteral("Nazwa :"), edNazwaP1);
        fp->addRow(QStringLiteral("NIP:"), cbNIP);
        fp->addRow(QStringLiteral("REGON:"), cbREGON);
        fp->addRow(QStringLiteral("Miasto :"), cbMiastoP);
        fp->addRow(QStringLiteral("Ulica :"), cbUlicaP);
        fp->addRow(QStringLiteral("Kod pocztowy :"), cbKODPP);
        fp->addRow(QStringLiteral("NRD:"), edNrdP);
        fp->addRow(QStringLiteral("M:"), edNrLP);

        auto *f = new QFormLayout;
        h->addLayout(f, 1);
        cbKCH = named(dictionary(6), "cbKCH");
        edLICZNIK = edit("edLICZNIK", tsWladajacy);
        edMIANOWNIK = edit("edMIANOWNIK", tsWladajacy);
        cbRODZAJ_OSOBY = named(dictionary(12), "cbRODZAJ_OSOBY");
        edOsob = edit("edOsob", tsWladajacy);
        edteczka = edit("edteczka", tsWladajacy);
        const char *slash = platform::ui::EditMask::SlashDate;
        edOP_POCZ_OD = dateEdit("edOP_POCZ_OD", tsWladajacy, slash);
        edOP_POCZ_DO = dateEdit("edOP_POCZ_DO", tsWladajacy, slash);
        edOP_KON_OD = dateEdit("edOP_KON_OD", tsWladajacy, slash);
        edOP_KON_DO = dateEdit("edOP_KON_DO", tsWladajacy, slash);
        auto *share = new QHBoxLayout;
        share->addWidget(edLICZNIK);
        share->addWidget(new QLabel(QStringLiteral("/"), tsWladajacy));
        share->addWidget(edMIANOWNIK);
        f->addRow(QStringLiteral("Charakter władania :"), cbKCH);
        f->addRow(QStringLiteral("Udział :"), share);
        f->addRow(QStringLiteral("Rodzaj osoby :"), cbRODZAJ_OSOBY);
        f->addRow(QStringLiteral("Ilość osób :"), edOsob);
        f->addRow(QStringLiteral("Teczka :"), edteczka);
        f->addRow(new QLabel(QStringLiteral("Okres prawa"), tsWladajacy));
        f->addRow(QStringLiteral("Początek prawa od :"), edOP_POCZ_OD);
        f->addRow(QStringLiteral("do :"), edOP_POCZ_DO);
        f->addRow(QStringLiteral("Koniec prawa od :"), edOP_KON_OD);
        f->addRow(QStringLiteral("do :"), edOP_KON_DO);
    }

    tsCharakter = tab(QStringLiteral("Char. władania"));
    {
        auto *v = new QVBoxLayout(tsCharakter);
        CBCharaktery = check("CBCharaktery", QStringLiteral("Uwzględniać ?"), tsCharakter);
        rbCharakterZ = new QRadioButton(QStringLiteral("Działki Z"), tsCharakter);
        rbCharakterBez = new QRadioButton(QStringLiteral("Działki BEZ "), tsCharakter);
        rbCharakterZ->setChecked(true);
        LBcharakter = new CheckListBox(tsCharakter);
        LBcharakter->setObjectName(QStringLiteral("LBcharakter"));
        v->addWidget(CBCharaktery);
        v->addWidget(rbCharakterZ);
        v->addWidget(rbCharakterBez);
        v->addWidget(LBcharakter, 1);
    }

    tsUnikalne = tab(QStringLiteral("Nazwy unikalne"));
    {
        auto *f = new QFormLayout(tsUnikalne);
        cbSlownikUnik = new LazyComboBox([](QComboBox *box) {
            box->clear();
            WypelnijOpisyUnikalne(box);
        }, false, this, true);
        cbSlownikUnik->setObjectName(QStringLiteral("cbSlownikUnik"));
        btnSlownikUnik = new QPushButton(QStringLiteral("Słownik..."), tsUnikalne);
        f->addRow(QStringLiteral("Nazwa unikalna:"), cbSlownikUnik);
        f->addRow(btnSlownikUnik);
    }

    // ---- bottom panel --------------------------------------------------
    auto *bottom = new QHBoxLayout;
    main->addLayout(bottom);
    cbSort = named(new QComboBox(this), "cbSort");
    cbSort->addItems({QStringLiteral("Jedn.ewid.,numer obrębu,działka"),
                      QStringLiteral("Jedn.ewid.,numer obrębu,arkusz,działka"),
                      QStringLiteral("Działka, numer obrębu, jedn.ewid."),
                      QStringLiteral("Działka, arkusz, numer obrebu, jedn.ewid.")});
    cbUsuniete = check("cbUsuniete", QStringLiteral("Obiekty (Działki, Podmoty itp.) Usunięte ?"), this);
    BitBtn1 = new QPushButton(QStringLiteral("Szukaj"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Wyczyść"), this);
    BitBtn3 = new QPushButton(QStringLiteral("Anuluj"), this);
    BitBtn1->setDefault(true);
    bottom->addWidget(new QLabel(QStringLiteral("Sort :"), this));
    bottom->addWidget(cbSort);
    bottom->addWidget(cbUsuniete);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);

    // ---- handlers ------------------------------------------------------
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(QJE, &Query::scrolled, this, [this] { QJEAfterScroll(); });
    pair(cbOgrPrawoZ, cbOgrPrawoBez, gbOgrPrawo, tsPrawa);
    pair(cbPlanZagZ, cbPlanZagBez, gbPlanZag, tsPlan);
    pair(cbUzbrojenieZ, cbUzbrojenieBez, gbUzbrojenie, tsUzbrojenie);
    pair(cbUmowyZ, cbUmowyBez, gbUmowa, tsUmowy);
    pair(cbRoszczeniaZ, cbRoszczeniaBez, gbRoszczenie, tsRoszczenia);
    pair(cbPostepowaniaZ, cbPostepowaniaBez, gbPostepowanie, tsPostepowania);
    pair(cbPlanWykZ, cbPlanWykBez, gbPlanWyk, tsPlanWyk);
    pair(cbWycenyZ, CBWYCENY, gbWycena, tsWyceny);
    connect(cbZdok, &QCheckBox::toggled, this, [this] { otherPair(cbZdok, cbBEZdok); });
    connect(cbBEZdok, &QCheckBox::toggled, this, [this] { otherPair(cbBEZdok, cbZdok); });
    connect(ckKlasouzytkiIN, &QCheckBox::toggled, this, [this] { landUsePair(ckKlasouzytkiIN, ckKlasouzytkiNOTIN); });
    connect(ckKlasouzytkiNOTIN, &QCheckBox::toggled, this, [this] { landUsePair(ckKlasouzytkiNOTIN, ckKlasouzytkiIN); });
    connect(chbxZnrInwentarzowym, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            const QSignalBlocker b(chbxBezNrInwentarzowego);
            chbxBezNrInwentarzowego->setChecked(false);
        }
    });
    connect(chbxBezNrInwentarzowego, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            const QSignalBlocker b(chbxZnrInwentarzowym);
            chbxZnrInwentarzowym->setChecked(false);
        }
    });
    connect(ckbZnazwaUnik, &QCheckBox::toggled, this, [this] { uniquePair(ckbZnazwaUnik, ckbBezNazwyUnik); });
    connect(ckbBezNazwyUnik, &QCheckBox::toggled, this, [this] { uniquePair(ckbBezNazwyUnik, ckbZnazwaUnik); });
    connect(ckSelAllUzytki, &QCheckBox::toggled, this, [this] { ckSelAllUzytkiClick(); });
    connect(CBoplaty, &QCheckBox::toggled, this, [this] { CBoplatyClick(); });
    connect(rbZOplatami, &QRadioButton::toggled, this, [this] { RGoplatyClick(); });
    connect(rbZVAT, &QRadioButton::toggled, this, [this] { rgVATClick(); });
    connect(rbBezVAT, &QRadioButton::toggled, this, [this] { rgVATClick(); });
    connect(cbCykl, &QCheckBox::toggled, this, [this] { cbCyklClick(); });
    connect(cklbStawkiProc, &CheckListBox::checkChanged, this, [this] { cklbStawkiProcClickCheck(); });
    connect(btnSlownikUnik, &QPushButton::clicked, this, [this] {
        if (ShowSlownikUnik())
            ShowSlownikUnik()(this);
    });
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// A pair of the group boxes "z"/"bez": one at a time, showing its group box
// and its tab.
void TfmFILTR_dzialka::pair(QCheckBox *z, QCheckBox *bez, QGroupBox *box, QWidget *tabPage)
{
    auto clicked = [this, box, tabPage](QCheckBox *self, QCheckBox *other) {
        if (self->isChecked()) {
            {
                const QSignalBlocker b(other);
                other->setChecked(false);
            }
            box->setVisible(true);
            PageControl1->setCurrentWidget(tabPage);
        } else if (!other->isChecked()) {
            box->setVisible(false);
        }
    };
    connect(z, &QCheckBox::toggled, this, [=] { clicked(z, bez); });
    connect(bez, &QCheckBox::toggled, this, [=] { clicked(bez, z); });
}

void TfmFILTR_dzialka::otherPair(QCheckBox *clicked, QCheckBox *other)
{
    {
        const QSignalBlocker b(other);
        other->setChecked(false);
    }
    gbDokument->setVisible(clicked->isChecked());
    PageControl1->setCurrentWidget(tsDokumenty);
}

void TfmFILTR_dzialka::landUsePair(QCheckBox *clicked, QCheckBox *other)
{
    {
        const QSignalBlocker b(other);
        other->setChecked(false);
    }
    if (clicked->isChecked())
        WypelnijUzytki(static_cast<QListWidget *>(clbUzytki));
    clbUzytki->setVisible(clicked->isChecked());
    ckSelAllUzytki->setVisible(clicked->isChecked());
    PageControl1->setCurrentWidget(tsUzytki);
}

void TfmFILTR_dzialka::uniquePair(QCheckBox *clicked, QCheckBox *other)
{
    if (clicked->isChecked()) {
        const QSignalBlocker b(other);
        other->setChecked(false);
    }
    PageControl1->setCurrentWidget(tsUnikalne);
}

void TfmFILTR_dzialka::ckSelAllUzytkiClick()
{
    clbUzytki->setAllChecked(ckSelAllUzytki->isChecked());
}

void TfmFILTR_dzialka::FormCreate()
{
    MoznaZmienic = true;
    kop_ = NowyKod(2);
    sp_rodzaj->openProc();
    QZASOB->open();
    WyczyscKryteria();
    Warunek.clear();
    // The check lists are shown on their tabs at once; the pick lists of the
    // combo boxes fill when they first drop down.
    clGrupy->clearItems();
    QRGR1->open();
    for (QRGR1->first(); !QRGR1->eof(); QRGR1->next())
        clGrupy->addItem(QRGR1->field(QStringLiteral("opis")).toString());
    QRGR1->close();
    CheckListBox2->clearItems();
    QSL->close();
    QSL->setParam(QStringLiteral("typ"), 15);
    QSL->open();
    for (QSL->first(); !QSL->eof(); QSL->next())
        CheckListBox2->addItem(QSL->field(QStringLiteral("OPIS")).toString());
    QSL->close();
    QJE->open();
    if (!QJE->isEmpty()) {
        QJE->first();
        cbEDje->setKeyValue(QJE->field(QStringLiteral("kod")).value());
        QJEAfterScroll();
    }
    if (OstatniaJednostka > 0 && QJE->locate(QStringLiteral("kod"), {OstatniaJednostka}))
        cbEDje->setKeyValue(OstatniaJednostka);
}

void TfmFILTR_dzialka::QJEAfterScroll()
{
    const QString typed = cbEDobreb->currentText();
    cbEDobreb->clear();
    if (!QJE->isActive() || QJE->isEmpty())
        return;
    QO->close();
    QO->setParam(QStringLiteral("kje"), QJE->field(QStringLiteral("kod")).toInt());
    fillFromQuery(QO, cbEDobreb, QStringLiteral("obreb"));
    cbEDobreb->setEditText(typed);
}

void TfmFILTR_dzialka::showEvent(QShowEvent *event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TfmFILTR_dzialka::FormActivate()
{
    WybranyKod = 0;
}

void TfmFILTR_dzialka::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfmFILTR_dzialka::FormClose()
{
    OstatniaJednostka = cbEDje->keyValue().toInt();
    FiltrDzialekZamkniety = true;
}

// "." clears the criteria, except while a text or number is being typed, so
// that "1.5" can be entered; the key goes on to the control either way.
bool TfmFILTR_dzialka::eventFilter(QObject *watched, QEvent *event)
{
    // A key goes first to the focused control, then to its parents while
    // none takes it: only its first receiver decides.
    if (event->type() == QEvent::KeyRelease)
        dotEvent_ = nullptr;
    else if (event->type() == QEvent::KeyPress && event != dotEvent_
             && static_cast<QKeyEvent *>(event)->text() == QLatin1String(".")) {
        dotEvent_ = event;
        QWidget *w = qobject_cast<QWidget *>(watched);
        const auto *combo = qobject_cast<QComboBox *>(w);
        const bool typing = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || (combo && combo->isEditable());
        if (!typing)
            WyczyscKryteria();
    }
    return QDialog::eventFilter(watched, event);
}

void TfmFILTR_dzialka::lbJEDblClick()
{
    cbEDje->setKeyValue(0);
    cbEDobreb->clear();
    cbEDobreb->setEditText(QString());
}

void TfmFILTR_dzialka::lbZASOBDblClick()
{
    dblZASOB->setKeyValue(0);
}

void TfmFILTR_dzialka::WyczyscKryteria()
{
    // Texts of the criteria: every edit and every editable box. The
    // unique-name choice, a pick-only list, stays.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        if (qobject_cast<QComboBox *>(e->parentWidget()))
            continue;
        e->clear();
    }
    for (QComboBox *c : findChildren<QComboBox *>())
        if (c->isEditable())
            c->setEditText(QString());
    for (QCheckBox *c : {cbOgrPrawoZ, cbOgrPrawoBez, cbPlanZagZ, cbPlanZagBez, cbUzbrojenieZ,
                         cbUzbrojenieBez, cbUmowyZ, cbUmowyBez, cbRoszczeniaZ, cbRoszczeniaBez,
                         cbPostepowaniaZ, cbPostepowaniaBez, cbPlanWykZ, cbPlanWykBez, cbWycenyZ,
                         CBWYCENY, cbZdok, cbBEZdok, ckKlasouzytkiIN, ckKlasouzytkiNOTIN,
                         chbxZnrInwentarzowym, chbxBezNrInwentarzowego, ckbZnazwaUnik,
                         ckbBezNazwyUnik, cbBezGrupRodzajowych, cbWartosc, CBoplaty, cbRaty,
                         cbZMdz_wartosc, cbZMosoba_dopis, CBZMfiltr_osoby, CBCharaktery})
        uncheck(c);
    cbEDje->setKeyValue(0);
    dblZASOB->setKeyValue(0);
    dblWartosc->setKeyValue(0);
    cklbStawkiProc->clearItems();
    QZ->close();
}

void TfmFILTR_dzialka::BitBtn2Click()
{
    WyczyscKryteria();
}

void TfmFILTR_dzialka::BitBtn3Click()
{
    Warunek.clear();
    close();
}

void TfmFILTR_dzialka::PageControl1Change()
{
    QWidget *page = PageControl1->currentWidget();
    if (page == tsCharakter)
        fillHoldingKinds();
    else if (page == tsZmiany) {
        if (!QZ->isActive())
            QZ->open();
        gridZ->setFocus();
    } else if (page == tsOplaty)
        fillRates();
}

void TfmFILTR_dzialka::fillHoldingKinds()
{
    if (holdingKindsFilled_)
        return;
    holdingKindsFilled_ = true;
    LBcharakter->clearItems();
    QCH->open();
    for (QCH->first(); !QCH->eof(); QCH->next())
        LBcharakter->addItem(QCH->field(QStringLiteral("opis")).toString());
    QCH->close();
}

void TfmFILTR_dzialka::fillRates()
{
    cklbStawkiProc->clearItems();
    Qstawka->close();
    Qstawka->open();
    for (Qstawka->first(); !Qstawka->eof(); Qstawka->next())
        cklbStawkiProc->addItem(Qstawka->field(QStringLiteral("procent")).toString());
    Qstawka->close();
    cklbStawkiProcClickCheck();
}

void TfmFILTR_dzialka::CBoplatyClick()
{
    gbOplaty->setVisible(CBoplaty->isChecked());
    RGoplatyClick();
    clearRadios({rbZVAT, rbBezVAT});
    rgVATClick();
    cbRaty->setChecked(false);
    cbRaty->setEnabled(CBoplaty->isChecked());
}

void TfmFILTR_dzialka::RGoplatyClick()
{
    const bool with = rbZOplatami->isChecked();
    pnStawki->setVisible(with);
    if (!with)
        cbRaty->setChecked(false);
    cbRaty->setEnabled(with && CBoplaty->isChecked());
    gbVAT->setVisible(with);
    rgVATClick();
}

void TfmFILTR_dzialka::rgVATClick()
{
    const bool with = rbZVAT->isChecked();
    checkLBVAT->setVisible(with);
    checkLBVAT->clearItems();
    checkLBVAT->setSelectAllMenu(false);
    if (!with)
        return;
    QList<PozycjaListy> rates;
    WypelnijStawkiProcentowe(&rates);
    for (const PozycjaListy &rate : std::as_const(rates))
        checkLBVAT->addItem(rate.tekst, rate.obiekt);
    if (checkLBVAT->count() > 0) {
        checkLBVAT->setSelectAllMenu(true);
        checkLBVAT->setAllChecked(true);
    }
}

void TfmFILTR_dzialka::cbCyklClick()
{
    gbCykl->setVisible(cbCykl->isChecked());
    cbPrzypisyUwzgl->setChecked(cbCykl->isChecked());
}

void TfmFILTR_dzialka::cklbStawkiProcClickCheck()
{
    cbPrzypisyUwzgl->setChecked(cklbStawkiProc->checkedCount() > 0);
}

parcels::ParcelFilterCriteria TfmFILTR_dzialka::Kryteria() const
{
    parcels::ParcelFilterCriteria c;
    c.deleted = cbUsuniete->isChecked();
    c.sort = cbSort->currentIndex();
    if (QZ->isActive() && !QZ->isEmpty() && !QZ->eof())
        c.changeKod = QZ->field(QStringLiteral("kod")).toInt();
    c.changedValue = cbZMdz_wartosc->isChecked();
    c.personsOfChange = cbZMosoba_dopis->isChecked();
    c.limitPersons = CBZMfiltr_osoby->isChecked();
    c.remarks = edUwagi->text();
    c.unit = cbEDje->keyValue().toInt();
    c.precinct = text(cbEDobreb);
    c.inventoryNumber = edtNrInwentarzowy->text();
    c.inventory = {chbxZnrInwentarzowym->isChecked(), chbxBezNrInwentarzowego->isChecked()};
    c.stockKind = dblZASOB->keyValue().toInt();
    c.number = edn1->text();
    c.sheet = EDn2->text();
    c.oldNumber = ED_stary_NRDZ->text();
    c.documentFile = EDkarta->text();
    c.acquisition = text(edKomuna1);
    c.areaFrom = ED_pow_OD->text();
    c.areaTo = ED_pow_DO->text();
    c.valueFrom = ED_wartosc_szacunek_OD->text();
    c.valueTo = ED_wartosc_szacunek_DO->text();
    c.valueM2From = ED_WARTOSC_M2_OD->text();
    c.valueM2To = ed_WARTOSC_M2_DO->text();
    c.useValueKind = cbWartosc->isChecked();
    c.valueKind = dblWartosc->keyValue().toInt();
    c.ownership = cbUwzgledniac->isChecked();
    c.street = text(cbULICA);
    c.houseNumber = Ed_nrd->text();
    c.feeUpdateFrom = me_data_akt_oplaty_od->text();
    c.feeUpdateTo = me_data_akt_oplaty_do->text();

    c.planUse = {{cbPlanWykZ->isChecked(), cbPlanWykBez->isChecked()}, edROK_od->text(), edROK_do->text(),
                 text(cbRodzaj_plan), edPlan_opis->text()};
    c.contracts = {{cbUmowyZ->isChecked(), cbUmowyBez->isChecked()}, text(cbRodzaj), edSygnatura->text(),
                   edData_OD->text(), edData_DO->text(), edData_koniec_OD->text(),
                   edData_koniec_DO->text(), text(cbSposob), edOPIS->text()};
    c.claims = {{cbRoszczeniaZ->isChecked(), cbRoszczeniaBez->isChecked()}, text(cbRodzajRoszczenia),
                edTrescRoszczenia->text()};
    c.proceedings = {{cbPostepowaniaZ->isChecked(), cbPostepowaniaBez->isChecked()},
                     text(cbRodzajPostepowania), edTrescPostepowania->text()};
    auto &f = c.fees;
    f.use = CBoplaty->isChecked();
    f.without = rbBezOplat->isChecked();
    f.instalments = cbRaty->isChecked();
    f.charges = cbPrzypisyUwzgl->isChecked();
    f.cyclic = cbCykl->isChecked();
    f.percentages = checkedTexts(cklbStawkiProc);
    f.discountUse = cbZnizka->isChecked();
    f.discount = edZNIZKA->text();
    f.vat = rbZVAT->isChecked() ? parcels::ParcelFilterCriteria::Fees::With
        : rbBezVAT->isChecked() ? parcels::ParcelFilterCriteria::Fees::Without
                                : parcels::ParcelFilterCriteria::Fees::None;
    for (const QVariant &code : checkLBVAT->checkedData())
        f.vatCodes << code.toInt();
    c.landUses = {{ckKlasouzytkiIN->isChecked(), ckKlasouzytkiNOTIN->isChecked()}, checkedTexts(clbUzytki)};
    c.valuations = {{cbWycenyZ->isChecked(), CBWYCENY->isChecked()}, ED_DATA_WYCENY_OD->text(),
                    ED_DATA_WYCENY_DO->text(), text(ED_RODZAJ_WYCENY), chbxWartoscEwidencyna->isChecked()};
    auto &d = c.documents;
    d.boxes = {cbZdok->isChecked(), cbBEZdok->isChecked()};
    if (d.boxes.with || d.boxes.without)
        d.kinds = WarunekRodzajowDokumentow(CheckListBox2, false);
    d.signature = ED_SYGNATURA_DOK->text();
    d.source = text(ed_Zrodlo1);
    d.description = ED_OPIS_DOK->text();
    d.dateFrom = ED_DATA_DOK_OD->text();
    d.dateTo = ED_DATA_DOK_DO->text();
    d.receivedFrom = ED_DATA_WPLYWU_OD->text();
    d.receivedTo = ED_DATA_WPLYWU_DO->text();
    d.validFrom = ED_DATA_UPRAW_OD->text();
    d.validTo = ED_DATA_UPRAW_DO->text();
    c.utilities = {{cbUzbrojenieZ->isChecked(), cbUzbrojenieBez->isChecked()}, text(cbUzbrojenie),
                   edOpisUzbrojenie->text()};
    c.usageGroups = {text(edKRST), text(edGrupaN), Ed_uzytk_opis->text(), cbGrupy->isChecked(),
                     rbGrupyBez->isChecked(), checkedTexts(clGrupy), cbBezGrupRodzajowych->isChecked()};
    c.spatialPlan = {{cbPlanZagZ->isChecked(), cbPlanZagBez->isChecked()}, ED_PLAN_SYMBOL->text(),
                     ED_PLAN_TRESC->text(), ED_PLAN_INFO->text()};
    c.rights = {{cbOgrPrawoZ->isChecked(), cbOgrPrawoBez->isChecked()}, text(edPrawaRodzaj),
                ED_PRAWA_OPIS->text()};

    c.natural = {text(cbNazwisko), text(cbImie), text(cbPESEL), text(cbINNY), text(cbMiastoF),
                 text(cbULICAF), edNRDF->text(), ednrMF->text(), cbKODPF->text()};
    c.legal = {text(edNazwaP1), text(cbNIP), text(cbREGON), text(cbMiastoP), text(cbUlicaP),
               edNrdP->text(), edNrLP->text(), cbKODPP->text()};
    c.holdingKind = text(cbKCH);
    c.uniqueName = cbSlownikUnik->currentIndex() >= 0 ? cbSlownikUnik->currentText() : QString();
    c.withUniqueName = ckbZnazwaUnik->isChecked();
    c.withoutUniqueName = ckbBezNazwyUnik->isChecked();
    c.file = edteczka->text();
    c.personCount = edOsob->text();
    c.holdingKindsUse = CBCharaktery->isChecked();
    c.holdingKindsWithout = rbCharakterBez->isChecked();
    c.holdingKinds = checkedTexts(LBcharakter);
    c.shareNumerator = edLICZNIK->text();
    c.shareDenominator = edMIANOWNIK->text();
    c.personKind = text(cbRODZAJ_OSOBY);
    c.rightStartFrom = edOP_POCZ_OD->text();
    c.rightStartTo = edOP_POCZ_DO->text();
    c.rightEndFrom = edOP_KON_OD->text();
    c.rightEndTo = edOP_KON_DO->text();
    return c;
}

void TfmFILTR_dzialka::BitBtn1Click()
{
    const parcels::ParcelFilterResult r = parcels::buildParcelFilter(Kryteria(), kop_, KodZmiany);
    Sortowanie = r.sortowanie;
    if (r.failed()) {
        platform::ui::messageBox(r.error, r.errorCaption, platform::ui::Icon::Error, platform::ui::btOk);
        if (auto *field = findChild<QWidget *>(r.errorField)) {
            for (QWidget *p = field->parentWidget(); p; p = p->parentWidget())
                if (auto *tabs = qobject_cast<QTabWidget *>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                    if (tabs->indexOf(p) >= 0)
                        tabs->setCurrentWidget(p);
            field->setFocus();
        }
        return;
    }
    if (r.empty)
        return;
    parcels::prepareFilterWorkRows(dmRolvana->ADO, r, kop_);
    if (r.limitToChange > 0)
        WybranyKod = r.limitToChange;
    Warunek = r.warunek;
    TLogger::Log(EventsLogger, QStringLiteral("Filtr:") + Warunek);
    close();
}
