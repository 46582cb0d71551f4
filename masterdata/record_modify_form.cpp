#include "masterdata/record_modify_form.h"

#include "masterdata/postal_code.h"
#include "masterdata/record_forms.h"

#include "app/data_module.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/table.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace masterdata {

namespace {

using Kind = ModifyInput::Kind;
using Nav = ui::NavigatorBar;

dbase::Table& dataModuleTable(const std::string& name) {
    dbase::Table* t = app::DataModule2().table(name);
    if (!t) throw std::logic_error("no table named " + name);
    return *t;
}

} // namespace

RecordModifyForm::RecordModifyForm(RecordModifyDescriptor descriptor, QWidget* parent)
    : RecordModifyForm(descriptor, dataModuleTable(descriptor.table), parent) {}

RecordModifyForm::RecordModifyForm(RecordModifyDescriptor descriptor, dbase::Table& table, QWidget* parent)
    : QDialog(parent), d_(std::move(descriptor)), table_(&table) {
    setObjectName(d_.formName);
    setProperty("formClass", d_.formClass);
    build();
}

RecordModifyForm::~RecordModifyForm() = default;

void RecordModifyForm::build() {
    setWindowTitle(d_.caption);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    auto* main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);

    std::map<QString, QToolButton*> beside;
    for (const FormButton& b : d_.buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(b.name);
        button->setText(b.caption);
        button->setFocusPolicy(Qt::NoFocus);
        ui::setHint(button, b.hint);
        const QString opens = b.opens;
        connect(button, &QToolButton::clicked, this,
                [this, button, opens] { ui::guard(button, [&] { openForm(opens); }); });
        beside[b.beside] = button;
    }

    // The bound controls first, so that they lead the tab order.
    auto* fields = new QGridLayout;
    int row = 0;
    QWidget* previous = nullptr;
    for (const ModifyInput& in : d_.inputs) {
        QWidget* w = nullptr;
        switch (in.kind) {
        case Kind::Edit: {
            auto* e = new QLineEdit(this);
            e->setReadOnly(in.readOnly);
            w = e;
            break;
        }
        case Kind::Combo: {
            auto* c = new QComboBox(this);
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->addItems(in.items);
            if (table_->active()) c->lineEdit()->setMaxLength(table_->field(in.field).length);
            c->setEnabled(!in.readOnly);
            w = c;
            break;
        }
        case Kind::Lookup: {
            auto* c = new QComboBox(this);
            c->setMinimumContentsLength(20);
            c->setEnabled(!in.readOnly);
            w = c;
            break;
        }
        case Kind::Memo: {
            auto* m = new QPlainTextEdit(this);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setTabChangesFocus(true);
            m->setReadOnly(in.readOnly);
            m->setFixedHeight(90);
            w = m;
            break;
        }
        }
        w->setObjectName(in.name);
        if (!in.hint.isEmpty()) ui::setHint(w, in.hint);
        if (in.required) markRequired(w);
        auto* label = new QLabel(in.label, this);
        label->setObjectName(QStringLiteral("Label") + QString::number(row + 3));
        label->setBuddy(w);
        fields->addWidget(label, row, 0, in.kind == Kind::Memo ? Qt::AlignTop : Qt::AlignVCenter);
        fields->addWidget(w, row, 1);
        if (auto it = beside.find(in.name); it != beside.end()) fields->addWidget(it->second, row, 2);
        if (previous) setTabOrder(previous, w);
        previous = w;
        inputs_[in.name] = w;
        ++row;
    }
    // Lists first, so that the bound lookups find their value in them.
    ui::guard(this, [this] { reloadLookups(); });
    for (const ModifyInput& in : d_.inputs)
        ui::bind(input(in.name), *table_, in.field);

    // Top panel: record count, navigator, buttons.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* top = new QHBoxLayout(panel);
    auto* countBox = new QVBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("Tárolt rekordok száma"), panel);
    label1->setObjectName(QStringLiteral("Label1"));
    label2_ = new QLabel(QStringLiteral("0"), panel);
    label2_->setObjectName(QStringLiteral("Label2"));
    countBox->addWidget(label1);
    countBox->addWidget(label2_);
    top->addLayout(countBox);

    navigator_ = new Nav(panel);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    navigator_->setVisibleButtons({});
    for (Nav::Button b : d_.navigatorButtons)
        navigator_->button(b)->setVisible(true);
    for (const auto& [b, hint] : d_.navigatorHints) {
        ui::setHint(navigator_->button(b), hint);
        navigator_->button(b)->setAccessibleName(ui::shortHint(hint));
    }
    navigator_->setTable(table_);
    navigator_->setBeforeAction([this](Nav::Button b) { return DBNavigator1BeforeAction(b); });
    top->addWidget(navigator_);
    top->addStretch();
    if (auto it = beside.find(QString()); it != beside.end()) top->addWidget(it->second);

    auto addButton = [&](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, panel);
        b->setObjectName(QString::fromLatin1(name));
        ui::setHint(b, hint);
        top->addWidget(b);
        if (previous) setTabOrder(previous, b);
        previous = b;
        return b;
    };
    if (d_.variant == ModifyVariant::ModifyButton) {
        QPushButton* modify = addButton("BitBtn2", QStringLiteral("Módosít"), d_.modifyHint);
        connect(modify, &QPushButton::clicked, this,
                [this, modify] { ui::guard(modify, [&] { BitBtn2Click(); }); });
    }
    QPushButton* finish = addButton("BitBtn1", QStringLiteral("Befejezés"), QStringLiteral("Befejezés !"));
    connect(finish, &QPushButton::clicked, this,
            [this, finish] { ui::guard(finish, [&] { BitBtn1Click(); }); });

    main->addWidget(panel);
    main->addLayout(fields);

    if (d_.postal) {
        if (QWidget* w = input(d_.postal->postalCode))
            onExit(w, [this, w] { ui::guard(w, [this] { postalCodeExit(); }); });
        if (QWidget* w = input(d_.postal->settlement))
            onExit(w, [this, w] { ui::guard(w, [this] { settlementExit(); }); });
    }
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
}

