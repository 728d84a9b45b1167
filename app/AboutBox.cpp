/*
 * Builds and shows the modal about dialog. The constructor lays out the splash image, product
 * name, edition and a database version, which is read from the property table through a guarded
 * call, so a query error does not stop the dialog from opening. The address label works as a link:
 * the dialog filters the label's events, underlines it while the mouse is over it, and opens the
 * address with the product path appended when the button is released. ShowAboutBox creates the
 * dialog on the stack and runs it to completion.
 */
#include "app/AboutBox.h"

#include "app/Globals.h"
#include "app/SplashForm.h"
#include "app/dmRolvana.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenFile.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <memory>

namespace {
// Appended to the address shown in the label when it is clicked, so the link opens the product's
// page rather than the site's front page.
const char *const kSciezkaProduktu = "/produkty/klienci-instytucjonalni/kx-velta";
}

QString WersjaBazyDanych()
{
    // The query is created on the shared connection, or on none when the data module does not
    // exist yet. It looks up one property row by name.
    auto q = std::make_unique<platform::db::Query>(dmRolvana ? dmRolvana->ADO : nullptr);
    q->setSql(QStringLiteral("select c_value from DBOPropertiesTbl where c_name = %1")
                  .arg(platform::db::quote(QStringLiteral("DBS_V_Database"))));
    q->open();
    // Only the first row's c_value is used. With no matching row, the warning text is returned
    // instead of an empty string.
    return q->isEmpty() ? QStringLiteral("Brak rekordów!") : q->field("c_value").toString();
}

// The label is created with this text, and WWWClick reads the label back rather than calling this
// again.
QString TAboutBox::AdresWWW() { return QStringLiteral("https://rolvana.example"); }

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent),
      ProgramIcon(new QLabel(this)),
      ProductName(new QLabel(this)),
      Version(new QLabel(this)),
      lblWersjaBazy(new QLabel(QStringLiteral("Wersja bazy danych: "), this)),
      WWW(new QLabel(AdresWWW(), this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("O programie"));
    // Scaled to 160 pixels wide with smooth filtering. The height follows the image's aspect
    // ratio.
    ProgramIcon->setPixmap(QPixmap::fromImage(
        TSplashForm::ObrazSplash().scaledToWidth(160, Qt::SmoothTransformation)));
    WWW->setStyleSheet("color: blue");
    WWW->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the dialog watches the label's events itself in
    // eventFilter.
    WWW->installEventFilter(this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    // The icon spans rows 0 to 3 of column 0, beside the four text rows. The OK button takes row 4
    // across both columns.
    layout->addWidget(ProgramIcon, 0, 0, 4, 1);
    layout->addWidget(ProductName, 0, 1);
    layout->addWidget(Version, 1, 1);
    layout->addWidget(lblWersjaBazy, 2, 1);
    layout->addWidget(WWW, 3, 1);
    layout->addWidget(OKButton, 4, 0, 1, 2, Qt::AlignCenter);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ProductName->setText(QStringLiteral("Nazwa produktu: ") + TytulAplikacji());
    Version->setText(QStringLiteral("Wydanie:      ") + WersjaGlowna + "." + WersjaPodrzedna + "." +
                     WersjaWydania + ".0");
    // A database error is shown, and the box still opens with its design caption.
    platform::ui::deliverGuarded([this] {
        // The version is appended to the caption given in the constructor's initialiser.
        lblWersjaBazy->setText(lblWersjaBazy->text() + WersjaBazyDanych());
        return true;
    });
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only the address label's events are handled here. Every other event goes to the base class.
    if (watched == WWW) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont f = WWW->font();
            // Enter turns the underline on and Leave turns it off, so the label looks like a link
            // only while hovered.
            f.setUnderline(event->type() == QEvent::Enter);
            WWW->setFont(f);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            WWWClick();
            // Returning true consumes the release, so the label does no further handling of it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::WWWClick()
{
    // The target is the label's current text followed by the product path.
    platform::ui::openUrl(QUrl(WWW->text() + QLatin1String(kSciezkaProduktu)));
}

void ShowAboutBox()
{
    // The dialog lives on the stack. exec blocks until it is closed, and the dialog is destroyed
    // when the function returns.
    TAboutBox box;
    box.exec();
}
