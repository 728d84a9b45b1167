#pragma once
// The update run on the main menu's "&Aktualizacja": which step the open
// run allows, each step handed to a worker under the progress window, and
// the fee update after share changes. The hidden initial load and the hidden
// classic menu run the same steps.

#include "platform/db/Connection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class TfmMenuG;
class TImportProgressForm;
class TExecStoredProcThread;
struct WywolanieProcedury;

namespace platform::db {
class Query;
}

class TAktualizacjaMenu : public QObject {
    Q_OBJECT
public:
    // The update run of that menu window (made on first use, a child of it);
    // without one, an instance of the program.
    static TAktualizacjaMenu *Dla(TfmMenuG *menu);

    // Step last handed to the worker: 0 Start, 1 abandon, 2 persons, 3 parcels.
    quint8 RodzajAktualizacji = 0;
    QString OpisAktualizacji;  // typed at the last Start of this window
    int KodAktualizacji = 0;   // the run started last
    QString OstatniKomunikat;  // the worker's last message
    std::optional<platform::db::ConnectionParams> PolaczenieWatku;
    QPointer<TImportProgressForm> Postep;
    QPointer<TExecStoredProcThread> Watek;
    platform::db::Query *qrZmianaUdzialow;
    QMenu *mmMenu; // the classic menu; never shown

    void ActionMainMenuBar1Popup();
    void aktStartExecute();
    void aktPorzucExecute();
    void aktRaportyExecute();
    void aktAktOsobExecute();
    void aktAktDzialekExecute();
    void Action46Execute();
    void mmAktualizacjaClick();

    void ThreadMessage(const QString &msg, int code);
    void ThreadTerminated();
    bool SprawdzZmianyUdzialow(int kop);

    // The description asked at Start (the text, cut to 250 characters); false
    // when cancelled.
    static bool ZapytajOOpis(QString &opis, QWidget *owner);

private:
    explicit TAktualizacjaMenu(TfmMenuG *menu);
    struct Aktualizacja {
        int kod = 0;
        int stan = -1;
        int krok = -1; // 0: opened, its preparation not finished
        QString opis;
    };
    // The open run as the server has it now (kod 0 when none).
    Aktualizacja OtwartaAktualizacja();
    // Asks the step's question (ikona: platform::ui::Icon) and reads the open
    // run; none when the clerk says no or no run is open (said so).
    std::optional<Aktualizacja> PotwierdzKrok(const QString &pytanie, const QString &tytul, int ikona,
                                              quint8 rodzaj);
    // Runs the functions in the worker under the progress window; true when
    // they all succeeded.
    bool PrzekazDoWatku(const QString &opis, const QString &faza, std::vector<WywolanieProcedury> procedury,
                        bool nowePolaczenie);
    void UstawAkcje(const std::function<QAction *(const QString &)> &akcja);
    // Tells the clerk what the parcel step of run kop could not write.
    void PokazPominiete(int kop);
    void Status(const QString &text);

    TfmMenuG *menu_;
    bool powodzenie_ = false;
};

// Registers the update run's actions and the "&Aktualizacja" menu's check.
void ZarejestrujAkcjeAktualizacji();
