#pragma once
// The rate dictionaries: percentage fee rates (type 21) and VAT rates (22).

#include "app/fmSlownik.h"

class TfmSlownik_VAT : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TfmSlownik_VAT(QWidget *parent = nullptr);

    int Typ = 0; // 21 or 22
    bool TylkoOdczyt = false;

    void FormActivate();
    void QBeforeDelete(platform::db::Query &q);
    void QBeforePost(platform::db::Query &q);
    // Refuses a rate that breaks the rule of ProcentStawki.h, with a message.
    bool QprocentSetText(const QVariant &procent);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
