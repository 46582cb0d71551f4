// A lookup shown read-only: it displays the stored value as it stands and offers no list to choose
// from, so neither the mouse, the wheel nor the arrow keys can change the record.
#pragma once

#include <QComboBox>

namespace ui {

class ReadOnlyLookup : public QComboBox {
public:
    // `minimumContentsLength`: the characters the box is wide enough for (0: as the style sizes it).
    explicit ReadOnlyLookup(QWidget* parent, int minimumContentsLength = 0);
    void showPopup() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace ui
