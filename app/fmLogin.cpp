/*
 * Runs the login dialog. Its four edits for server, login, password and database are prefilled on
 * each show from the globals or the last-login file. PolaczZBaza checks them, copies them into the
 * globals with PrzepiszDaneLogowania and opens the shared connection of dmRolvana through Polacz.
 * A failed connect reports the error and deletes dmRolvana, so the next attempt builds it again.
 * ZalogujDoBazy picks the start-up path: skip returns true at once; under a debugger the dialog
 * stays hidden and a link chooser is used; otherwise the dialog's OK result decides.
 */
#include "app/fmLogin.h"

#include "app/Globals.h"
#include "app/LastLoginFile.h"
#include "app/Logger.h"
#include "app/SelectDBDlg.h"
#include "app/dmRolvana.h"
#include "app/fmStartWindow.h"
#include "platform/db/Connection.h"
#include "platform/os/Process.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui = platform::ui;

namespace {
QLineEdit *addField(QFormLayout *form, QLabel *&label, const QString &caption, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    label = new QLabel(caption, parent);
    // The buddy lets the label's & shortcut move focus into its edit.
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}
} // namespace

TfmLogin::TfmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fmLogin");
    setWindowTitle(QStringLiteral("Rejestracja do bazy %1").arg(TytulAplikacji()));

    auto *form = new QFormLayout;
    Edit1 = addField(form, lbSerwer, QStringLiteral("&Serwer:"), this);
    Edit2 = addField(form, lbIdentyfikator, QStringLiteral("&Identyfikator:"), this);
    Edit3 = addField(form, lbHaslo, QStringLiteral("&Hasło:"), this);
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4 = addField(form, lbBaza, QStringLiteral("&Baza danych:"), this);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setMinimumWidth(220);

    BitBtn1 = new QPushButton(QStringLiteral("&Zaloguj"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Anuluj"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(BitBtn1, QDialogButtonBox::AcceptRole);
    buttons->addButton(BitBtn2, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &TfmLogin::PolaczZBaza);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmLogin::BitBtn2Click);
    Edit2->setFocus();
}

void TfmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Escape and Enter act through the buttons, so Escape also clears the login globals in
// BitBtn2Click.
void TfmLogin::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        BitBtn2->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BitBtn1->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfmLogin::FormActivate()
{
    // Values already in the globals win over the last-login file; the password is never prefilled.
    if (!BazaSerwer.trimmed().isEmpty()) {
        Edit1->setText(BazaSerwer);
        Edit2->setText(BazaLogin);
        Edit4->setText(NazwaBazy);
        return;
    }
    const std::optional<LastLogin> last = readLastLogin(KatalogRoboczy);
    if (!last) {
        Edit1->setFocus();
        return;
    }
    Edit1->setText(last->server);
    Edit2->setText(last->login);
    // An empty database in the file keeps the current NazwaBazy.
    if (!last->database.isEmpty())
        NazwaBazy = last->database;
    Edit4->setText(NazwaBazy);
}

void TfmLogin::PrzepiszDaneLogowania()
{
    BazaSerwer = Edit1->text();
    BazaLogin = Edit2->text();
    BazaHaslo = Edit3->text();
    NazwaBazy = Edit4->text();
}

void TfmLogin::PolaczZBaza()
{
    const QString caption = QStringLiteral("Rejestracja");
    QString niepelnyLink;
    // Developer mode skips the empty-field checks; if no link is chosen, the edits stay as they
    // were.
    if (TrybDeweloperski) {
        TSelectDBDlg chooser(this);
        chooser.exec();
        if (chooser.LinkChosen && chooser.SelectedLink) {
            Edit1->setText(chooser.SelectedLink->Server);
            Edit2->setText(chooser.SelectedLink->Login);
            Edit3->setText(chooser.SelectedLink->GetPassword());
            Edit4->setText(chooser.SelectedLink->Database);
            niepelnyLink = TSelectDBDlg::BrakiLinku(*chooser.SelectedLink, chooser.FileName());
        }
    } else if (Edit2->text().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Nazwa użytkownika nie może być pusta!"), caption,
                       ui::Icon::Warning);
        Edit2->setFocus();
        return;
    } else if (Edit3->text().trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Hasło nie może być puste!"), caption, ui::Icon::Warning);
        Edit3->setFocus();
        return;
    }
    PrzepiszDaneLogowania();
    // Outside developer mode only login and password were checked, so an empty server ends here
    // without a message.
    if (BazaSerwer.trimmed().isEmpty() || BazaLogin.trimmed().isEmpty()) {
        // A chosen link that cannot connect ends the program; the developer
        // learns why and where to complete it.
        if (!niepelnyLink.isEmpty())
            ui::messageBox(niepelnyLink, caption, ui::Icon::Warning);
        return;
    }
    // Created once on demand and owned by the application object.
    if (!dmRolvana)
        dmRolvana = new TdmRolvana(qApp);

    QString blad;
    {
        // The wait cursor ends with this block, before any message box appears.
        ui::WaitCursor wait;
        try {
            Polacz();
            return;
        } catch (const std::exception &e) {
            // Only std::exception is caught and reported; other throws pass through.
            blad = QString::fromUtf8(e.what());
        }
    }
    // The database the clerk typed, not the program's usual one.
    ui::messageBox(QStringLiteral("Błąd rejestracji do bazy danych %1\n").arg(NazwaBazy.trimmed()) + blad,
                   QStringLiteral("Błąd"), ui::Icon::Error);
    // In developer mode the dialog is never shown, so focus is left alone.
    if (isVisible())
        Edit2->setFocus();
    // A failed connection drops the data module; the next attempt creates a new one.
    delete dmRolvana;
    dmRolvana = nullptr;
}

void TfmLogin::Polacz()
{
    if (fmStartWindow)
        fmStartWindow->KrokPostepu(20);
    // The connection is closed first, so that it opens with the parameters set below.
    if (dmRolvana->ADO->isOpen())
        dmRolvana->ADO->close();
    if (fmStartWindow)
        fmStartWindow->Krok(0, QStringLiteral("Ustawianie łańcucha połączenia..."));
    // The login data go to the driver as separate parameters, so that any
    // character of a password connects.
    dmRolvana->ADO->setParams(TdmRolvana::ParametryZGlobalnych());
    dmRolvana->ADO->setKeepConnection(true);
    dmRolvana->ADO->open();
    TLogger::LogFmt(EventsLogger,
                    QStringLiteral("Połączono do bazy: %s na serwerze: %s przez użytkownika: %s"),
                    {NazwaBazy, BazaSerwer, BazaLogin});
    // Ends exec with Accepted. In developer mode no exec is running, so it only sets the result.
    accept();
}

void TfmLogin::BitBtn2Click()
{
    // The database name stays. With the server emptied, the next FormActivate reads the last-login
    // file again.
    BazaSerwer.clear();
    BazaLogin.clear();
    BazaHaslo.clear();
    reject();
}

bool (*CzyDebuggerPodlaczony)() = &platform::os::debuggerAttached;

bool ZalogujDoBazy(bool skip)
{
    if (skip)
        return true;
    TfmLogin dialog;
    // Set before PolaczZBaza, which reads it to choose the link-chooser path.
    TrybDeweloperski = CzyDebuggerPodlaczony();
    if (TrybDeweloperski) {
        // Only a connection that opened lets the start-up go on; anything else
        // would fail later with a connection that has no server or database.
        dialog.PolaczZBaza();
        return dmRolvana && dmRolvana->ADO->isOpen();
    }
    return dialog.exec() == QDialog::Accepted;
}
