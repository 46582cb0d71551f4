// The software association form ("Form46"): stored software one record at a time, read-only, with
// the devices and elements it is associated with; associations are added through the pickers and
// removed from the grids at once, and "Ellenőriz" runs the licence count check and reports.
//
// It shows "tbl_Szoftver" as it stands: the warehouse hand-over shows it with the software table
// and the element associations filtered and "BitBtn5" disabled, and the form changes neither
// filter nor any record's scratch mark.
#pragma once

#include <QDialog>

class QLabel;

namespace ui {
class FormHost;
class NavigatorBar;
} // namespace ui

namespace software {

class RecordView;

class AssociateForm : public QDialog {
    Q_OBJECT
public:
    explicit AssociateForm(ui::FormHost* host, QWidget* parent = nullptr);

    RecordView* view() const { return view_; }
    ui::NavigatorBar* navigator() const { return DBNavigator1; }

    void FormShow();
    void BitBtn1Click(); // "Befejezés"
    void BitBtn2Click(); // "Ellenőriz"

protected:
    void showEvent(QShowEvent* event) override;

private:
    ui::FormHost* host_;
    RecordView* view_ = nullptr;
    QLabel* Label2 = nullptr;
    ui::NavigatorBar* DBNavigator1 = nullptr;
};

} // namespace software
