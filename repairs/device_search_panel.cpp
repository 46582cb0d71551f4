// The device search panel (see device_search_panel.h).
#include "repairs/device_search_panel.h"

#include "repairs/repair_parts.h"

#include "masterdata/record_parts.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/digits_only.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/masked_input.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace repairs {

namespace {

const char* kIndexes[] = {"SORSZ", "MEGNEV", "GYARTO"};
const int kGridColumns[] = {0, 1, 3}; // serial, name, manufacturer
const char* kFields[] = {"SORSZ", "MEGNEV", "ESZKTIP", "GYARTO", "GYARTEV", "GYARISZ", "FHE", "FHI"};

} // namespace

DeviceSearchPanel::DeviceSearchPanel(dbase::Table& devices, QWidget* parent)
    : QWidget(parent), devices_(devices) {
    setObjectName(QStringLiteral("DeviceSearchPanel"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto* searchBox = new QGroupBox(QStringLiteral("Hardver eszköz keresése"), this);
    auto* searchLayout = new QGridLayout(searchBox);
    const char* captions[] = {"Sorszám", "Megnevezés", "Gyártó"};
    const char* boxNames[] = {"MaskEdit1", "Edit2", "Edit3"};
    const int lengths[] = {8, 35, 25};
    for (int i = 0; i < 3; ++i) {
        radios_[std::size_t(i)] = new QRadioButton(QString::fromUtf8(captions[i]), searchBox);
        radios_[std::size_t(i)]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        auto* box = new QLineEdit(searchBox);
        box->setObjectName(QString::fromLatin1(boxNames[i]));
        box->setMaxLength(lengths[i]);
        box->setAccessibleName(QString::fromUtf8(captions[i]));
        // "99999999;1; ": eight optional digits, blanks where none is typed. Set before the search
        // is wired: setting a mask changes the text, and a search then would move the shared device
        // table to its first record whenever the panel's form is made.
        if (i == 0) box->setInputMask(masterdata::qtInputMask(QStringLiteral("99999999")));
        // The serial box shows what is typed: "1 5", "1,5" or a ninth digit is refused with the
        // box's digits-only message as it is typed, and nothing is searched for it.
        if (i == 0) {
            ui::keepTypedText(box);
            ui::setRefusalMessage(box, ui::digitsOnlyMessage());
        }
        boxes_[std::size_t(i)] = box;
        searchLayout->addWidget(radios_[std::size_t(i)], 0, i);
        searchLayout->addWidget(box, 1, i);
        connect(radios_[std::size_t(i)], &QRadioButton::clicked, this,
                ui::guarded(radios_[std::size_t(i)], [this, i](bool) { chooseSearch(i); }));
        connect(box, &QLineEdit::textChanged, this, ui::guarded(box, [this, i](const QString&) {
                    if (!clearing_) search(i);
                }));
    }
    root->addWidget(searchBox);

    auto* gridCaption = new QLabel(QStringLiteral("Hardver eszköz"), this);
    root->addWidget(gridCaption);
    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setTable(devices_).setColumns(deviceColumns());
    gridCaption->setBuddy(DBGrid1);
    ui::setHint(DBGrid1, QStringLiteral(
                             "Dupla klikk: Részletes adatok|Dupla klikk: Hardver eszköz részletes adatai !"));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    root->addWidget(DBGrid1, 1);

    BitBtn4 = new QPushButton(QStringLiteral("Kiválaszt"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setAutoDefault(false);
    ui::setHint(BitBtn4, QStringLiteral("Aktuális hardver eszköz kiválasztása !"));
    connect(BitBtn4, &QPushButton::clicked, this, ui::guarded(BitBtn4, [this](bool) { BitBtn4Click(); }));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(BitBtn4);
    buttonRow->addStretch();
    root->addLayout(buttonRow);

    auto* fieldGrid = new QGridLayout;
    const char* labels[] = {"Sorszám",
                            "Megnevezés",
                            "Eszköz típus",
                            "Gyártó",
                            "Gyártás éve",
                            "Gyári szám",
                            "Felhasználás helye - Egység",
                            "Felhasználás helye - Iroda"};
    for (int i = 0; i < 8; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 4));
        edit->setReadOnly(true);
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
        fieldGrid->addWidget(label, (i / 4) * 2, i % 4);
        fieldGrid->addWidget(edit, (i / 4) * 2 + 1, i % 4);
        fields_[std::size_t(i)] = edit;
    }
    root->addLayout(fieldGrid);
}

QString DeviceSearchPanel::value(int i) const {
    return fields_[std::size_t(i)]->text().trimmed();
}

void DeviceSearchPanel::reset() {
    chooseSearch(0);
    for (QLineEdit* e : fields_)
        e->clear();
    chosen_ = false;
    BitBtn4->setText(QStringLiteral("Kiválaszt"));
    BitBtn4->setEnabled(true);
    DBGrid1->setEnabled(true);
    if (devices_.active()) devices_.first();
    ui::TableEvents::of(devices_).refresh();
}

void DeviceSearchPanel::chooseSearch(int way) {
    radios_[std::size_t(way)]->setChecked(true);
    if (devices_.active()) {
        devices_.setIndexName(kIndexes[way]);
        devices_.first();
        ui::TableEvents::of(devices_).refresh();
    }
    clearing_ = true;
    refused_ = false;
    for (int i = 0; i < 3; ++i) {
        boxes_[std::size_t(i)]->clear();
        boxes_[std::size_t(i)]->setEnabled(i == way);
    }
    clearing_ = false;
    // The searched column is the grid's current one.
    if (ui::TableModel* model = DBGrid1->tableModel()) {
        const int row = model->currentRow();
        if (row >= 0) DBGrid1->setCurrentIndex(model->index(row, model->modelColumn(kGridColumns[way])));
    }
}

void DeviceSearchPanel::search(int way) {
    const QString text = boxes_[std::size_t(way)]->text().trimmed();
    // The serial as typed; a gap, any other character among its digits or a digit past its eight places
    // raises the box's message, and no device may be chosen until the box holds a serial again.
    refused_ = way == 0;
    const std::optional<long long> serial = way == 0 ? ui::typedWholeNumber(boxes_[0]) : std::nullopt;
    refused_ = false;
    try {
        devices_.setIndexName(kIndexes[way]);
        // An emptied serial box looks for nothing and leaves the device where it is; the name and
        // manufacturer boxes go back to the first device.
        if (way == 0 && serial)
            devices_.findNearest(double(*serial));
        else if (way != 0 && text.isEmpty())
            devices_.first();
        else if (way != 0)
            devices_.findNearest(text.toStdString());
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hiba történt !!!"), QStringLiteral("Hardver eszköz keresés:"));
    }
}

void DeviceSearchPanel::RadioButton1Click() {
    chooseSearch(0);
}
void DeviceSearchPanel::RadioButton2Click() {
    chooseSearch(1);
}
void DeviceSearchPanel::RadioButton3Click() {
    chooseSearch(2);
}
void DeviceSearchPanel::MaskEdit1Change() {
    search(0);
}
void DeviceSearchPanel::Edit2Change() {
    search(1);
}
void DeviceSearchPanel::Edit3Change() {
    search(2);
}

void DeviceSearchPanel::BitBtn4Click() {
    if (!chosen_) {
        if (!devices_.active() || devices_.recNo() == 0) return; // no device to choose
        // The grid stands where the last serial searched for put it, not on the text refused: the
        // box's refusal is given again, and no device is taken.
        if (refused_) {
            ui::typedWholeNumber(boxes_[0]);
            return;
        }
        for (int i = 0; i < 8; ++i)
            fields_[std::size_t(i)]->setText(QString::fromStdString(devices_.asString(kFields[i])));
        chosen_ = true;
        BitBtn4->setText(QStringLiteral("Visszavon"));
        DBGrid1->setEnabled(false);
    } else {
        for (QLineEdit* e : fields_)
            e->clear();
        chosen_ = false;
        BitBtn4->setText(QStringLiteral("Kiválaszt"));
        DBGrid1->setEnabled(true);
        ui::TableEvents::of(devices_).refresh();
    }
    emit choiceChanged(chosen_);
}

void DeviceSearchPanel::DBGrid1DblClick() {
    emit deviceDoubleClicked();
}

} // namespace repairs
