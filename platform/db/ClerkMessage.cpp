#include "platform/db/ClerkMessage.h"

#include <QDebug>

namespace platform::db {

QString clerkMessage(const QString &sqlState, const QString &serverText, const QString &column,
                     const QString &constraint)
{
    const QString pole = column.isEmpty() ? QString() : QStringLiteral(" (pole %1)").arg(column);
    QString text;
    if (sqlState == u"22001")
        text = QStringLiteral("Wpisany tekst jest za długi dla tego pola%1.").arg(pole);
    else if (sqlState == u"22007" || sqlState == u"22008")
        text = QStringLiteral("Podana data nie jest poprawną datą%1.").arg(pole);
    else if (sqlState == u"22003")
        text = QStringLiteral("Podana liczba jest za duża dla tego pola%1.").arg(pole);
    else if (sqlState == u"23505")
        text = QStringLiteral("Taki wpis już istnieje: wartość, która musi być jedyna, powtarza się.");
    else if (sqlState == u"23503")
        text = QStringLiteral("Operacja narusza powiązania danych: wpis jest używany w innym miejscu "
                              "albo wskazuje wpis, którego nie ma.");
    else if (sqlState == u"23514")
        text = constraint.isEmpty()
            ? QStringLiteral("Wpisane wartości nie spełniają warunków poprawności danych.")
            : QStringLiteral("Wpisane wartości nie spełniają warunku poprawności danych (%1).").arg(constraint);
    else if (sqlState == u"23502")
        text = QStringLiteral("Nie wypełniono wymaganego pola%1.").arg(pole);
    else if (sqlState == u"2201B")
        text = QStringLiteral("Niepoprawny wzorzec wyszukiwania: sprawdź nawiasy kwadratowe "
                              "i zakresy znaków (np. [a-z]).");
    if (text.isEmpty())
        return serverText;
    qWarning().noquote() << "SQLSTATE" << sqlState << serverText;
    return text;
}

} // namespace platform::db
