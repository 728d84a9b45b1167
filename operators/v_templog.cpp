#include "operators/v_templog.h"

#include <QDateTime>

QString BuforKomunikatow;
QString EtykietaModulu = QStringLiteral("Moduł");

void DopiszKomunikat(const QString &text) { BuforKomunikatow += text; }

void DopiszLinie(const QString &text)
{
    BuforKomunikatow += text;
    BuforKomunikatow += QStringLiteral("\r\n");
}

void CzyscKomunikaty() { BuforKomunikatow.clear(); }

void DopiszLinieZCzasem(const QString &text)
{
    DopiszLinie(QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss:zzz] "))
                + EtykietaModulu);
    DopiszLinie(text);
}
