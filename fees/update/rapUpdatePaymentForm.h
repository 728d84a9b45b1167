#pragma once
// "Osoby ze zmienionymi udziałami - Aktualizacja opłat": the holders of an
// update run whose applied share change changes their perpetual-usufruct
// fee, by parcel, with the old and the new share and fee.

#include "platform/report/Report.h"

#include <QVariant>

namespace platform::db {
class Connection;
class Query;
} // namespace platform::db

// A share as printed: "ul/um", a zero or missing part printed as 1.
QString TekstUdzialuRaportu(const QVariant &ul, const QVariant &um);

class TrapUpdatePaymentForm : public platform::report::Report {
public:
    TrapUpdatePaymentForm(platform::db::Connection *connection, int kop);
    ~TrapUpdatePaymentForm() override;

    void prepare() override;

    int IloscOsob() const { return iloscOsob_; }
    int IloscDzialek() const { return iloscDzialek_; }

protected:
    // raty: the holders who pay in instalments (their report), or the others.
    TrapUpdatePaymentForm(platform::db::Connection *connection, int kop, bool raty, const QString &tytul);
    QString value(platform::db::Query *q, const char *field) const;

    platform::db::Query *qrDzialki;
    platform::db::Query *qrOsoby;
    platform::report::Level *osoby_ = nullptr;
    int kop_;

private:
    int iloscOsob_ = 0, iloscDzialek_ = 0;
};
