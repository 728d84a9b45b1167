/*
 * Lists the links in section [SQLConn] of the program's own INI file and lets the developer pick
 * one, edit the file as plain text, or cancel. Each link is a TDatabase owned by links_, and its
 * list item holds a raw pointer to it in Qt::UserRole. Selecting an item sets SelectedLink and
 * LinkChosen, and done() lets OK close the dialog only when both are set. Once the editor closes,
 * LoadLinks rebuilds the list from the file.
 */
#include "app/SelectDBDlg.h"

#include "app/Globals.h"
#include "platform/os/IniFile.h"
#include "platform/os/Process.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui = platform::ui;

namespace {

const QString kSekcja = QStringLiteral("SQLConn");

// The test link of a new link file. It carries no login and no password: the
// developer fills in his own before the first connect.
const QString kSerwerTestowy = QStringLiteral("localhost");
const QString kBazaTestowa = QStringLiteral("Rolvana_SP");

// QSaveFile replaces the target only on commit, so a failed open or write leaves the old file as
// it was; the text is written as UTF-8, and the result is false if any step fails.
bool ZapiszTekst(const QString &plik, const QString &tekst)
{
    QSaveFile f(plik);
    return f.open(QIODevice::WriteOnly) && f.write(tekst.toUtf8()) >= 0 && f.commit();
}

} // namespace

TSelectDBDlg::TSelectDBDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName("SelectDBDlg");
    ListBox1 = new QListWidget(this);
    ListBox1->setMinimumSize(360, 200);
    Label1 = new QLabel(QStringLiteral("Szczegóły połączenia:"), this);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnOK = new QPushButton(QStringLiteral("Login"), this);
    btnOK->setDefault(true);
    // OK starts disabled, and LoadLinks enables it only once at least one link is listed; even
    // then, OK still goes through done().
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    btnOpenFile = new QPushButton(QStringLiteral("Otwórz plik..."), this);
    btnOpenFile->setToolTip(
        QStringLiteral("Otwiera do edycji plik konfiguracyny z linkami do baz danych"));

    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(btnOpenFile);
    przyciski->addStretch();
    przyciski->addWidget(btnOK);
    przyciski->addWidget(btnCancel);
    auto *uklad = new QVBoxLayout(this);
    uklad->addWidget(ListBox1);
    uklad->addWidget(Label1);
    uklad->addLayout(przyciski);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TSelectDBDlg::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TSelectDBDlg::ListBox1DblClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOpenFile, &QPushButton::clicked, this, &TSelectDBDlg::btnOpenFileClick);

    LoadLinks();
}

TSelectDBDlg::~TSelectDBDlg() { FreeLinkObjects(); }

QString TSelectDBDlg::PlikLinkow()
{
    // completeBaseName drops only the last suffix, so a program "prog.v2.exe" gives "prog.v2.ini"
    // in KatalogRoboczy.
    const QString program = QFileInfo(platform::os::executablePath()).completeBaseName();
    return QDir(KatalogRoboczy).absoluteFilePath(program + QStringLiteral(".ini"));
}

QString TSelectDBDlg::BrakiLinku(const TDatabase &link, const QString &plik)
{
    QStringList braki;
    // A server or login made only of blanks counts as missing; when both are missing, the two
    // words are joined by " ani ".
    if (link.Server.trimmed().isEmpty())
        braki << QStringLiteral("serwera");
    if (link.Login.trimmed().isEmpty())
        braki << QStringLiteral("loginu");
    if (braki.isEmpty())
        return QString();
    return QStringLiteral("Połączenie „%1” nie podaje %2, więc program zostanie zakończony.\n"
                          "Uzupełnij je w pliku %3 (przycisk „Otwórz plik...” w oknie wyboru "
                          "bazy danych) i uruchom program ponownie.")
        .arg(link.Description, braki.join(QStringLiteral(" ani ")), plik);
}

