// The master-data hub: one place from which every reference-table editor and the add, modify and
// delete forms of manufacturers, suppliers and users are reached, by procedure name. Register forms
// show it from their hub buttons; it takes nothing from its caller and gives nothing back.
#pragma once

#include <QDialog>
#include <QString>

#include <span>

class QComboBox;
class QLabel;
class QPushButton;

namespace ui {
class FormHost;
}

namespace masterdata {

struct HubProcedure {
    const char* name; // as listed and compared, "HW eszköz típus"
    const char* form; // form host name of the form it shows, "Form3"
};

// The procedures in list order.
std::span<const HubProcedure> hubProcedures();
// The form the first procedure named exactly `text` shows (case, accents and blanks count); empty
// when no procedure has that name.
QString hubFormFor(const QString& text);

class TForm56 : public QDialog {
    Q_OBJECT
public:
    explicit TForm56(QWidget* parent = nullptr);

    // "Végrehajt": shows the chosen procedure's form modally through the current form host, or
    // reports an unknown name. The hub stays open with its text either way.
    void BitBtn2Click();
    // "Befejezés".
    void BitBtn1Click();

private:
    // Reached from outside by their object names.
    QLabel* Label1;       // "Eljárás"
    QComboBox* ComboBox1; // procedure name
    QPushButton* BitBtn2; // "Végrehajt"
    QPushButton* BitBtn1; // "Befejezés"
};

// Creates Form56 in the host.
void createHubForm(ui::FormHost& host);

} // namespace masterdata
