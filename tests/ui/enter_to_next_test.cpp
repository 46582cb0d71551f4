// Enter moves along a form's tab order; memos keep Enter; Enter on its way presses no button, Enter on
// a focused button presses it; where Enter lands the focus frame shows.
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"

#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A data-entry form whose tab order differs from the order its controls were made in.
struct EntryForm {
    // The layout gives the dialog ownership of the controls added to it, so the raw pointers below
    // are valid as long as this struct lives.
    QDialog dialog;
    QPushButton* save;
    QLineEdit* name;
    QComboBox* kind;
    QCheckBox* active;
    QDateEdit* date;
    QLineEdit* disabled;
    QLineEdit* last;
    QPlainTextEdit* memo;
    int saves = 0;

    EntryForm() {
        auto* l = new QVBoxLayout(&dialog);
        last = new QLineEdit;
        memo = new QPlainTextEdit;
        date = new QDateEdit;
        active = new QCheckBox(QStringLiteral("Aktív"));
        kind = new QComboBox;
        // An editable combo has an inner line edit, and by Qt's default policy Return there adds
        // newly typed text to the list.
        kind->setEditable(true);
        kind->addItems({QStringLiteral("PC"), QStringLiteral("Nyomtató")});
        disabled = new QLineEdit;
        // Disabled but still in the tab chain between active and date, so that Enter has something
        // to step over.
        disabled->setEnabled(false);
        name = new QLineEdit;
        save = new QPushButton(QStringLiteral("Mentés"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{last, memo, date, active, kind, disabled, name, save})
            l->addWidget(w);
        // Each call puts its second widget right after its first, so the pairs must run from front
        // to back. The chain becomes save, name, kind, active, disabled, date, last, memo, whereas
        // the controls were made starting with last and memo.
        QWidget::setTabOrder(save, name);
        QWidget::setTabOrder(name, kind);
        QWidget::setTabOrder(kind, active);
        QWidget::setTabOrder(active, disabled);
        QWidget::setTabOrder(disabled, date);
        QWidget::setTabOrder(date, last);
        QWidget::setTabOrder(last, memo);
        memo->setFocusPolicy(Qt::ClickFocus); // the memo is not a tab stop here
        QObject::connect(save, &QPushButton::clicked, [this] { ++saves; });
        dialog.show();
        // QApplication::focusWidget() reports a widget of the active window only, so the focus
        // checks need the dialog activated first.
        testsupport::activate(&dialog);
    }
};

void pressEnter(QWidget* w) {
    // The key goes straight to w, whether or not w has the focus, so tests set or check the focus
    // themselves.
    QTest::keyClick(w, Qt::Key_Return);
}

TEST(EnterToNext, MovesAlongTheTabOrderSkippingWhatIsNotATabStop) {
    EntryForm f;
    ui::noDefaultButtons(&f.dialog);
    ui::enterToNextAll(&f.dialog);
    f.name->setFocus();
    // Starting from name, the walk passes over disabled between active and date. After last it
    // passes over the click-only memo and wraps round to save, the head of the chain.
    const std::vector<QWidget*> expected = {f.kind, f.active, f.date, f.last, f.save};
    for (QWidget* next : expected) {
        QWidget* from = QApplication::focusWidget();
        pressEnter(from);
        // Stops at the first wrong step, because the next Enter would start from the wrong control
        // and its result would mean nothing.
        ASSERT_EQ(QApplication::focusWidget(), next) << "after Enter in " << from->metaObject()->className();
    }
    EXPECT_FALSE(f.active->isChecked()) << "Enter on a check box moves on without ticking it";
    EXPECT_EQ(f.kind->count(), 2) << "Enter does not add the combo's text to its list";
    // The fifth Enter lands on save, so this also shows that arriving there does not click it.
    EXPECT_EQ(f.saves, 0);
}

TEST(EnterToNext, EnterInTheLastInputGoesToTheFirstButtonWithoutPressingIt) {
    {
        // Without the kit's button rule the dialog's auto-default button takes the Enter.
        EntryForm f;
        // Only the Enter handling is attached and noDefaultButtons is left out, so save keeps the
        // auto-default setting that Qt gives push buttons in a dialog. The single click asserted
        // below proves that the form can show an unwanted press, which gives the zero in the
        // second half its meaning.
        ui::enterToNext(f.last);
        f.last->setFocus();
        pressEnter(f.last);
        ASSERT_EQ(f.saves, 1) << "the fixture must show the fault it guards against";
    }
    EntryForm f;
    ui::noDefaultButtons(&f.dialog);
    ui::enterToNextAll(&f.dialog);
    f.last->setFocus();
    // Gives the input a known text, compared again after the button presses to show that they
    // leave it alone.
    f.last->setText(QStringLiteral("12"));
    pressEnter(f.last);
    EXPECT_EQ(QApplication::focusWidget(), f.save);
    EXPECT_EQ(f.saves, 0);
    EXPECT_TRUE(f.dialog.isVisible());
    // Both flags matter: a QDialog can press its default button on Return, and an auto-default
    // button becomes the default when it gets the focus.
    EXPECT_FALSE(f.save->isDefault() || f.save->autoDefault());
    // Enter on the button that has the focus presses it, as Space does.
    pressEnter(f.save);
    EXPECT_EQ(f.saves, 1);
    QTest::keyClick(f.save, Qt::Key_Space);
    EXPECT_EQ(f.saves, 2);
    EXPECT_EQ(f.last->text(), QStringLiteral("12"));
    // A disabled button is pressed by nothing.
    f.save->setEnabled(false);
    pressEnter(f.save);
    EXPECT_EQ(f.saves, 2);
}

// Where Enter moves the focus the style draws the focus frame, as it does after Tab: both mark the
// window's focus change as a keyboard one.
TEST(EnterToNext, AButtonReachedByEnterShowsTheFocusFrameAsAfterTab) {
    // initFrom copies the widget's state into the option a style would draw from. State_HasFocus
    // comes from the widget, State_KeyboardFocusChange from its window's WA_KeyboardFocusChange
    // attribute; both must be set, as focus gained by a click sets the first alone.
    auto framed = [](QWidget* w) {
        QStyleOption option;
        option.initFrom(w);
        return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
    };
    {
        // The reference case: enterToNextAll is not called, so Qt's own Tab handling moves the
        // focus from last, past the memo, to save.
        EntryForm f;
        ui::noDefaultButtons(&f.dialog);
        f.last->setFocus();
        QTest::keyClick(f.last, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f.save);
        ASSERT_TRUE(framed(f.save)) << "the fixture must show what Tab does";
    }
    // A new form is needed because Tab has already set the keyboard attribute on the first one's
    // window, and the check after Enter would then pass whatever Enter did.
    EntryForm f;
    ui::noDefaultButtons(&f.dialog);
    ui::enterToNextAll(&f.dialog);
    f.last->setFocus(Qt::MouseFocusReason);
    // Confirms that the attribute is clear before Enter, so the frame found afterwards can only
    // come from that key press.
    EXPECT_FALSE(f.dialog.testAttribute(Qt::WA_KeyboardFocusChange));
    pressEnter(f.last);
    ASSERT_EQ(QApplication::focusWidget(), f.save);
    EXPECT_TRUE(framed(f.save));
}

TEST(EnterToNext, EnterInAMemoStartsANewLine) {
    EntryForm f;
    ui::noDefaultButtons(&f.dialog);
    ui::enterToNextAll(&f.dialog);
    // enterToNextAll must pass the memo by, so that Return reaches the text edit and breaks the
    // line there.
    EXPECT_FALSE(ui::hasEnterToNext(f.memo));
    f.memo->setFocus();
    testsupport::typeText(f.memo, QStringLiteral("első"));
    pressEnter(f.memo);
    testsupport::typeText(f.memo, QStringLiteral("második"));
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("első\nmásodik"));
    EXPECT_EQ(QApplication::focusWidget(), f.memo);
}

