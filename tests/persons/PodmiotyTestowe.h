#pragma once
// What the tests of legal persons, marriages and groups share: the shared
// modules on a demo database and a hand for modal windows.

#include "app/GlobalProcedures.h"
#include "platform/db/Query.h"
#include "tests/app/AppDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace testsupport {

// The first column of the first row of a statement, null when it has none.
inline QVariant wartosc(const QString &sql, const QVariantMap &parametry = {})
{
    platform::db::Query q(dmRolvana->ADO);
    q.setSql(sql);
    for (auto it = parametry.begin(); it != parametry.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// The first column of every row of a statement, as integers.
inline QList<int> liczby(const QString &sql, const QVariantMap &parametry = {})
{
    platform::db::Query q(dmRolvana->ADO);
    q.setSql(sql);
    for (auto it = parametry.begin(); it != parametry.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QList<int> wynik;
    for (q.first(); !q.eof(); q.next())
        wynik << q.field(0).toInt();
    return wynik;
}

// The keys of the rows of `table` (aliased `alias`) that a search form's
// condition finds (its text after the table and its parameters), in key order.
template <class Warunek>
QList<int> kodyWarunku(const QString &table, const QString &alias, const Warunek &w)
{
    return liczby(QStringLiteral("select %1.kod from %2 %1").arg(alias, table) + w.tekst
                      + QStringLiteral(" order by %1.kod").arg(alias),
                  w.parametry);
}

// The person kind of a land-register code (M_SLOWNIK typ 12).
inline int rodzajOsoby(int kodSIT)
{
    return wartosc(QStringLiteral("select kod from M_SLOWNIK where typ = 12 and kodSIT = :k order by kod limit 1"),
                   {{QStringLiteral("k"), kodSIT}})
        .toInt();
}

// Acts on the first modal window of type T that comes up while the caller
// waits in a modal loop of its own; stops looking when destroyed.
template <class T> class NaOknie {
public:
    explicit NaOknie(std::function<void(T *)> akcja) : akcja_(std::move(akcja))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *okno = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!okno || !okno->isVisible())
                return;
            timer_.stop();
            ++widziane;
            akcja_(okno);
        });
        timer_.start();
    }
    int widziane = 0;

private:
    std::function<void(T *)> akcja_;
    QTimer timer_;
};

// A natural-person editor standing in for the real one: it answers each
// opening with the next key of a list (0 = abandoned) and notes the key it
// was opened for.
class EdytorOsobyFizycznej {
public:
    EdytorOsobyFizycznej()
    {
        edytoryOsob().osobaFizyczna = [this](int kod) {
            otwarte.push_back(kod);
            WybranyKod = odpowiedzi.empty() ? 0 : odpowiedzi.front();
            if (!odpowiedzi.empty())
                odpowiedzi.erase(odpowiedzi.begin());
        };
    }
    ~EdytorOsobyFizycznej() { edytoryOsob().osobaFizyczna = nullptr; }
    std::vector<int> odpowiedzi;
    std::vector<int> otwarte;
};

} // namespace testsupport
