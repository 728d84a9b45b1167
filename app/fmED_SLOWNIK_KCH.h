/*
 * Declares the type-6 dictionary editor. FormActivate reads TylkoOdczyt on each show, so it must
 * be set before the window appears.
 */
#pragma once
// The dictionary of the kinds of holding (M_SLOWNIK type 6).

#include "app/fmSlownik.h"

class TfmED_SLOWNIK_KCH : public DictionaryEditor {
    Q_OBJECT
public:
    explicit TfmED_SLOWNIK_KCH(QWidget *parent = nullptr);

    bool TylkoOdczyt = false;

    void FormActivate();
    void QAfterScroll(platform::db::Query &q);
    void QBeforeDelete(platform::db::Query &q);
    void QBeforePost(platform::db::Query &q);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
