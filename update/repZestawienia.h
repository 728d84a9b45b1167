#pragma once
// The printout of a statement (A4 landscape): the heading with the kind and
// the scope, the result rows in boxes, "Razem:" with the totals, and the page
// number with the heading on every page. It reads the rows of the window's
// result as they stand.

#include "platform/report/Report.h"
#include "update/Zestawienie.h"

namespace platform::db {
class Query;
}

class TrepZestawienia : public platform::report::Report {
public:
    // wynik: the statement's rows; kolumny: the titles and the shown columns
    // (width 0 leaves a column out); roznicowy: with the change columns.
    TrepZestawienia(platform::db::Query *wynik, const KolumnyZestawienia &kolumny, bool roznicowy,
                    const QString &naglowek, const SumyZestawienia &sumy);

    QString Label_zestawienie;
};
