#pragma once
// The main window of the program and its command hub: a menu of actions
// enabled by the operator's rights, and a status bar.

#include "app/IRokOplaty.h"

#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;

// Forms of other subsystems that the menu opens register their openers by
// the action's name; an action whose form is not part of the program stays
// disabled.
using OtwieraczAkcji = std::function<void()>;
void ZarejestrujAkcjeMenu(const QString &nazwaAkcji, OtwieraczAkcji otwieracz);
OtwieraczAkcji OtwieraczAkcjiMenu(const QString &nazwaAkcji);
// The registration-group configurator, shown modally; returns its modal result.
void ZarejestrujDialogKonfiguratora(std::function<int()> pokaz);

class TfmMenuG;
// Run each time the menu of that caption ("&Aktualizacja") opens, so that a
// subsystem sets its actions by the data as it is then.
void ZarejestrujOtwarcieMenu(const QString &tytulMenu, std::function<void(TfmMenuG &)> obsluga);

class TfmMenuG : public QMainWindow, public IRokOplaty {
    Q_OBJECT
public:
    explicit TfmMenuG(QWidget *parent = nullptr);

    QStatusBar *SB;
    std::array<QLabel *, 5> Panele{};
    QLabel *Image1;

    void FormCreate();
    void FormShow();
    void FormActivate();
    void OdswiezRokOplaty() override;
    void SetStatusMsg(const QString &text);
    QString PanelText(int index) const;

    // The action of that name (its object name), or null.
    QAction *Akcja(const QString &nazwa) const;
    QList<QAction *> Akcje() const { return akcje_; }

private:
    struct OpisAkcji;
    void ZbudujMenu();
    QAction *DodajAkcje(QMenu *menu, const OpisAkcji &opis);
    // Enables or disables every action of a category; an action whose form
    // is not available stays disabled.
    void UstawKategorie(const QString &kategoria, bool wartosc);
    void UstawAkcje(QAction *akcja, bool wartosc);
    void PokazLogo();

    void ActionKoniecExecute();
    void ActionDokumentacjaExecute();
    void actionExportExecute();

protected:
    void showEvent(QShowEvent *event) override;
    // The main window's end is the program's end: the windows still open
    // close with it and the message loop ends.
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<QAction *> akcje_;
};

extern TfmMenuG *fmMenuG;

// The documentation file: Dokumentacja/Dokumentacja_Korvex_6_Velta.html in
// the working directory.
QString PlikDokumentacji();

// The computer's name; empty when it cannot be read.
QString NazwaKomputera();
// Opens the registration-group configurator for an operator with the
// objects right; otherwise says so and returns the cancel result.
int ShowDataConfigDlg();
