// Forms are made once, kept under their names and shown modally.
#include "tests/support/modal_driver.h"

#include "ui/form_host.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Exercises a host that holds dialogs by name, either made straight away with create() or
// described by createLater() or later() and made on first use. The first tests put TForm30 into
// the host and check lookup, blocking and non-blocking shows. The later ones count constructions
// and record callbacks, to pin down when a deferred form comes into being and what remains if
// making it throws. In blocking shows a ModalDriver must be set up before show(), because the test
// body gets no control back until the dialog closes.
class TForm30 : public QDialog {
    Q_OBJECT
public:
    TForm30() {
        auto* l = new QVBoxLayout(this);
        Edit1 = new QLineEdit;
        Edit1->setObjectName(QStringLiteral("Edit1"));
        BitBtn1 = new QPushButton(QStringLiteral("Mentés"));
        BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
        l->addWidget(Edit1);
        l->addWidget(BitBtn1);
        connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
};

TEST(FormHost, KeepsEachFormOnceUnderItsName) {
    ui::FormHost host;
    TForm30& f = host.create<TForm30>(QStringLiteral("Form30"));
    host.create<TForm30>(QStringLiteral("Form31"));
    EXPECT_EQ(f.objectName(), QStringLiteral("Form30"));
    EXPECT_EQ(host.form<TForm30>(QStringLiteral("Form30")), &f);
    // An unknown name gives a null pointer here, whereas show() throws std::logic_error for one.
    EXPECT_EQ(host.form(QStringLiteral("Form99")), nullptr);
    EXPECT_EQ(host.names(), (QStringList{QStringLiteral("Form30"), QStringLiteral("Form31")}));
    EXPECT_THROW(host.create<TForm30>(QStringLiteral("Form30")), std::logic_error);
    // Qt turns autoDefault on for push buttons inside a QDialog and TForm30 leaves that alone, so
    // the false value comes from the host. With it on, Enter in Edit1 would click the button.
    EXPECT_FALSE(f.BitBtn1->autoDefault());
    EXPECT_FALSE(f.BitBtn1->isDefault());
    EXPECT_TRUE(f.isModal());
}

TEST(FormHost, ShowsModallyAndTheFormKeepsItsStateBetweenShows) {
    QWidget main;
    ui::FormHost host(&main);
    TForm30& f = host.create<TForm30>(QStringLiteral("Form30"));
    EXPECT_EQ(f.parentWidget(), &main);
    QSignalSpy shown(&host, &ui::FormHost::aboutToShow);

    testsupport::ModalDriver first(QStringLiteral("Form30"), [&](QWidget*) {
        EXPECT_TRUE(host.isShowing(QStringLiteral("Form30")));
        QTest::keyClicks(f.Edit1, QStringLiteral("HP"));
        // The click reaches accept() through the form's own connection, which ends the blocking
        // show() with Accepted.
        f.BitBtn1->click();
    });
    EXPECT_EQ(host.show(QStringLiteral("Form30")), int(QDialog::Accepted));
    EXPECT_EQ(first.runs(), 1);
    EXPECT_FALSE(host.isShowing(QStringLiteral("Form30")));

    // This callback only reads, so nothing in the form accepts it and the result is Rejected. The
    // text typed during the first show is still there because the same object is shown again.
    testsupport::ModalDriver second(QStringLiteral("Form30"),
                                    [&](QWidget*) { EXPECT_EQ(f.Edit1->text(), QStringLiteral("HP")); });
    EXPECT_EQ(host.show(QStringLiteral("Form30")), int(QDialog::Rejected)) << "closed by the driver";
    EXPECT_EQ(second.runs(), 1);
    EXPECT_EQ(shown.count(), 2);
}

TEST(FormHost, NonBlockingShowReturnsAtOnce) {
    ui::FormHost host;
    host.setBlocking(false);
    host.create<TForm30>(QStringLiteral("Form30"));
    // -1 can't be mistaken for a dialog result, as Rejected is 0 and Accepted is 1.
    EXPECT_EQ(host.show(QStringLiteral("Form30")), -1);
    EXPECT_TRUE(host.isShowing(QStringLiteral("Form30")));
    host.form(QStringLiteral("Form30"))->reject();
    EXPECT_FALSE(host.isShowing(QStringLiteral("Form30")));
    EXPECT_THROW(host.show(QStringLiteral("Form99")), std::logic_error);
}

// A form that keeps a reference to what it was made from, as family members keep their descriptor.
class KeepsItsDescriptor : public QDialog {
    Q_OBJECT
public:
    // Counts constructions through the caller's variable, so a test can tell exactly when the form
    // is made.
    KeepsItsDescriptor(const QStringList& columns, int& made) : columns_(columns) { ++made; }
    QString first() const { return columns_.value(0); }

private:
    // A reference doesn't prolong the life of a list owned elsewhere, so the list passed in must
    // outlive the form.
    const QStringList& columns_;
};

TEST(FormHost, AFormRegisteredForLaterIsMadeOnceOnItsFirstUse) {
    QWidget main;
    ui::FormHost host(&main);
    int made = 0;
    {
        const QStringList columns{QStringLiteral("Megnevezés"), QStringLiteral("Gyártó")};
        // std::ref lets the stored arguments still reach the local counter; a plain copy would
        // leave made at 0.
        host.createLater<KeepsItsDescriptor>(QStringLiteral("Form40"), columns, std::ref(made));
    } // the caller's descriptor is gone: the host keeps its own copy
    host.create<TForm30>(QStringLiteral("Form30"));
    // Attached after Form30 was made, so the count of 1 further down belongs to Form40 alone.
    QSignalSpy madeNow(&host, &ui::FormHost::formMade);
    QStringList steps;
    // Form40 doesn't exist yet, so this step waits; the same call for Form30 runs before
    // whenMade() returns.
    host.whenMade(QStringLiteral("Form40"),
                  [&](QDialog& f) { steps << f.objectName() + QStringLiteral(" fitted"); });
    host.whenMade(QStringLiteral("Form30"),
                  [&](QDialog& f) { steps << f.objectName() + QStringLiteral(" at once"); });

    EXPECT_EQ(made, 0);
    EXPECT_TRUE(host.has(QStringLiteral("Form40")));
    EXPECT_FALSE(host.has(QStringLiteral("Form99")));
    // made() only looks, while form() makes a form that is still waiting.
    EXPECT_EQ(host.made(QStringLiteral("Form40")), nullptr);
    EXPECT_FALSE(host.isShowing(QStringLiteral("Form40")));
    EXPECT_EQ(made, 0) << "asking whether it exists or shows makes nothing";
    // Names come in order of registration, not of making or alphabet: Form40 is listed first
    // though only Form30 exists.
    EXPECT_EQ(host.names(), (QStringList{QStringLiteral("Form40"), QStringLiteral("Form30")}));
    EXPECT_EQ(steps, QStringList{QStringLiteral("Form30 at once")});
    EXPECT_THROW(host.create<TForm30>(QStringLiteral("Form40")), std::logic_error) << "the name is in use";
    EXPECT_THROW(host.later(QStringLiteral("Form30"), [] { return std::make_unique<QDialog>(); }),
                 std::logic_error);

    auto* form = host.form<KeepsItsDescriptor>(QStringLiteral("Form40"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(made, 1);
    // Reads through the stored reference after the caller's list has been destroyed, so it works
    // only if the host's copy lives on.
    EXPECT_EQ(form->first(), QStringLiteral("Megnevezés"));
    EXPECT_EQ(form->objectName(), QStringLiteral("Form40"));
    EXPECT_EQ(form->parentWidget(), &main) << "taken as add() takes a form";
    EXPECT_TRUE(form->isModal());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Form30 at once"), QStringLiteral("Form40 fitted")}));
    EXPECT_EQ(madeNow.count(), 1);
    EXPECT_EQ(host.made(QStringLiteral("Form40")), form);
    EXPECT_EQ(host.form(QStringLiteral("Form40")), form);
    EXPECT_EQ(made, 1) << "made once";
    EXPECT_EQ(host.names(), (QStringList{QStringLiteral("Form40"), QStringLiteral("Form30")}));
}

TEST(FormHost, AFormThatFailsToBeMadeStaysRegisteredAndOneThatAsksForItselfFindsNothing) {
    ui::FormHost host;
    host.setBlocking(false);
    int attempts = 0;
    // Throws on the first call and succeeds on the second, so attempts ends at 2 after two shows.
    host.later(QStringLiteral("Form41"), [&]() -> std::unique_ptr<QDialog> {
        if (++attempts == 1) throw std::runtime_error("a table is closed");
        return std::make_unique<TForm30>();
    });
    EXPECT_THROW(host.show(QStringLiteral("Form41")), std::runtime_error);
    EXPECT_TRUE(host.has(QStringLiteral("Form41")));
    EXPECT_EQ(host.made(QStringLiteral("Form41")), nullptr);
    EXPECT_EQ(host.show(QStringLiteral("Form41")), -1) << "the next use tries again";
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(host.isShowing(QStringLiteral("Form41")));

    // A failing step after the making: the other steps and the signal still come, the form is made.
    host.later(QStringLiteral("Form43"), [] { return std::make_unique<QDialog>(); });
    QStringList ran;
    // The exception is held back until the second step and formMade have run, then reaches the
    // caller of form().
    host.whenMade(QStringLiteral("Form43"), [&](QDialog&) {
        ran << QStringLiteral("first");
        throw std::runtime_error("a step failed");
    });
    host.whenMade(QStringLiteral("Form43"), [&](QDialog&) { ran << QStringLiteral("second"); });
    QSignalSpy madeNow(&host, &ui::FormHost::formMade);
    EXPECT_THROW(host.form(QStringLiteral("Form43")), std::runtime_error);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(madeNow.count(), 1);
    EXPECT_NE(host.made(QStringLiteral("Form43")), nullptr);

    // A non-null marker that is never dereferenced: finding nullptr at the end proves the maker
    // ran and its inner lookup returned null.
    QDialog* seenWhileMaking = reinterpret_cast<QDialog*>(1);
    host.later(QStringLiteral("Form42"), [&] {
        // Asks for the form while its maker is still running; a null answer keeps this from
        // recursing without end, and the outer call still gets its form.
        seenWhileMaking = host.form(QStringLiteral("Form42"));
        return std::make_unique<QDialog>();
    });
    QDialog* f = host.form(QStringLiteral("Form42"));
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(seenWhileMaking, nullptr);
}

} // namespace

#include "form_host_test.moc"
