#pragma once
// A pick list filled when it first drops down (or each time, for lists that
// others change meanwhile): a dialog with long suggestion lists opens at once
// however many rows the register holds, and what the clerk typed stays.

#include <QComboBox>
#include <functional>

namespace platform::ui {

class LazyComboBox : public QComboBox {
public:
    LazyComboBox(std::function<void(QComboBox *)> fill, bool editable, QWidget *parent,
                 bool everyTime = false);
    void showPopup() override;

private:
    std::function<void(QComboBox *)> fill_;
    bool everyTime_;
    bool filled_ = false;
};

} // namespace platform::ui