void TSelectDBDlg::FreeLinkObjects()
{
    // The items go first, then SelectedLink is cleared, and only then are the links freed, so
    // neither an item nor SelectedLink is left pointing at a freed link.
    ListBox1->clear();
    SelectedLink = nullptr;
    links_.clear();
}

void TSelectDBDlg::LoadLinks()
{
    setWindowTitle(QStringLiteral("Wybór bazy danych"));
    // Every reload forgets the earlier choice, so a link must be chosen again from the new list.
    LinkChosen = false;
    FreeLinkObjects();
    btnOK->setEnabled(false);
    fileName_ = PlikLinkow();

    int wybrany = 0;
    if (QFile::exists(fileName_)) {
        const platform::os::IniFile ini(fileName_);
        const QStringList klucze = ini.readSection(kSekcja);
        try {
            for (int p = 0; p < klucze.size(); ++p) {
                auto link = std::make_unique<TDatabase>();
                link->SetFileName(fileName_);
                // Keys are taken as the numbers 1, 2, 3… in turn: the p-th key found is looked up
                // as p + 1, whatever its own name. The first missing number stops the list with a
                // warning, keeping the links read so far.
                const QString klucz = QString::number(p + 1);
                link->SetKey(klucz);
                if (!ini.valueExists(kSekcja, klucz)) {
                    ui::warning(QStringLiteral("Niepoprawny klucz %1 w sekcji [%2] w pliku %3")
                                    .arg(QLatin1Char('\'') + klucze[p] + QLatin1Char('\''),
                                         kSekcja, fileName_));
                    break;
                }
                link->LoadFromIni(fileName_, klucz);
                // An invalid link also ends the list, with no message from here; the links before
                // it stay listed.
                if (link->IsInvalid)
                    break;
                if (link->IsDefault && wybrany == 0)
                    wybrany = p;
                auto *pozycja = new QListWidgetItem(
                    QString::asprintf("%.2d.", p + 1) + link->Description, ListBox1);
                // The item keeps a raw pointer; moving the unique_ptr into links_ does not move
                // the TDatabase, so the pointer stays valid until FreeLinkObjects.
                pozycja->setData(Qt::UserRole, QVariant::fromValue<void *>(link.get()));
                links_.push_back(std::move(link));
            }
        } catch (const std::exception &e) {
            ui::messageBox(QString::fromUtf8(e.what()), QStringLiteral("Błąd"), ui::Icon::Warning);
        }
    } else {
        // With no file, a test link with empty login and password is saved under key 1, so the
        // next LoadLinks reads it back; its item has no number prefix.
        auto link = std::make_unique<TDatabase>();
        link->CreateLink(kSerwerTestowy, kBazaTestowa, QString(), QString());
        link->SetFileName(fileName_);
        link->SetDescription(QStringLiteral("Połączenie testowe"));
        ui::warning(QStringLiteral("Nie znaleziono pliku %1.\r\nPlik zostanie utworzony z "
                                   "domyślnym połączeniem:\r\nOpis połączenia: %2\r\nSerwer: "
                                   "%3\r\nLogin: %4\r\nHasło: %5\r\nBaza : %6")
                        .arg(fileName_, link->Description, link->Server, link->Login,
                             QStringLiteral("********"), link->Database));
        link->SaveToIni(fileName_, QStringLiteral("1"));
        auto *pozycja = new QListWidgetItem(link->Description, ListBox1);
        pozycja->setData(Qt::UserRole, QVariant::fromValue<void *>(link.get()));
        links_.push_back(std::move(link));
    }

    // With no listed link, OK stays disabled; otherwise ListBox1Click fills SelectedLink and the
    // details for the starting row.
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(wybrany);
        ListBox1Click();
        btnOK->setEnabled(true);
    }
}

