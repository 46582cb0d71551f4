// The device search panel of the repair add form and the device move dialog: three ways of
// searching the device table (serial, name, manufacturer) with their boxes, the device grid, the
// choice button "Kiválaszt" / "Visszavon" and the chosen device's fields, read-only. The panel
// works on the shared device table (its index and position); the form that holds it puts the
// index back when it closes.
#pragma once

#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
}

namespace repairs {

class DeviceSearchPanel : public QWidget {
    Q_OBJECT
public:
    DeviceSearchPanel(dbase::Table& devices, QWidget* parent = nullptr);

    dbase::Table& devices() const { return devices_; }
    // Serial search chosen, boxes and device fields cleared, the table on its first device, the
    // grid enabled and "Kiválaszt" offered.
    void reset();
    bool chosen() const { return chosen_; }
    // The chosen device's fields Edit4-Edit11 (0: serial ... 7: office), trimmed.
    QString value(int i) const;

    // Handlers.
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void MaskEdit1Change();
    void Edit2Change();
    void Edit3Change();
    void BitBtn4Click();
    void DBGrid1DblClick();

    ui::DbGrid* grid() const { return DBGrid1; }

signals:
    // After "Kiválaszt" (true) and "Visszavon" (false).
    void choiceChanged(bool chosen);
    // A double click on the device grid.
    void deviceDoubleClicked();

private:
    void chooseSearch(int way);
    void search(int way);

    dbase::Table& devices_;
    bool chosen_ = false;
    bool clearing_ = false;
    bool refused_ = false; // the serial box holds a text it refused: "Kiválaszt" takes no device
    std::array<QRadioButton*, 3> radios_{};
    std::array<QLineEdit*, 3> boxes_{};
    ui::DbGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    std::array<QLineEdit*, 8> fields_{};
};

} // namespace repairs
