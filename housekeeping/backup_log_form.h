// The backup log viewer (TForm182): the row count and a read-only grid over "M_naplo.DBF".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {
class DbGrid;
}

namespace housekeeping {

class TForm182 : public QDialog {
    Q_OBJECT
public:
    explicit TForm182(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setLogColumnWidths();
    QLabel* Label2 = nullptr; // the row count
    QPushButton* BitBtn1 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
};

} // namespace housekeeping
