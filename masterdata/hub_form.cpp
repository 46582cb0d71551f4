/*
 * Maps a procedure name to a form name and shows that form. One static table feeds the combo box
 * list, the lookup and the span given to other code, so what is listed is also what can be found.
 * The dialog looks up the text in the box, not the selected row, which is why typed names work and
 * unknown ones must be answered with a message. A special line edit limits what is typed without
 * cutting the longer names of the list.
 */
#include "masterdata/hub_form.h"

#include "masterdata/form_names.h"

#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <iterator>
#include <stdexcept>

namespace masterdata {

namespace {

// Each name is both shown and compared, so changing one changes what a user must type. Names
// should stay unique, since the lookup stops at the first match.
constexpr HubProcedure kProcedures[] = {
    {"HW eszköz típus", form::DeviceTypes},
    {"HW eszköz jellemző", form::DeviceCharacteristicTypes},
    {"HW elem típus", form::ElementTypes},
    {"HW elem jellemző", form::ElementCharacteristicTypes},
    {"SW típus", form::SoftwareTypes},
    {"SW kiadás", form::SoftwareReleases},
    {"Licenc típus", form::LicenceTypes},
    {"Licenc konstrukció", form::LicenceConstructions},
    {"Licenc mértékegység", form::LicenceUnits},
    {"Gyártó - Felvétel", form::ManufacturerAdd},
    {"Gyártó - Módosítás", form::ManufacturerModify},
    {"Gyártó - Törlés", form::ManufacturerDelete},
    {"Szállító - Felvétel", form::SupplierAdd},
    {"Szállító - Módosítás", form::SupplierModify},
    {"Szállító - Törlés", form::SupplierDelete},
    {"Felhasználó - Felvétel", form::UserAdd},
    {"Felhasználó - Módosítás", form::UserModify},
    {"Felhasználó - Törlés", form::UserDelete},
};

// Counted in characters. "HW elem jellemző" has exactly 16 and can be typed in full; "Licenc
// konstrukció" has 18 and has to be chosen from the list.
constexpr int kTypedLimit = 16;

// The combo box's edit: typing (keys, input method, paste, drop) may not make the text longer than
// the limit, while a name chosen from the list is shown whole even when it is longer. A plain
// maximum length would cut the chosen names too.
class TypedLimitEdit : public QLineEdit {
public:
    explicit TypedLimitEdit(int limit, QWidget* parent = nullptr) : QLineEdit(parent), limit_(limit) {
        setValidator(new Limit(this));
        // textChanged comes after the validator has run, so during a check last_ still holds the
        // text from before the edit.
        connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        typing([&] { QLineEdit::keyPressEvent(e); });
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        typing([&] { QLineEdit::inputMethodEvent(e); });
    }
    void dropEvent(QDropEvent* e) override {
        typing([&] { QLineEdit::dropEvent(e); });
    }
    // On X11 releasing the middle button pastes the selection, so this counts as typing too.
    void mouseReleaseEvent(QMouseEvent* e) override {
        typing([&] { QLineEdit::mouseReleaseEvent(e); });
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        typing([&] { QLineEdit::contextMenuEvent(e); });
    }

private:
    class Limit : public QValidator {
    public:
        explicit Limit(TypedLimitEdit* edit) : QValidator(edit), edit_(edit) {}
        // With the limit at 16 and "HW eszköz jellemző" (18) chosen, a backspace gives 17 and
        // passes; another letter gives 19 and is refused, as is overwriting one letter, which
        // leaves 18.
        State validate(QString& input, int&) const override {
            // Text set by the program passes; typed text may not grow past the limit (shortening
            // a longer chosen name is fine).
            if (!edit_->typing_ || input.size() <= edit_->limit_ || input.size() < edit_->last_.size())
                return Acceptable;
            // QLineEdit then takes back the whole edit, so too long a paste changes nothing
            // instead of being cut to fit.
            return Invalid;
        }

    private:
        TypedLimitEdit* edit_;
    };

    // Marks changes made while f runs as typed. The earlier value is put back, not false, so a
    // nested call does not end the outer one's marking.
    template <class F> void typing(F&& f) {
        const bool was = typing_;
        typing_ = true;
        f();
        typing_ = was;
    }

    int limit_;
    bool typing_ = false;
    QString last_;
};

} // namespace

std::span<const HubProcedure> hubProcedures() {
    return kProcedures;
}

QString hubFormFor(const QString& text) {
    // The names hold accented letters and are decoded as UTF-8; the form names are read as
    // Latin-1.
    for (const HubProcedure& p : kProcedures)
        if (text == QString::fromUtf8(p.name)) return QString::fromLatin1(p.form);
    // BitBtn2Click takes the empty string as "unknown", so no row may have an empty form name.
    return {};
}

TForm56::TForm56(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Törszadatok karbantartása:"));

    Label1 = new QLabel(QStringLiteral("Eljárás"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Replaces the edit that setEditable made, and the combo box owns the new one. It has to come
    // before setCompleter, which acts on the current edit.
    ComboBox1->setLineEdit(new TypedLimitEdit(kTypedLimit, ComboBox1));
    // The text stays as typed: no completion, and Enter adds nothing to the list.
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (const HubProcedure& p : kProcedures)
        ComboBox1->addItem(QString::fromUtf8(p.name));
    // Equals the first row, so "Végrehajt" works at once without a choice.
    ComboBox1->setEditText(QStringLiteral("HW eszköz típus"));
    // The whole list opens without scrolling, also when rows are added.
    ComboBox1->setMaxVisibleItems(int(std::size(kProcedures)));
    // The longest name, "Felhasználó - Módosítás", has 23 characters.
    ComboBox1->setMinimumContentsLength(24);
    ui::setHint(ComboBox1, QStringLiteral("Végrehajtandó karbantartási eljárás !"));
    Label1->setBuddy(ComboBox1);

    BitBtn2 = new QPushButton(QStringLiteral("Végrehajt"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ui::setHint(BitBtn2, QStringLiteral("Kiválasztott karbantartási eljárás végrehajtása !"));
    BitBtn1 = new QPushButton(QStringLiteral("Befejezés"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    ui::setHint(BitBtn1, QStringLiteral("Befejezés !"));
    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded(BitBtn2, [this](bool) { BitBtn2Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, ui::guarded(BitBtn1, [this](bool) { BitBtn1Click(); }));

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(ComboBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm56::BitBtn2Click() {
    const QString form = hubFormFor(ComboBox1->currentText());
    if (form.isEmpty()) {
        ui::services().message(QStringLiteral("Hibás (nem létező) eljárás !!!"),
                               QStringLiteral("Hiba történt:"));
        return;
    }
    ui::FormHost* host = ui::FormHost::current();
    // Unlike an unknown name, a missing host is not something the user can correct, so it is
    // raised as a program error.
    if (!host) throw std::logic_error("no form host to show " + form.toStdString());
    host->show(form);
}

void TForm56::BitBtn1Click() {
    // Closing a visible QDialog rejects it, the same result as Escape.
    close();
}

void createHubForm(ui::FormHost& host) {
    host.createLater<TForm56>(QLatin1String(form::MasterDataHub));
}

} // namespace masterdata
