/*
 * Builds the login window of a connection attempt. It has a name field and a masked password field
 * above OK and Anuluj buttons, which close the dialog as accepted or rejected.
 */
#include "operators/FR_ConnectLgPa.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The widgets are created without parents. The layouts below reparent them to the dialog, which
// then owns and deletes them.
TFR_ConnectLgPa::TFR_ConnectLgPa(QWidget *parent)
    : QDialog(parent), ED_login(new QLineEdit), ED_Password(new QLineEdit),
      OKBtn(new QPushButton(QStringLiteral("OK"))), CancelBtn(new QPushButton(QStringLiteral("Anuluj")))
{
    setObjectName(QStringLiteral("FR_ConnectLgPa"));
    setWindowTitle(QStringLiteral("Logowanie do serwera SQL"));
    ED_login->setObjectName(QStringLiteral("ED_login"));
    ED_Password->setObjectName(QStringLiteral("ED_Password"));
    ED_Password->setEchoMode(QLineEdit::Password);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // OK is the default button, so Enter in either field accepts the dialog.
    OKBtn->setDefault(true);

    auto *pola = new QFormLayout;
    pola->addRow(QStringLiteral("Nazwa"), ED_login);
    pola->addRow(QStringLiteral("Hasło:"), ED_Password);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(OKBtn);
    przyciski->addWidget(CancelBtn);
    auto *uklad = new QVBoxLayout(this);
    uklad->addLayout(pola);
    uklad->addLayout(przyciski);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}
