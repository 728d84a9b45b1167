#pragma once
// The rate dictionaries: percentage fee rates (type 21) and VAT rates (22).

#include "app/fmSlownik.h"

class TfmSlownik_VAT : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TfmSlownik_VAT(QWidget *parent = nullptr);

    int Typ = 0; // 21 or 22
    bool TylkoOdczyt = false;

    // A rate as typed is accepted when empty, exactly "zw" (exempt) or a
    // decimal number with a point once trimmed.
    static bool PoprawnyProcent(const QString &procent);

    void FormActivate();
    void QBeforeDelete(platform::db::Query &q);
    void QBeforePost(platform::db::Query &q);
    // Refuses a rate that is neither a number nor "zw", with a message.
    bool QprocentSetText(const QVariant &procent);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
