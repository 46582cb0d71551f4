/*
 * Stacks fields as label-over-input cells in a grid, column by column, and builds the row that
 * sets two symbol buttons beside the update source's name. Both add overloads wrap their input in
 * the same small box, then place it by a running count, so the order of the calls is the order on
 * screen. The count only grows, which means a cell cannot be placed twice or moved later through
 * this class.
 */
#include "software/record_layout.h"

#include "masterdata/form_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace software {

namespace {

// The update source's name shows at least this many characters beside its buttons.
constexpr int kSourceNameChars = 20;
const QString kRemoveGlyph = QStringLiteral("\u2715"); // ✕
const QString kChooseGlyph = QStringLiteral("\u2026"); // …

// A speed button showing a symbol, its hint's short part as tooltip and accessible name.
QToolButton* glyphSpeedButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint) {
    QToolButton* b = masterdata::hintSpeedButton(parent, QString::fromLatin1(name), hint);
    b->setText(glyph);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QVBoxLayout* cell(QLabel* label) {
    auto* box = new QVBoxLayout;
    box->setSpacing(1);
    if (label) box->addWidget(label);
    return box;
}

} // namespace

FieldColumns::FieldColumns(QGridLayout* grid, int perColumn) : grid_(grid), perColumn_(perColumn) {
    grid_->setRowStretch(perColumn_, 1);
}

void FieldColumns::add(QLabel* label, QWidget* input) {
    QVBoxLayout* box = cell(label);
    box->addWidget(input);
    if (label) label->setBuddy(input);
    // The remainder gives the row and the quotient the column: with 14 cells a column, cell 13
    // lands in row 13 of column 0 and cell 14 in row 0 of column 1.
    grid_->addLayout(box, placed_ % perColumn_, placed_ / perColumn_);
    ++placed_;
}

void FieldColumns::add(QLabel* label, QLayout* input) {
    QVBoxLayout* box = cell(label);
    box->addLayout(input);
    grid_->addLayout(box, placed_ % perColumn_, placed_ / perColumn_);
    ++placed_;
}

QHBoxLayout* updateSourceRow(QWidget* form, QWidget* name) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    name->setMinimumWidth(masterdata::inputWidthFor(name, kSourceNameChars));
    row->addWidget(name, 1);
    row->addWidget(
        glyphSpeedButton(form, "SpeedButton3", kRemoveGlyph,
                         QStringLiteral("Frissítés forrásának törlése|Frissítés forrásának törlése !")));
    row->addWidget(glyphSpeedButton(
        form, "SpeedButton2", kChooseGlyph,
        QStringLiteral("Frissítés forrásának kiválasztása |Frissítés forrásának kiválasztása !")));
    return row;
}

} // namespace software
