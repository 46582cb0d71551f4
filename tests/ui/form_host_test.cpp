// Forms are made once, kept under their names and shown modally.
#include "tests/support/modal_driver.h"

#include "ui/form_host.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(host.form(QStringLiteral("Form99")), nullptr);
    EXPECT_EQ(host.names(), (QStringList{QStringLiteral("Form30"), QStringLiteral("Form31")}));
    EXPECT_THROW(host.create<TForm30>(QStringLiteral("Form30")), std::logic_error);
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
        f.BitBtn1->click();
    });
    EXPECT_EQ(host.show(QStringLiteral("Form30")), int(QDialog::Accepted));
    EXPECT_EQ(first.runs(), 1);
    EXPECT_FALSE(host.isShowing(QStringLiteral("Form30")));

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
    EXPECT_EQ(host.show(QStringLiteral("Form30")), -1);
    EXPECT_TRUE(host.isShowing(QStringLiteral("Form30")));
    host.form(QStringLiteral("Form30"))->reject();
    EXPECT_FALSE(host.isShowing(QStringLiteral("Form30")));
    EXPECT_THROW(host.show(QStringLiteral("Form99")), std::logic_error);
}

} // namespace

#include "form_host_test.moc"