void TSelectDBDlg::ListBox1Click()
{
    QListWidgetItem *pozycja = ListBox1->currentItem();
    // With no current, selected item, nothing changes, so any earlier SelectedLink and LinkChosen
    // stay as they were.
    if (!pozycja || !pozycja->isSelected())
        return;
    SelectedLink = static_cast<TDatabase *>(pozycja->data(Qt::UserRole).value<void *>());
    LinkChosen = true;
    setWindowTitle(QStringLiteral("Wybór bazy danych - [Plik: %1]").arg(fileName_));
    // The password is never shown.
    Label1->setText(QStringLiteral("Szczegóły połączenia:\nSerwer: %1\nLogin: %2\nHasło: %3\nBaza : %4")
                        .arg(SelectedLink->Server, SelectedLink->Login,
                             QStringLiteral("********"), SelectedLink->Database));
}

void TSelectDBDlg::ListBox1DblClick()
{
    ListBox1Click();
    // Closes only when ListBox1Click found a selected link; accept still passes through done().
    if (LinkChosen)
        accept();
}

void TSelectDBDlg::done(int result)
{
    // Cancel, Escape or the close button end with LinkChosen false, so callers see no choice even
    // if a link was selected.
    if (result != QDialog::Accepted) {
        LinkChosen = false;
        QDialog::done(result);
        return;
    }
    if (LinkChosen && SelectedLink) {
        QDialog::done(result);
        return;
    }
    // OK without a chosen link shows a warning, and the dialog stays open because QDialog::done is
    // not called.
    ui::warning(QStringLiteral("Wybierz bazę danych!"));
    ListBox1->setFocus();
}

void TSelectDBDlg::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+O goes on to QDialog.
    if (event->key() == Qt::Key_O && event->modifiers() == Qt::ControlModifier) {
        btnOpenFile->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSelectDBDlg::btnOpenFileClick() { EditLinksFile(); }

void TSelectDBDlg::EditLinksFile()
{
    // A missing file only gives a warning; the list is not reloaded.
    if (!QFile::exists(fileName_)) {
        ui::warning(QStringLiteral("Plik ") + fileName_ + QStringLiteral("\r\nnie istnieje!"));
        return;
    }
    QDialog edytor(this);
    edytor.setObjectName("LinksDlg");
    edytor.setWindowTitle(fileName_);
    edytor.setMinimumSize(600, 600);
    edytor.resize(800, 800);

    auto *memo = new QPlainTextEdit(&edytor);
    memo->setObjectName("Memo");
    QFont czcionka = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    czcionka.setPointSize(10);
    memo->setFont(czcionka);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        QFile plik(fileName_);
        // A file that fails to open leaves the editor empty; the text is read through
        // decodeLocalFile but saved back as UTF-8.
        if (plik.open(QIODevice::ReadOnly))
            memo->setPlainText(platform::text::decodeLocalFile(plik.readAll()));
    }

    auto *panel = new QWidget(&edytor);
    panel->setFixedHeight(60);
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    auto *anuluj = new QPushButton(QStringLiteral("Anuluj"), panel);
    auto *przyciski = new QHBoxLayout(panel);
    przyciski->addStretch();
    przyciski->addWidget(ok);
    przyciski->addWidget(anuluj);
    auto *uklad = new QVBoxLayout(&edytor);
    uklad->addWidget(memo);
    uklad->addWidget(panel);

    // Saving writes to the path in the window title, which is fileName_, and ignores the result.
    // The Save key keeps the editor open, OK saves and then closes, and Cancel writes nothing but
    // leaves earlier saves in place.
    auto zapisz = [&edytor, memo] { ZapiszTekst(edytor.windowTitle(), memo->toPlainText()); };
    auto *skrot = new QShortcut(QKeySequence::Save, &edytor);
    connect(skrot, &QShortcut::activated, &edytor, zapisz);
    connect(ok, &QPushButton::clicked, &edytor, [&edytor, zapisz] {
        zapisz();
        edytor.accept();
    });
    connect(anuluj, &QPushButton::clicked, &edytor, &QDialog::reject);
    ok->setFocus();

    // The chooser stays open beneath the modal editor: hiding a dialog would
    // end its own modal loop.
    edytor.exec();
    // Reloading after any outcome makes the list match the file and resets the choice.
    LoadLinks();
}
