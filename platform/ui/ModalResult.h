#pragma once
// Modal results of dialogs and message boxes, numbered as the dialogs of the
// original program numbered them, because forms and their callers compare
// these numbers (a dialog ends with Yes 6, No 7, Yes to all 10 or Cancel 2).
// A QDialog ends with one of them through done(); exec() returns it.

namespace platform::ui {

enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11
};

} // namespace platform::ui
