#pragma once
// "Osoby ze zmienionymi udziałami - Aktualizacja opłat ratalnych": the
// holders with instalments whose applied share change changes their fee,
// each with the instalments of the fee year, as stored and as the run's
// recomputation (T_RATY) proposes them.

#include "fees/update/rapUpdatePaymentForm.h"

class TrapUpdateParitalPaymentsForm : public TrapUpdatePaymentForm {
public:
    TrapUpdateParitalPaymentsForm(platform::db::Connection *connection, int kop, int rokOplaty);
    ~TrapUpdateParitalPaymentsForm() override;

    void prepare() override;

private:
    platform::db::Query *qrRaty;
};
