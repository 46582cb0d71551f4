// The device move dialog (TForm151): moves the record the repair modify form shows to another
// device. The record and all its operations take the new serial, the new key, and the date and
// place the modify form holds, in one unit of work; the record's copy of the device data becomes
// the new device's. A device that already has a record on that day is refused, as the add form
// refuses it.
#pragma once

#include "dbase/table_state.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace dbase {
class Table;
}

namespace repairs {

class DeviceSearchPanel;

class DeviceMoveDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeviceMoveDialog(QWidget* parent = nullptr);

    DeviceSearchPanel* panel() const { return panel_; }
    long long recordDeviceSerial() const { return RecordDeviceSerial; }

    void FormShow();
    void BitBtn1Click(); // "Módosít"
    void BitBtn2Click(); // "Befejezés"

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // The modify form's date or place text (its bound edit), else the record's field.
    QString modifyFormText(const char* control, const char* field) const;

    dbase::Table& devices_;
    dbase::Table& repairs_;
    std::optional<dbase::TableStateGuard> deviceIndex_;
    long long RecordDeviceSerial = 0;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    DeviceSearchPanel* panel_ = nullptr;
};

} // namespace repairs