QWidget* RecordModifyForm::input(const QString& name) const {
    auto it = inputs_.find(name);
    return it == inputs_.end() ? nullptr : it->second.data();
}

bool RecordModifyForm::editing() const {
    return table_->state() == dbase::State::Edit;
}

void RecordModifyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void RecordModifyForm::FormShow() {
    reloadLookups();
    label2_->setText(QString::number(table_->recordCount()));
    if (!d_.inputs.empty())
        if (QWidget* first = input(d_.inputs.front().name)) first->setFocus(Qt::OtherFocusReason);
}

void RecordModifyForm::reloadLookups() {
    for (const ModifyInput& in : d_.inputs) {
        if (in.kind != Kind::Lookup) continue;
        auto* combo = qobject_cast<QComboBox*>(input(in.name));
        dbase::Table* source = app::DataModule2().table(in.lookup.table);
        if (!combo || !source) continue;
        fillLookupList(combo, *source, in.lookup.field);
        if (ui::FieldBinding* binding = ui::FieldBinding::of(combo)) binding->read();
    }
}

void RecordModifyForm::openForm(const QString& name) {
    if (ui::FormHost* host = ui::FormHost::current()) host->show(name);
    reloadLookups();
}

bool RecordModifyForm::refuseWhileEditing() {
    if (d_.variant != ModifyVariant::ModifyButton || !editing()) return false;
    ui::services().message(d_.editingMessage, d_.messageCaption);
    return true;
}

bool RecordModifyForm::DBNavigator1BeforeAction(Nav::Button button) {
    switch (button) {
    case Nav::First:
    case Nav::Prior:
    case Nav::Next:
    case Nav::Last:
        return !refuseWhileEditing();
    default:
        return true; // "Elvet" is never refused
    }
}

void RecordModifyForm::BitBtn1Click() {
    reject();
}

void RecordModifyForm::done(int result) {
    if (refuseWhileEditing()) return;
    QDialog::done(result);
}

void RecordModifyForm::BitBtn2Click() {
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    // The required fields are read with what the controls hold.
    if (events.editing()) events.updateRecord();
    for (const std::string& f : d_.requiredFields) {
        if (QString::fromStdString(table_->asString(f)).trimmed().isEmpty()) {
            ui::services().message(d_.requiredMessage, d_.messageCaption);
            return;
        }
    }
    if (!editing()) {
        ui::services().message(d_.notEditingMessage, d_.messageCaption);
        return;
    }
    if (d_.beforePost && !d_.beforePost(*this)) return;
    events.post();
    ui::services().message(d_.savedMessage, d_.messageCaption);
}

void RecordModifyForm::postalCodeExit() {
    complete(true);
}

void RecordModifyForm::settlementExit() {
    complete(false);
}

void RecordModifyForm::complete(bool byPostalCode) {
    if (!d_.postal) return;
    auto* source =
        qobject_cast<QLineEdit*>(input(byPostalCode ? d_.postal->postalCode : d_.postal->settlement));
    if (!source) return;
    const QString typed = source->text();
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    // What was typed goes into the record first, so the completion writes over it, not it over the
    // completion.
    if (events.editing()) events.updateRecord();
    dbase::Table& irsz = app::DataModule2().tbl_Irsz;
    const PostalMatch m =
        byPostalCode ? findByPostalCode(irsz, typed)
                     : findBySettlement(irsz, typed,
                                        QString::fromStdString(table_->asString(d_.postal->postalField)).trimmed());
    if (m.searchFailed) {
        ui::services().message(QString::fromUtf8(kPostalSearchFailed),
                               QString::fromUtf8(kPostalSearchCaption));
        return;
    }
    if (!m.found) return;
    events.edit();
    table_->setString(d_.postal->postalField, m.postalCode.toStdString());
    table_->setString(d_.postal->settlementField, m.settlement.toStdString());
    events.refresh();
}

} // namespace masterdata
