/*
 * Builds the link choice window: a bold heading, a four-column list of links, and OK/Anuluj
 * buttons that accept or reject the dialog. The constructor only lays the window out; the rows are
 * added by the code that fills and shows it.
 */
#include "operators/FR_SelDB.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFR_SelDB::TFR_SelDB(QWidget *parent)
    : QDialog(parent), LB_DostepnePolacz(new QLabel(QStringLiteral("Połączenia dostępne dla operatora "))),
      LV_ListaPolaczen(new QTreeWidget), BT_OK(new QPushButton(QStringLiteral("OK"))),
      BT_Cancel(new QPushButton(QStringLiteral("Anuluj")))
{
    setObjectName(QStringLiteral("FR_SelDB"));
    setWindowTitle(QStringLiteral("Wybór połączenia/bazy"));
    // The label's own font is copied and made bold, so only the heading changes and the dialog's
    // font stays as it is.
    QFont pogrubiona = LB_DostepnePolacz->font();
    pogrubiona.setBold(true);
    LB_DostepnePolacz->setFont(pogrubiona);
    LB_DostepnePolacz->setObjectName(QStringLiteral("LB_DostepnePolacz"));

    LV_ListaPolaczen->setObjectName(QStringLiteral("LV_ListaPolaczen"));
    LV_ListaPolaczen->setHeaderLabels({QStringLiteral("Nazwa połączenia"), QStringLiteral("Domyślne"),
                                       QStringLiteral("Serwer"), QStringLiteral("Baza danych")});
    // The rows are flat, with no tree decoration. A click selects the whole row, and no cell can
    // be edited.
    LV_ListaPolaczen->setRootIsDecorated(false);
    LV_ListaPolaczen->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_ListaPolaczen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 1, "Domyślne", starts at 60 pixels; the other columns keep their default widths.
    LV_ListaPolaczen->setColumnWidth(1, 60);
    // Gives each cell a light grey border, so the rows read as a grid.
    LV_ListaPolaczen->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));

    BT_OK->setObjectName(QStringLiteral("BT_OK"));
    BT_Cancel->setObjectName(QStringLiteral("BT_Cancel"));
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(BT_OK);
    przyciski->addWidget(BT_Cancel);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(LB_DostepnePolacz);
    uklad->addWidget(LV_ListaPolaczen);
    uklad->addLayout(przyciski);
    resize(560, 300);

    connect(BT_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BT_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}
