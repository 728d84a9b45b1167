// Stand-in of the outside user manager KxUserMgr: it authenticates operators
// and holds their applications and database links for the operator library.
//
// Its data is the file "KxUserMgr.json" in the directory the library was
// loaded from:
//   { "operatorzy": [ { "login", "haslo", "imie", "nazwisko", "isAdmin",
//                       "isActive", "data" } ],
//     "aplikacje":  [ { "typ", "sciezka" } ],
//     "lacza":      [ { "login", "nazwa", "lacze", "typ", "domyslne" } ] }
// A password is kept only as a salted, iterated SHA-256 ("sha256:n:salt:hash");
// the manager hands back the password that was typed to log in, and an empty
// one where it only looks an operator up. Logins match without regard to case.
// A record holding only the login of a known operator changes only its links.
//
// Every text crossing the boundary is zero-terminated Windows-1250; arrays and
// messages it returns are freed through KXUMFree.

#include "operators/KXVeltaUserRec.h"
#include "platform/text/Cp1250.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Exports the functions unmangled and visible, so callers can look them up by their plain names.
#define KXUM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Written into every new hash; an existing hash is checked with the count stored in its own
// string.
constexpr int kIteracje = 20000;

// dladdr on a function of this library gives the library's path, so the data file sits beside the
// library, not in the working directory. An empty path is returned on failure.
QString PlikDanych()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&PlikDanych), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().absoluteFilePath(
        QStringLiteral("KxUserMgr.json"));
}

