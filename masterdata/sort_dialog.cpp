/*
 * Offers a table's sort orders as radio buttons and makes the chosen one the table's current
 * index. Each time the program shows the dialog, FormShow marks the order in force; BitBtn2Click
 * applies the checked one and refreshes the table's views. The radio buttons and member_.orders
 * are parallel lists matched by position, filled once in the constructor. The dialog only points
 * to the table, which must outlive it.
 */
#include "masterdata/sort_dialog.h"

#include "dbase/table.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/table_events.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// Letter case is ignored, so "NEV" and "nev" are the same tag; an exact comparison could miss the
// current order and set it again needlessly.
bool sameIndex(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

SortDialog::SortDialog(SortDialogDef member, dbase::Table& table, QWidget* parent)
    : QDialog(parent), member_(std::move(member)), table_(&table) {
    if (!member_.form.isEmpty()) {
        setObjectName(member_.form);
        setProperty("formClass", QStringLiteral("T") + member_.form); // Form137 is a TForm137
    }
    setWindowTitle(member_.caption);

    auto* layout = new QHBoxLayout(this);
    auto* radios = new QVBoxLayout;
    // Positions count from 0 but names from 1: orders[0] gets RadioButton1. The buttons share one
    // parent, so Qt lets at most one of them be checked.
    for (std::size_t i = 0; i < member_.orders.size(); ++i) {
        auto* r = new QRadioButton(member_.orders[i].caption, this);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        radios->addWidget(r);
        radioButtons.push_back(r);
    }
    radios->addStretch();
    layout->addLayout(radios);

    auto* right = new QVBoxLayout;
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    Label1 = new QLabel(QStringLiteral("Jelenlegi rendezettség"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    // Stands until FormShow or BitBtn2Click writes the label of a matching order.
    Label2 = new QLabel(QStringLiteral("aaa"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(Label2);
    right->addWidget(panel);
    right->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("Beállít"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ui::setHint(BitBtn2, QStringLiteral("Kívánt rendezettség beállítása !"));
    BitBtn1 = new QPushButton(QStringLiteral("Befejezés"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    ui::setHint(BitBtn1, QStringLiteral("Befejezés !"));
    right->addWidget(BitBtn2);
    right->addWidget(BitBtn1);
    layout->addLayout(right);

    // Applying an order works on the table and goes through ui::guarded; closing does not touch
    // the table and is connected directly.
    connect(BitBtn2, &QPushButton::clicked, this,
            ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

SortDialog::~SortDialog() = default;

void SortDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps a choice the user has checked but not yet applied.
    if (!event->spontaneous()) FormShow();
}

void SortDialog::FormShow() {
    const std::string current = table_->indexName();
    for (std::size_t i = 0; i < member_.orders.size(); ++i) {
        if (!sameIndex(member_.orders[i].index, current)) continue;
        Label2->setText(member_.orders[i].label);
        radioButtons[i]->setChecked(true);
        return;
    }
    // An order this dialog does not offer: the label and the buttons show what they showed last.
}

void SortDialog::BitBtn2Click() {
    for (std::size_t i = 0; i < member_.orders.size(); ++i) {
        // With no button checked the loop runs out, and neither the table nor the label changes.
        if (!radioButtons[i]->isChecked()) continue;
        // Choosing the order already in force leaves the table and its views alone and only
        // rewrites the label.
        if (!sameIndex(table_->indexName(), member_.orders[i].index)) {
            table_->setIndexName(member_.orders[i].index);
            ui::TableEvents::of(*table_).refresh();
        }
        Label2->setText(member_.orders[i].label);
        return;
    }
}

void SortDialog::BitBtn1Click() {
    // Undoes nothing and applies nothing: an order already set stays in force, a merely checked
    // one is ignored.
    close();
}

} // namespace masterdata
