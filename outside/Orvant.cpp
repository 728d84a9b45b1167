// Stand-in of the land-register viewer that the parcel editor's "EG" starts.
// It reads "server;login;password;database" from its standard input (never
// from its command line, where every user of the machine could read the
// password), takes the land-register key of a parcel as its only argument and
// shows that parcel of gmina.dzialka in a plain window.
//
// Exit code 0 when the window was shown and closed; 1 with a Polish message
// (on standard error, and in a box unless the platform is offscreen) when
// the input or the argument is wrong or the database cannot be reached.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTextStream>
#include <QWidget>
#include <cstdio>

using platform::db::Connection;
using platform::db::ConnectionParams;
using platform::db::Query;

namespace {

int Blad(const QString &tekst)
{
    std::fprintf(stderr, "%s\n", tekst.toLocal8Bit().constData());
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::critical(nullptr, QStringLiteral("Orvant"), tekst);
    return 1;
}

// "server;login;password;database": the password may itself hold ';', so
// the login and the database are taken from the ends.
bool Parametry(const QString &linia, ConnectionParams &p)
{
    const int pierwszy = linia.indexOf(u';');
    const int drugi = pierwszy < 0 ? -1 : linia.indexOf(u';', pierwszy + 1);
    const int ostatni = linia.lastIndexOf(u';');
    if (drugi < 0 || ostatni <= drugi)
        return false;
    p.setServer(linia.left(pierwszy).trimmed());
    p.user = linia.mid(pierwszy + 1, drugi - pierwszy - 1).trimmed().toLower();
    p.password = linia.mid(drugi + 1, ostatni - drugi - 1);
    p.database = linia.mid(ostatni + 1).trimmed().toLower();
    p.applicationName = QStringLiteral("Orvant");
    return !p.user.isEmpty() && !p.database.isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList argumenty = app.arguments();
    bool liczba = false;
    const int kod = argumenty.size() == 2 ? argumenty[1].toInt(&liczba) : 0;
    if (!liczba)
        return Blad(QStringLiteral("Podaj kod działki ewidencji gruntów jako jedyny argument."));

    QFile wejscie;
    if (!wejscie.open(stdin, QIODevice::ReadOnly))
        return Blad(QStringLiteral("Nie można odczytać danych połączenia."));
    ConnectionParams parametry;
    if (!Parametry(QString::fromUtf8(wejscie.readLine(4096)).trimmed(), parametry))
        return Blad(QStringLiteral("Niepoprawne dane połączenia: oczekiwano „serwer;login;hasło;baza”."));

    Connection polaczenie;
    polaczenie.setParams(parametry);
    try {
        polaczenie.open();
    } catch (const platform::db::DbError &e) {
        return Blad(QStringLiteral("Nie można połączyć się z bazą ewidencji gruntów:\n") + e.message());
    }

    QWidget okno;
    okno.setWindowTitle(QStringLiteral("Ewidencja gruntów"));
    auto *uklad = new QFormLayout(&okno);
    try {
        Query q(&polaczenie);
        q.setSql(QStringLiteral(
            "select o.numer as obreb_numer, o.nazwa as obreb_nazwa, d.n1, d.n2, d.pow, d.dokl, d.wartosc, "
            "d.data_wyceny, d.kz from gmina.dzialka d left join gmina.obreby o on o.kod = d.ko where d.kod = :kod"));
        q.setParam(QStringLiteral("kod"), kod);
        q.open();
        if (q.isEmpty()) {
            uklad->addRow(new QLabel(QStringLiteral("Brak działki %1 w ewidencji gruntów.").arg(kod)));
        } else {
            const QString numer = q.value(QStringLiteral("n2")).isNull()
                                      ? q.value(QStringLiteral("n1")).toString()
                                      : q.value(QStringLiteral("n1")).toString() + u'/'
                                            + q.value(QStringLiteral("n2")).toString();
            const auto wiersz = [&](const QString &etykieta, const QString &tekst) {
                auto *l = new QLabel(tekst);
                l->setTextInteractionFlags(Qt::TextSelectableByMouse);
                uklad->addRow(etykieta, l);
            };
            wiersz(QStringLiteral("Obręb:"), q.value(QStringLiteral("obreb_numer")).toString() + u' '
                                                 + q.value(QStringLiteral("obreb_nazwa")).toString());
            wiersz(QStringLiteral("Numer działki:"), numer);
            wiersz(QStringLiteral("Powierzchnia [ha]:"),
                   QLocale(QLocale::Polish).toString(q.value(QStringLiteral("pow")).toDouble(), 'f',
                                                     q.value(QStringLiteral("dokl")).toInt()));
            wiersz(QStringLiteral("Wartość:"), q.value(QStringLiteral("wartosc")).isNull()
                                                   ? QString()
                                                   : QLocale(QLocale::Polish).toString(
                                                         q.value(QStringLiteral("wartosc")).toDouble(), 'f', 2));
            wiersz(QStringLiteral("Data wyceny:"), q.value(QStringLiteral("data_wyceny")).toDate().toString(
                                                       QStringLiteral("yyyy-MM-dd")));
            wiersz(QStringLiteral("Zamknięta:"), q.value(QStringLiteral("kz")).isNull() ? QStringLiteral("nie")
                                                                                        : QStringLiteral("tak"));
        }
    } catch (const platform::db::DbError &e) {
        return Blad(QStringLiteral("Nie można odczytać działki:\n") + e.message());
    }
    okno.resize(420, 220);
    okno.show();
    app.exec();
    return 0;
}