TEST(EnterToNext, AttachesToSingleLineInputsOnly) {
    QDialog d;
    auto* l = new QVBoxLayout(&d);
    auto* edit = new QLineEdit;
    auto* combo = new QComboBox;
    combo->setEditable(true);
    auto* check = new QCheckBox;
    auto* date = new QDateEdit;
    auto* memo = new QPlainTextEdit;
    auto* radio = new QRadioButton;
    auto* button = new QPushButton;
    for (QWidget* w : std::initializer_list<QWidget*>{edit, combo, check, date, memo, radio, button})
        l->addWidget(w);
    // The dialog is never shown: this test asks only which controls were attached, and needs
    // neither focus nor key events.
    ui::enterToNextAll(&d);
    EXPECT_TRUE(ui::hasEnterToNext(edit));
    EXPECT_TRUE(ui::hasEnterToNext(combo));
    EXPECT_FALSE(ui::hasEnterToNext(combo->lineEdit())) << "the combo's own line edit goes with the combo";
    EXPECT_TRUE(ui::hasEnterToNext(check));
    EXPECT_TRUE(ui::hasEnterToNext(date));
    EXPECT_FALSE(ui::hasEnterToNext(memo));
    EXPECT_FALSE(ui::hasEnterToNext(radio));
    EXPECT_FALSE(ui::hasEnterToNext(button));
}

TEST(EnterToNext, AFilterDialogsCheckBoxFlipsOnEnterAndKeepsTheFocus) {
    QDialog d;
    auto* l = new QVBoxLayout(&d);
    auto* box = new QCheckBox(QStringLiteral("Betűtípus"));
    // A second tab stop, so that an Enter which wrongly moved on would take the focus off the box.
    auto* after = new QLineEdit;
    l->addWidget(box);
    l->addWidget(after);
    // Used in place of enterToNextAll, under which Enter leaves a check box unticked and moves to
    // the next control.
    ui::enterTogglesCheckBox(box);
    d.show();
    testsupport::activate(&d);
    box->setFocus();
    pressEnter(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), box);
    // A second Enter must clear the tick, which tells flipping from merely setting it.
    pressEnter(box);
    EXPECT_FALSE(box->isChecked());
    // A key other than Enter must not flip the box, so the handling has to look at which key was
    // pressed.
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_FALSE(box->isChecked());
}

} // namespace
