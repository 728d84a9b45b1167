#pragma once
// The rows of the holder list (fees/holders/fmED_podmiot.h): a new row and
// the choice of its person, the post and the delete of a row, and what
// leaving "Od daty" does. Each acts on the row it was started for: the post
// writes through the list's own statements, reopens the list and finds the
// row again, and the period edit's exit runs for the row typed into, never
// for the one current after a reopen.

namespace platform::db {
class Query;
} // namespace platform::db

class TfmED_podmiot;

class WierszeListyPodmiotow {
public:
    // Binds the list's query handlers and the exit of its "Od daty".
    explicit WierszeListyPodmiotow(TfmED_podmiot &lista);

    void QPNewRecord(platform::db::Query &q);
    // The menu of person kinds under the "+", then the chosen person editor.
    void QPAfterInsert(platform::db::Query &q);
    void QPBeforePost(platform::db::Query &q);
    void QPBeforeDelete(platform::db::Query &q);
    // A new row takes the person made or chosen in the editor of the kind
    // (0 natural person, 1 marriage, 2 institution, 3 group entity); none
    // chosen cancels the row.
    void DodajOsobe(int rodzaj);
    // "Od daty" left with a date: "Do daty" is the same date 99 years later.
    void edDataOdExit();

private:
    TfmED_podmiot &l_;
};