// A missing, unreadable or invalid file yields an empty object, which behaves as no operators,
// applications or links.
QJsonObject Czytaj()
{
    QFile plik(PlikDanych());
    if (!plik.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(plik.readAll()).object();
}

// QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed write
// leaves the previous data.
bool Zapisz(const QJsonObject &dane)
{
    QSaveFile plik(PlikDanych());
    if (!plik.open(QIODevice::WriteOnly))
        return false;
    plik.write(QJsonDocument(dane).toJson());
    return plik.commit();
}

// Starts from salt + password, then each round hashes salt + the previous digest.
QByteArray Skrot(const QByteArray &sol, const QString &haslo, int iteracje)
{
    QByteArray h = sol + haslo.toUtf8();
    for (int k = 0; k < iteracje; ++k)
        h = QCryptographicHash::hash(sol + h, QCryptographicHash::Sha256);
    return h;
}

QString NowySkrot(const QString &haslo)
{
    QByteArray sol(16, '\0');
    for (char &c : sol)
        c = char(QRandomGenerator::system()->bounded(256));
    // The result is "sha256:20000:" followed by the 16-byte salt as 32 hex digits, a colon, and
    // the 32-byte digest as 64 hex digits.
    return QStringLiteral("sha256:%1:%2:%3")
        .arg(kIteracje)
        .arg(QString::fromLatin1(sol.toHex()), QString::fromLatin1(Skrot(sol, haslo, kIteracje).toHex()));
}

bool HasloPasuje(const QString &zapisany, const QString &haslo)
{
    // Anything but four parts starting with "sha256" never matches, so a missing or plain password
    // field rejects every login.
    const QStringList czesci = zapisany.split(QLatin1Char(':'));
    if (czesci.size() != 4 || czesci[0] != QLatin1String("sha256"))
        return false;
    const QByteArray oczekiwany = QByteArray::fromHex(czesci[3].toLatin1());
    const QByteArray wyliczony = Skrot(QByteArray::fromHex(czesci[2].toLatin1()), haslo, czesci[1].toInt());
    return !oczekiwany.isEmpty() && oczekiwany == wyliczony;
}

QString Tekst(const char *t) { return t ? platform::text::fromCp1250(t) : QString(); }

// Zero-fills the field and copies at most N-1 bytes, so the field always ends in 0; Windows-1250
// is one byte a character, so no character is split.
template <size_t N> void Pole(char (&pole)[N], const QString &tekst)
{
    std::memset(pole, 0, N);
    const QByteArray b = platform::text::toCp1250(tekst);
    std::memcpy(pole, b.constData(), std::min(size_t(b.size()), N - 1));
}

// Reads up to the first 0 byte or N bytes, so an unterminated field is still bounded.
template <size_t N> QString ZPola(const char (&pole)[N])
{
    return platform::text::fromCp1250(QByteArray(pole, int(strnlen(pole, N))));
}

// An empty text gives null; the caller frees the copy through KXUMFree.
char *Kopia(const QString &tekst)
{
    if (tekst.isEmpty())
        return nullptr;
    const QByteArray b = platform::text::toCp1250(tekst);
    char *k = static_cast<char *>(std::malloc(size_t(b.size()) + 1));
    if (k) {
        std::memcpy(k, b.constData(), size_t(b.size()));
        k[b.size()] = '\0';
    }
    return k;
}

// Returns the first case-insensitive match, or -1.
int IndeksOperatora(const QJsonArray &operatorzy, const QString &login)
{
    for (int k = 0; k < operatorzy.size(); ++k)
        if (operatorzy[k].toObject().value(QStringLiteral("login")).toString().compare(login, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

// Fills the operator record and hands out the applications and the
// operator's links.
void Wypelnij(const QJsonObject &dane, const QJsonObject &op, const QString &haslo, TUserRec *rec,
              TAppRec **apps, int32_t *nApps, TLinkRec **links, int32_t *nLinks)
{
    if (rec) {
        // The record is zeroed first, so fields with no value come back empty.
        std::memset(rec, 0, sizeof *rec);
        Pole(rec->Login, op.value(QStringLiteral("login")).toString());
        // The password handed back is the one the caller passed: the typed one on login, empty on
        // a lookup.
        Pole(rec->Password, haslo);
        Pole(rec->Imie, op.value(QStringLiteral("imie")).toString());
        Pole(rec->Nazwisko, op.value(QStringLiteral("nazwisko")).toString());
        rec->IsAdmin = op.value(QStringLiteral("isAdmin")).toInt();
        // A missing isActive counts as active; a missing isAdmin as 0.
        rec->IsActive = op.value(QStringLiteral("isActive")).toInt(1);
        Pole(rec->Data, op.value(QStringLiteral("data")).toString());
    }
    // Every application in the file is handed out, whatever the operator.
    const QJsonArray aplikacje = dane.value(QStringLiteral("aplikacje")).toArray();
    if (apps && nApps) {
        *apps = nullptr;
        *nApps = int32_t(aplikacje.size());
        if (*nApps > 0) {
            *apps = static_cast<TAppRec *>(std::calloc(size_t(*nApps), sizeof(TAppRec)));
            for (int k = 0; k < aplikacje.size(); ++k) {
                const QJsonObject a = aplikacje[k].toObject();
                (*apps)[k].TypAplikacji = a.value(QStringLiteral("typ")).toInt();
                Pole((*apps)[k].SciezkaKonfiguracji, a.value(QStringLiteral("sciezka")).toString());
            }
        }
    }
    if (links && nLinks) {
        const QString login = op.value(QStringLiteral("login")).toString();
        // Collects only the links whose login matches this operator, without regard to case.
        std::vector<QJsonObject> wlasne;
        for (const QJsonValue &v : dane.value(QStringLiteral("lacza")).toArray())
            if (v.toObject().value(QStringLiteral("login")).toString().compare(login, Qt::CaseInsensitive) == 0)
                wlasne.push_back(v.toObject());
        *links = nullptr;
        *nLinks = int32_t(wlasne.size());
        if (*nLinks > 0) {
            *links = static_cast<TLinkRec *>(std::calloc(wlasne.size(), sizeof(TLinkRec)));
            for (size_t k = 0; k < wlasne.size(); ++k) {
                TLinkRec &l = (*links)[k];
                // Every link record carries its size constant.
                l.Rozmiar = KXU_ROZMIAR_LINKREC;
                Pole(l.Nazwa, wlasne[k].value(QStringLiteral("nazwa")).toString());
                Pole(l.Lacze, wlasne[k].value(QStringLiteral("lacze")).toString());
                l.TypAplikacji = wlasne[k].value(QStringLiteral("typ")).toInt();
                l.Domyslne = wlasne[k].value(QStringLiteral("domyslne")).toInt();
            }
        }
    }
}

// Clears every given output first, so a caller sees null and 0 on any early return.
void Zeruj(TAppRec **apps, int32_t *nApps, TLinkRec **links, int32_t *nLinks, char **msg)
{
    if (apps)
        *apps = nullptr;
    if (nApps)
        *nApps = 0;
    if (links)
        *links = nullptr;
    if (nLinks)
        *nLinks = 0;
    if (msg)
        *msg = nullptr;
}

int32_t Zaloguj(int32_t typ, const QString &login, const QString &haslo, TUserRec *rec, TAppRec **apps,
                int32_t *nApps, TLinkRec **links, int32_t *nLinks, char **msg)
{
    // An unsupported application type returns 3 with a message.
    if (typ != KXU_APL_VELTA && typ != KXU_APL_VARSA && typ != KXU_APL_KALNOR) {
        if (msg)
            *msg = Kopia(QStringLiteral("Nieobsługiwany typ aplikacji: %1").arg(typ));
        return 3;
    }
    const QJsonObject dane = Czytaj();
    const QJsonArray operatorzy = dane.value(QStringLiteral("operatorzy")).toArray();
    const int k = IndeksOperatora(operatorzy, login);
    // An unknown login and a wrong password both return -1, without a message.
    if (k < 0 || !HasloPasuje(operatorzy[k].toObject().value(QStringLiteral("haslo")).toString(), haslo))
        return -1;
    Wypelnij(dane, operatorzy[k].toObject(), haslo, rec, apps, nApps, links, nLinks);
    return 0;
}

// The manager's own login window.
class OknoLogowania : public QDialog {
public:
    OknoLogowania()
    {
        // The window and its fields have fixed object names, so they can be found by name.
        setObjectName(QStringLiteral("KxUserMgrLogin"));
        setWindowTitle(QStringLiteral("Menedżer użytkowników - logowanie"));
        login->setObjectName(QStringLiteral("ED_Login"));
        haslo->setObjectName(QStringLiteral("ED_Haslo"));
        haslo->setEchoMode(QLineEdit::Password);
        auto *ok = new QPushButton(QStringLiteral("OK"));
        auto *anuluj = new QPushButton(QStringLiteral("Anuluj"));
        ok->setDefault(true);
        auto *pola = new QFormLayout;
        pola->addRow(QStringLiteral("Użytkownik"), login);
        pola->addRow(QStringLiteral("Hasło"), haslo);
        auto *przyciski = new QHBoxLayout;
        przyciski->addStretch();
        przyciski->addWidget(ok);
        przyciski->addWidget(anuluj);
        auto *uklad = new QVBoxLayout(this);
        uklad->addLayout(pola);
        uklad->addLayout(przyciski);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(anuluj, &QPushButton::clicked, this, &QDialog::reject);
    }

    // The fields are created with no parent; adding them to the layout in the constructor
    // reparents them to the dialog.
    QLineEdit *login = new QLineEdit;
    QLineEdit *haslo = new QLineEdit;
};

} // namespace

KXUM_EXPORT int32_t KXUMLogin(int32_t typ, TUserRec *rec, TAppRec **apps, int32_t *nApps,
                              TLinkRec **links, int32_t *nLinks, char **msg)
{
    Zeruj(apps, nApps, links, nLinks, msg);
    OknoLogowania okno;
    // Cancelling or closing the window returns -2.
    if (okno.exec() != QDialog::Accepted)
        return -2;
    // Only the login is trimmed; the password is taken exactly as typed.
    return Zaloguj(typ, okno.login->text().trimmed(), okno.haslo->text(), rec, apps, nApps, links, nLinks, msg);
}

KXUM_EXPORT int32_t KXUMAPILogin(int32_t typ, const char *login, const char *haslo, TUserRec *rec,
                                 TAppRec **apps, int32_t *nApps, TLinkRec **links, int32_t *nLinks,
                                 char **msg)
{
    Zeruj(apps, nApps, links, nLinks, msg);
    return Zaloguj(typ, Tekst(login).trimmed(), Tekst(haslo), rec, apps, nApps, links, nLinks, msg);
}

KXUM_EXPORT int32_t KXUMGetUser(const char *login, TUserRec *rec, TAppRec **apps, int32_t *nApps,
                                TLinkRec **links, int32_t *nLinks, char **msg)
{
    Zeruj(apps, nApps, links, nLinks, msg);
    const QJsonObject dane = Czytaj();
    const QJsonArray operatorzy = dane.value(QStringLiteral("operatorzy")).toArray();
    const int k = IndeksOperatora(operatorzy, Tekst(login).trimmed());
    if (k < 0)
        return -1;
    // A lookup hands back an empty password.
    Wypelnij(dane, operatorzy[k].toObject(), QString(), rec, apps, nApps, links, nLinks);
    return 0;
}

KXUM_EXPORT int32_t KXUMCreateOrUpdateUser(const TUserRec *rec, int32_t, int32_t *nieczytany,
                                           const TLinkRec *lacze, int32_t zLaczem, char **msg)
{
    if (msg)
        *msg = nullptr;
    if (nieczytany)
        *nieczytany = 0;
    // A null record or a blank login returns 1 with a message.
    const QString login = rec ? ZPola(rec->Login).trimmed() : QString();
    if (login.isEmpty()) {
        if (msg)
            *msg = Kopia(QStringLiteral("Brak loginu operatora."));
        return 1;
    }
    QJsonObject dane = Czytaj();
    QJsonArray operatorzy = dane.value(QStringLiteral("operatorzy")).toArray();
    const int k = IndeksOperatora(operatorzy, login);
    QJsonObject op = k >= 0 ? operatorzy[k].toObject() : QJsonObject{{QStringLiteral("login"), login}};
    // A record that holds only the login names an existing operator whose
    // links are to change: its values stay as they are.
    const bool tylkoLogin = k >= 0 && ZPola(rec->Password).isEmpty() && ZPola(rec->Imie).isEmpty() &&
                            ZPola(rec->Nazwisko).isEmpty() && ZPola(rec->Data).isEmpty() && rec->IsAdmin == 0 &&
                            rec->IsActive == 0;
    if (!tylkoLogin) {
        // An empty password keeps the stored hash. A new operator given none has no hash, so
        // HasloPasuje rejects every login for them.
        if (!ZPola(rec->Password).isEmpty())
            op[QStringLiteral("haslo")] = NowySkrot(ZPola(rec->Password));
        // For an existing operator a blank name keeps the old one; a new operator gets it even
        // when blank.
        if (!ZPola(rec->Imie).isEmpty() || k < 0)
            op[QStringLiteral("imie")] = ZPola(rec->Imie);
        if (!ZPola(rec->Nazwisko).isEmpty() || k < 0)
            op[QStringLiteral("nazwisko")] = ZPola(rec->Nazwisko);
        // Both flags are overwritten from the record whenever it is not login-only.
        op[QStringLiteral("isAdmin")] = rec->IsAdmin;
        op[QStringLiteral("isActive")] = rec->IsActive;
        if (!ZPola(rec->Data).isEmpty())
            op[QStringLiteral("data")] = ZPola(rec->Data);
    }
    // Replaces the operator's entry, or appends it for a new login.
    if (k >= 0)
        operatorzy[k] = op;
    else
        operatorzy.append(op);
    dane[QStringLiteral("operatorzy")] = operatorzy;

    // A link is added only when the operator has none of that name; an existing one is left
    // unchanged.
    if (zLaczem && lacze) {
        const QString nazwa = ZPola(lacze->Nazwa);
        QJsonArray lacza = dane.value(QStringLiteral("lacza")).toArray();
        bool jest = false;
        for (const QJsonValue &v : lacza) {
            const QJsonObject l = v.toObject();
            jest = jest || (l.value(QStringLiteral("login")).toString().compare(login, Qt::CaseInsensitive) == 0 &&
                            l.value(QStringLiteral("nazwa")).toString().compare(nazwa, Qt::CaseInsensitive) == 0);
        }
        if (!jest)
            lacza.append(QJsonObject{{QStringLiteral("login"), login},
                                     {QStringLiteral("nazwa"), nazwa},
                                     {QStringLiteral("lacze"), ZPola(lacze->Lacze)},
                                     {QStringLiteral("typ"), lacze->TypAplikacji},
                                     {QStringLiteral("domyslne"), lacze->Domyslne}});
        dane[QStringLiteral("lacza")] = lacza;
    }
    // The file is rewritten even when nothing changed; a failed write returns 2 with the path in
    // the message.
    if (!Zapisz(dane)) {
        if (msg)
            *msg = Kopia(QStringLiteral("Błąd zapisu danych menedżera użytkowników: ") + PlikDanych());
        return 2;
    }
    return 0;
}

// Frees what this library allocated with malloc or calloc: message copies and the record arrays.
KXUM_EXPORT void KXUMFree(void *wskaznik) { std::free(wskaznik); }

KXUM_EXPORT int32_t KXUMIsLink4AppUser(const char *login, const char *nazwaLacza, int32_t typ)
{
    const QString l = Tekst(login).trimmed();
    const QString n = Tekst(nazwaLacza);
    for (const QJsonValue &v : Czytaj().value(QStringLiteral("lacza")).toArray()) {
        const QJsonObject o = v.toObject();
        // Returns 1 only when the login and the link name match without regard to case and the
        // type matches exactly.
        if (o.value(QStringLiteral("login")).toString().compare(l, Qt::CaseInsensitive) == 0 &&
            o.value(QStringLiteral("nazwa")).toString().compare(n, Qt::CaseInsensitive) == 0 &&
            o.value(QStringLiteral("typ")).toInt() == typ)
            return 1;
    }
    return 0;
}
