// The element search panel; see element_search_panel.h.
#include "elements/element_search_panel.h"

#include "elements/form_names.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace elements {

namespace {

// One colour for both signs of the active search: the input box and the grid column it searches.
const QColor kInfoBk(255, 255, 225);

// The searched column's cells on the info background.
class InfoColumn : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call comes first because it fills the option from the model, background
        // included; called afterwards it could overwrite the colour set here.
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = kInfoBk;
    }
};

// Grid columns of the name and the manufacturer.
constexpr int kNameColumn = 0;
// Positions in the setColumns list of the constructor, where GYARTO is third, hence 2. Reordering
// those columns means changing these constants, or the wrong column gets coloured.
constexpr int kMakerColumn = 2;

void setBackground(QLineEdit* edit, bool info) {
    QPalette p = edit->palette();
    // The normal colour is taken from the style's standard palette, not from the edit, whose own
    // palette may still hold the info colour.
    p.setColor(QPalette::Base, info ? kInfoBk : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(p);
}

} // namespace

// Builds the controls and connects them but chooses no search mode: reset or resetSearchOnly has
// to be called before use to check a radio button and enable the matching input. The table is held
// by reference and must outlive the panel; the host may be null.
ElementSearchPanel::ElementSearchPanel(dbase::Table& elements, ui::FormHost* host, const QString& pickHint,
                                       bool restoreIndexAfterSearch, QWidget* parent)
    : QWidget(parent), elements_(elements), host_(host), restoreIndex_(restoreIndexAfterSearch) {
    setObjectName(QStringLiteral("SearchPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QGridLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("Megnevezés"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton3 = new QRadioButton(QStringLiteral("Gyártó"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(30);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(15);
    top->addWidget(RadioButton1, 0, 0);
    top->addWidget(Edit1, 0, 1);
    top->addWidget(RadioButton3, 1, 0);
    top->addWidget(Edit2, 1, 1);
    layout->addLayout(top);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setFocusPolicy(Qt::ClickFocus); // the grid takes no tab stop
    ui::TableModel& model = DBGrid1->setTable(elements_);
    model.setColumns({{"MEGNEV", QStringLiteral("Megnevezés")},
                      {"ELEMTIP", QStringLiteral("Elem típusa")},
                      {"GYARTO", QStringLiteral("Gyártó")},
                      {"GYARISZ", QStringLiteral("Gyári szám")},
                      {"GYARTEV", QStringLiteral("Gyártás éve")},
                      {"AKTK", QStringLiteral("Aktuális készlet")}});
    ui::setHint(DBGrid1, QStringLiteral("Dupla klikk: Hardver elem adatok részletes áttekintése|Dupla klikk: "
                                        "Hardver elem adatok részletes áttekintése !"));
    // Mouse events of an item view arrive at its viewport, so the filter is installed there and
    // not on the grid itself.
    DBGrid1->viewport()->installEventFilter(this);
    // One delegate serves both columns, as chooseName and chooseMaker move it from one to the
    // other. The grid is its parent and deletes it.
    info_ = new InfoColumn(DBGrid1);
    BitBtn4 = new QPushButton(QStringLiteral("Kiválaszt"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    ui::setHint(BitBtn4, pickHint);
    // The pick button stands beside the search box over the grid's right end: the grid takes the
    // panel's whole width, so the inputs beside the panel leave it room for its columns.
    top->addWidget(BitBtn4, 1, 2);
    layout->addWidget(DBGrid1, 1);

    setTabOrder(RadioButton1, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, BitBtn4);

    // Connected to clicked, which setChecked does not emit, so checking the button inside
    // chooseName doesn't call it again.
    connect(RadioButton1, &QRadioButton::clicked, this,
            ui::guarded(RadioButton1, [this](bool) { chooseName(true); }));
    connect(RadioButton3, &QRadioButton::clicked, this,
            ui::guarded(RadioButton3, [this](bool) { chooseMaker(true); }));
    connect(Edit1, &QLineEdit::textChanged, this, ui::guarded(Edit1, [this](const QString& t) {
                if (!resetting_) search("MEGNEV", t);
            }));
    connect(Edit2, &QLineEdit::textChanged, this, ui::guarded(Edit2, [this](const QString& t) {
                if (!resetting_) search("GYARTO", t);
            }));
    // The panel only announces the pick; what becomes of the table's current element is up to
    // whoever receives the signal.
    connect(BitBtn4, &QPushButton::clicked, this, [this] { emit pickRequested(); });
}

// Switches to searching by name. Clearing the inputs fires textChanged, so resetting_ is set
// around it; otherwise each clear of a filled box would start a search for empty text and move the
// table. With moveTable false the index stays as it is, but the table's views are still refreshed.
void ElementSearchPanel::chooseName(bool moveTable) {
    resetting_ = true;
    RadioButton1->setChecked(true);
    Edit1->clear();
    Edit1->setEnabled(true);
    Edit2->clear();
    Edit2->setEnabled(false);
    resetting_ = false;
    setBackground(Edit1, true);
    setBackground(Edit2, false);
    DBGrid1->setItemDelegateForColumn(kNameColumn, info_);
    // A null delegate gives the column back to the grid's default one, removing the colour left by
    // a maker search.
    DBGrid1->setItemDelegateForColumn(kMakerColumn, nullptr);
    if (moveTable) elements_.setIndexName("MEGNEV");
    ui::TableEvents::of(elements_).refresh();
}

// The mirror image of chooseName; a change to one nearly always belongs in the other as well.
void ElementSearchPanel::chooseMaker(bool moveTable) {
    resetting_ = true;
    RadioButton3->setChecked(true);
    Edit1->clear();
    Edit1->setEnabled(false);
    Edit2->clear();
    Edit2->setEnabled(true);
    resetting_ = false;
    setBackground(Edit1, false);
    setBackground(Edit2, true);
    DBGrid1->setItemDelegateForColumn(kNameColumn, nullptr);
    DBGrid1->setItemDelegateForColumn(kMakerColumn, info_);
    if (moveTable) elements_.setIndexName("GYARTO");
    ui::TableEvents::of(elements_).refresh();
}

void ElementSearchPanel::search(const char* index, const QString& text) {
    try {
        const std::string before = elements_.indexName();
        // findNearest searches in the current index, so the index is set before it.
        elements_.setIndexName(index);
        elements_.findNearest(text.toStdString());
        // With restoreIndex_ set, the searched index is in force just for the lookup and the rows
        // go back to their earlier order; without it the table stays sorted by the searched field.
        if (restoreIndex_) elements_.setIndexName(before);
    } catch (const dbase::Error&) {
        // A table error while typing ends in a message, and the refresh below still runs, so the
        // grid shows where the table really stands.
        ui::services().message(QStringLiteral("Hiba történt !!!"), QStringLiteral("Hardver elem keresés:"));
    }
    ui::TableEvents::of(elements_).refresh();
}

void ElementSearchPanel::enableByCount() {
    // The active test comes first, so a closed table is not asked for its record count; closed and
    // empty both disable the grid and the pick button.
    const bool any = elements_.active() && elements_.recordCount() > 0;
    DBGrid1->setEnabled(any);
    BitBtn4->setEnabled(any);
}

void ElementSearchPanel::reset() {
    RadioButton1->setEnabled(true);
    RadioButton3->setEnabled(true);
    // The order matters: chooseName sets the MEGNEV index, so first then goes to the first element
    // by name and not to the first of the previous order.
    chooseName(true);
    if (elements_.active()) elements_.first();
    enableByCount();
}

void ElementSearchPanel::resetSearchOnly() {
    RadioButton1->setEnabled(true);
    RadioButton3->setEnabled(true);
    // Empties the inputs and returns to name search without touching the table's index or moving
    // to the first record, and leaves the grid and pick button as they are.
    chooseName(false);
}

void ElementSearchPanel::setFixed(bool fixed) {
    // The element type is spelled out because the list mixes pointers to different widget classes,
    // from which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton3, Edit1, DBGrid1, BitBtn4})
        w->setEnabled(!fixed);
    if (fixed)
        Edit2->setEnabled(false);
    else
        Edit2->setEnabled(RadioButton3->isChecked());
}

bool ElementSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBGrid1->viewport()) {
        ui::guard(DBGrid1, [this] {
            // Without a host, or when the host has no such form, nothing opens.
            if (host_ && host_->form(QLatin1String(form_name::ElementView)))
                host_->show(QLatin1String(form_name::ElementView));
        });
        // The double click counts as handled in either case and does not reach the grid.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Copies the current element's head data into four inputs, none of which may be null. A blank year
// becomes an empty text, so it can't be mistaken for a stored 0; 1998 becomes "1998".
void showElementHead(dbase::Table& elements, QLineEdit* name, QLineEdit* type, QLineEdit* maker,
                     QLineEdit* year) {
    name->setText(QString::fromStdString(elements.asString("MEGNEV")));
    type->setText(QString::fromStdString(elements.asString("ELEMTIP")));
    maker->setText(QString::fromStdString(elements.asString("GYARTO")));
    year->setText(elements.isBlank("GYARTEV") ? QString() : QString::number(elements.asInt("GYARTEV")));
}

} // namespace elements
