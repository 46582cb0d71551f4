#include "masterdata/search_dialog.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/digits_only.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/masked_input.h"
#include "ui/navigator_bar.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// The background of a search field holding a text its key cannot hold.
const QColor kRefusedBackground(0xFF, 0xD8, 0xD8);
constexpr const char* kPlainPalette = "kelvaroPlainPalette";

// The characters a key field holds as the user types them: a date its "yyyy.MM.dd", a time stamp
// its date and time, any other field its width.
int keyChars(const dbase::FieldDef& f) {
    switch (f.type) {
    case 'D':
        return 10;
    case '@':
        return 19;
    default:
        return f.length;
    }
}

} // namespace

SearchDialog::SearchDialog(SearchDialogDef member, dbase::Table& table, ui::FormHost* host, QWidget* parent)
    : QDialog(parent), member_(std::move(member)), table_(&table), host_(host) {
    if (member_.choices.empty()) member_.choices.push_back({});
    if (!member_.form.isEmpty()) {
        setObjectName(member_.form);
        setProperty("formClass", QStringLiteral("T") + member_.form); // Form68 is a TForm68
    }
    build();
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::build() {
    setWindowTitle(member_.caption);
    auto* layout = new QVBoxLayout(this);

    if (member_.showCount) {
        auto* countRow = new QHBoxLayout;
        Label1 = new QLabel(QStringLiteral("Tárolt rekordok száma"), this);
        Label1->setObjectName(QStringLiteral("Label1"));
        Label2 = new QLabel(QStringLiteral("0"), this);
        Label2->setObjectName(QStringLiteral("Label2"));
        countRow->addWidget(Label1);
        countRow->addWidget(Label2);
        countRow->addStretch();
        layout->addLayout(countRow);
    }

    const bool withRadios = member_.choices.size() > 1;
    if (withRadios) {
        auto* radioRow = new QHBoxLayout;
        for (std::size_t i = 0; i < member_.choices.size(); ++i) {
            const SearchChoice& c = member_.choices[i];
            auto* radio = new QRadioButton(c.radio, this);
            radio->setObjectName(c.radioName.isEmpty() ? QStringLiteral("RadioButton%1").arg(i + 1)
                                                       : c.radioName);
            radio->installEventFilter(this);
            const int which = int(i);
            connect(radio, &QRadioButton::clicked, this,
                    ui::guarded(radio, [this, which](auto&&...) { chooseSearch(which); }));
            radioRow->addWidget(radio);
            radioButtons.push_back(radio);
        }
        radioButtons.front()->setChecked(true);
        radioRow->addStretch();
        layout->addLayout(radioRow);
    }

    auto* searchRow = new QHBoxLayout;
    const SearchChoice& first = member_.choices.front();
    bool anyLabel = false;
    for (const SearchChoice& c : member_.choices)
        anyLabel = anyLabel || !c.label.isEmpty();
    // No length limit: the box shows every character typed, and a text longer than the search key
    // holds is refused (Edit1Change), never cut to its first characters.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::setHint(Edit1, member_.editHint);
    if (anyLabel) {
        Label3 = new QLabel(first.label, this);
        Label3->setObjectName(QStringLiteral("Label3"));
        Label3->setBuddy(Edit1);
        searchRow->addWidget(Label3);
    } else {
        Edit1->setAccessibleName(ui::shortHint(member_.editHint));
    }
    searchRow->addWidget(Edit1, 1);
    layout->addLayout(searchRow);
    if (member_.digitsOnly)
        ui::digitsOnly(Edit1);
    else
        ui::enterToNext(Edit1);
    connect(Edit1, &QLineEdit::textChanged, this, ui::guarded(Edit1, [this](auto&&...) { Edit1Change(); }));

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ui::TableModel& model = DBGrid1->setTable(*table_);
    if (!member_.columns.empty()) model.setColumns(member_.columns);
    DBGrid1->setReadOnly(true);
    if (!member_.gridHint.isEmpty()) ui::setHint(DBGrid1, member_.gridHint);
    DBGrid1->viewport()->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    if (member_.navigator) {
        DBNavigator1 = new ui::NavigatorBar(this);
        DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
        DBNavigator1->setTable(table_);
        DBNavigator1->setVisibleButtons({ui::NavigatorBar::First, ui::NavigatorBar::Prior,
                                         ui::NavigatorBar::Next, ui::NavigatorBar::Last});
        buttons->addWidget(DBNavigator1);
    }
    buttons->addStretch();
    if (!member_.viewButton.isEmpty()) {
        BitBtn2 = new QPushButton(member_.viewButton, this);
        BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
        connect(BitBtn2, &QPushButton::clicked, this,
                ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
        buttons->addWidget(BitBtn2);
    }
    BitBtn1 = new QPushButton(QStringLiteral("Befejezés"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);

    // The search field first, then the ways of searching, the grid and the buttons.
    QWidget* prev = Edit1;
    auto chain = [&prev](QWidget* w) {
        if (!w) return;
        QWidget::setTabOrder(prev, w);
        prev = w;
    };
    for (QRadioButton* r : radioButtons)
        chain(r);
    chain(DBGrid1);
    chain(DBNavigator1);
    chain(BitBtn2);
    chain(BitBtn1);
}

void SearchDialog::useIndex(const std::string& name) {
    if (table_->indexName() == name) return;
    table_->setIndexName(name);
    ui::TableEvents::of(*table_).refresh();
}

void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    ui::guard(this, [this] { FormShow(); });
    Edit1->setFocus();
}

void SearchDialog::FormShow() {
    dbase::Table& t = *table_;
    shown_ = true;
    const dbase::Keep keep = (member_.saveIndex ? dbase::Keep::Index : dbase::Keep::Nothing) |
                             (member_.filterOffWhileShown ? dbase::Keep::Filter : dbase::Keep::Nothing);
    kept_.reset();
    if (keep != dbase::Keep::Nothing)
        kept_.emplace(t, keep, [this] {
            // Switching the filter goes to the first record: stay on the one found when it is let through.
            if (found_) table_->gotoRecNo(found_);
            ui::TableEvents::of(*table_).refresh();
        });
    if (member_.filterOffWhileShown && t.filtered()) {
        t.setFiltered(false);
        ui::TableEvents::of(t).refresh();
    }
    if (member_.clearOnShow) {
        if (!radioButtons.empty()) {
            radioButtons.front()->setChecked(true);
            chooseSearch(0); // sets the index and clears the field
        } else {
            if (member_.saveIndex) useIndex(member_.choices.front().index);
            Edit1->clear();
        }
    }
    if (member_.firstOnShow && t.active()) t.first();
    if (Label2) Label2->setText(QString::number(t.recordCount()));
}

void SearchDialog::chooseSearch(int choice) {
    if (choice < 0 || std::size_t(choice) >= member_.choices.size()) return;
    choice_ = choice;
    const SearchChoice& c = member_.choices[std::size_t(choice)];
    useIndex(c.index);
    if (Label3) Label3->setText(c.label);
    Edit1->clear();
}

int SearchDialog::keyWidth() const {
    const std::string& index = member_.choices[std::size_t(choice_)].index;
    for (const dbase::IndexDef& tag : table_->indexDefs()) {
        if (tag.name != index) continue;
        int width = 0;
        for (const std::string& field : tag.fields) {
            if (table_->fieldIndex(field) < 0) return 0;
            width += keyChars(table_->field(field));
        }
        return width;
    }
    return 0;
}

QString SearchDialog::refusal(const QString& text) const {
    if (member_.digitsOnly && !ui::allDigits(text)) return ui::digitsOnlyMessage();
    const int width = keyWidth();
    if (width <= 0 || text.size() <= width) return {};
    return QStringLiteral("A keresési feltétel legfeljebb %1 %2 lehet !!!")
        .arg(width)
        .arg(member_.digitsOnly ? QStringLiteral("számjegy") : QStringLiteral("karakter"));
}

void SearchDialog::markRefused(const QString& why) {
    const bool refused = !why.isEmpty();
    if (!refused && !refused_) return;
    if (refused && !refused_) {
        // The field's own palette is kept to be put back.
        Edit1->setProperty(kPlainPalette, QVariant::fromValue(Edit1->palette()));
        QPalette p = Edit1->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, QPalette::Base, kRefusedBackground);
        Edit1->setPalette(p);
    } else if (!refused) {
        Edit1->setPalette(Edit1->property(kPlainPalette).value<QPalette>());
        Edit1->setProperty(kPlainPalette, QVariant());
    }
    refused_ = refused;
    // The reason stays on the field while it holds the text: its tool tip and what a screen reader
    // reads out with it; the field's hint comes back with a text the key holds.
    if (refused) {
        Edit1->setToolTip(why);
        Edit1->setAccessibleDescription(why);
    } else {
        ui::setHint(Edit1, member_.editHint);
        Edit1->setAccessibleDescription(QString());
    }
}

void SearchDialog::Edit1Change() {
    // A text the search key cannot hold is refused and not searched: the table stays where the last
    // search put it. The message comes once, as the text becomes one the key cannot hold (a key or a
    // paste); while it stays so, the field shows it is refused, and keys that shorten it say nothing.
    const QString text = Edit1->text();
    if (const QString why = refusal(text); !why.isEmpty()) {
        const bool told = refused_;
        markRefused(why);
        if (told) return;
        ui::services().message(why, member_.errorCaption, ui::Button::Ok);
        // As every refused input: the field has the focus back, what it cannot hold selected.
        const int width = keyWidth();
        const bool tooLong = width > 0 && text.size() > width && (!member_.digitsOnly || ui::allDigits(text));
        Edit1->setFocus(Qt::OtherFocusReason);
        if (tooLong)
            Edit1->setSelection(width, int(text.size()) - width);
        else
            Edit1->selectAll();
        return;
    }
    markRefused({});
    try {
        useIndex(member_.choices[std::size_t(choice_)].index);
        table_->findNearest(text.toStdString());
    } catch (const dbase::Error&) {
        // The table stays where it was.
        ui::services().message(QStringLiteral("Hiba történt !!!"), member_.errorCaption, ui::Button::Ok);
    }
}

void SearchDialog::openView() {
    if (member_.viewForm.isEmpty() || !host_ || !host_->has(member_.viewForm)) return;
    if (!member_.emptyMessage.isEmpty() && table_->recordCount() == 0) {
        ui::services().message(member_.emptyMessage, member_.emptyCaption, ui::Button::Ok);
        return;
    }
    host_->show(member_.viewForm);
}

void SearchDialog::BitBtn2Click() {
    openView();
}

void SearchDialog::DBGrid1DblClick() {
    openView();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && DBGrid1 && watched == DBGrid1->viewport()) {
        ui::guard(DBGrid1, [this] { DBGrid1DblClick(); });
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Any key on the checked radio button chooses its way of searching again.
        for (std::size_t i = 0; i < radioButtons.size(); ++i) {
            if (watched != radioButtons[i] || !radioButtons[i]->isChecked()) continue;
            if (static_cast<QKeyEvent*>(event)->text().isEmpty()) break;
            ui::guard(radioButtons[i], [this, i] { chooseSearch(int(i)); });
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::FormClose() {
    if (!shown_) return;
    shown_ = false;
    dbase::Table& t = *table_;
    if (!t.active()) {
        kept_.reset();
        return;
    }
    found_ = t.recNo();
    if (kept_) kept_->restore();
    kept_.reset();
}

void SearchDialog::done(int result) {
    ui::guard(this, [this] { FormClose(); });
    QDialog::done(result);
}

} // namespace masterdata
