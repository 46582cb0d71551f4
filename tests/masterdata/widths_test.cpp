// What the user can read without widening anything, over every built form: grid columns as wide as
// their title and their field's characters (up to a cap), inputs as wide as their mask or field, the
// labels of the view forms beside their own inputs, drop-down lists that scroll.
#include "masterdata/browse_form.h"
#include "masterdata/forms.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "ui/application.h"
#include "ui/db_grid.h"
#include "ui/table_model.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::q;

constexpr int kColumnCap = 40; // characters a column shows at most before the user widens it
constexpr int kInputCap = 50;  // the same for inputs

// The width of `chars` characters of a field's text in a widget's font.
int charsWidth(const QWidget* w, int chars, QChar c = u'n') {
    return w->fontMetrics().horizontalAdvance(QString(chars, c));
}

class Widths : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        masterdata::createForms(openFormHost());
        ASSERT_GT(host->names().size(), 40);
    }
    // Every built form, laid out as it would show.
    QList<QDialog*> forms() {
        QList<QDialog*> out;
        for (const QString& name : host->names()) {
            QDialog* f = host->form(name);
            if (!f) continue;
            f->ensurePolished();
            if (f->layout()) f->layout()->activate();
            out << f;
        }
        return out;
    }
};

TEST_F(Widths, NoGridColumnIsNarrowerThanItsTitleOrItsFieldsCharacters) {
    int columns = 0;
    for (QDialog* form : forms()) {
        for (ui::DbGrid* grid : form->findChildren<ui::DbGrid*>()) {
            ui::TableModel* model = grid->tableModel();
            ASSERT_NE(model, nullptr);
            dbase::Table& t = model->table();
            for (int c = 0; c < model->columnCount(); ++c) {
                const QString title = model->headerData(c, Qt::Horizontal).toString();
                const std::string& field = model->columns()[std::size_t(model->gridColumn(c))].field;
                SCOPED_TRACE((form->objectName() + u'.' + grid->objectName() + u'.' + title).toStdString());
                const dbase::FieldDef& f = t.field(field);
                const int chars = f.isMemo() ? kColumnCap : std::min(f.length, kColumnCap);
                const int width = grid->columnWidth(c);
                EXPECT_GE(width, grid->horizontalHeader()->fontMetrics().horizontalAdvance(title));
                EXPECT_GE(width, charsWidth(grid, chars));
                EXPECT_LE(width,
                          std::max(charsWidth(grid, kColumnCap, u'W'),
                                   grid->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 40))
                    << "capped";
                ++columns;
            }
            EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        }
    }
    EXPECT_GT(columns, 100);
}

TEST_F(Widths, AColumnTheUserWidenedKeepsItsWidthAndNewColumnsAreFitted) {
    QDialog* form = host->form(q("Form195")); // the directory search
    ASSERT_NE(form, nullptr);
    auto* grid = form->findChild<ui::DbGrid*>();
    ASSERT_NE(grid, nullptr);
    const int fitted = grid->columnWidth(1);
    grid->horizontalHeader()->resizeSection(1, fitted + 77); // the user drags the border
    // A post resets the model; a hidden column comes back.
    ui::TableModel& model = *grid->tableModel();
    model.setColumnVisible(3, false);
    testsupport::addRecord(table("tbl_Cimtar"), {{"NEV", "Zöld Kft."}});
    model.sync();
    model.setColumnVisible(3, true);
    EXPECT_EQ(grid->columnWidth(1), fitted + 77);
    EXPECT_GE(grid->columnWidth(3), charsWidth(grid, table("tbl_Cimtar").field("TELEP").length));
}

TEST_F(Widths, NoInputIsNarrowerThanItsMaskOrField) {
    int inputs = 0;
    for (QDialog* form : forms()) {
        QList<QWidget*> all;
        for (QLineEdit* e : form->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(e->parentWidget())) all << e;
        for (QComboBox* c : form->findChildren<QComboBox*>())
            all << c;
        for (QWidget* w : all) {
            const QLineEdit* e = qobject_cast<QLineEdit*>(w);
            if (auto* c = qobject_cast<QComboBox*>(w)) e = c->lineEdit();
            if (!e) continue;
            int chars = 0;
            QChar sample = u'n';
            if (!e->inputMask().isEmpty()) {
                QLineEdit probe;
                probe.setInputMask(e->inputMask());
                chars = int(probe.displayText().size());
                sample = u'0';
            } else if (e->maxLength() < 32767) {
                chars = e->maxLength();
            }
            if (chars == 0) continue;
            SCOPED_TRACE((form->objectName() + u'.' + w->objectName()).toStdString());
            // The text area of the input holds the characters.
            EXPECT_GE(w->width(), charsWidth(w, std::min(chars, kInputCap), sample) + 4);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 60);
}

TEST_F(Widths, AViewFormsLabelStandsWithItsOwnInputAndANameSpansBothColumns) {
    int labels = 0;
    for (QDialog* form : forms()) {
        if (!qobject_cast<masterdata::BrowseForm*>(form)) continue;
        QList<QLineEdit*> edits = form->findChildren<QLineEdit*>();
        for (QLabel* label : form->findChildren<QLabel*>()) {
            auto* own = qobject_cast<QLineEdit*>(label->buddy());
            if (!own) continue;
            SCOPED_TRACE((form->objectName() + u'.' + label->text()).toStdString());
            const int gapBelow = own->geometry().top() - label->geometry().bottom();
            EXPECT_GE(gapBelow, 0);
            // The nearest input above the label in the same column.
            for (QLineEdit* above : edits) {
                if (above == own || above->geometry().bottom() > label->geometry().top()) continue;
                if (above->geometry().right() < label->geometry().left() ||
                    above->geometry().left() > label->geometry().right())
                    continue;
                EXPECT_GT(label->geometry().top() - above->geometry().bottom(), gapBelow)
                    << "closer to " << above->objectName().toStdString();
            }
            ++labels;
        }
    }
    EXPECT_GT(labels, 20);

    // The directory view: the 40-character name takes the width of both columns.
    QDialog* view = host->form(q("Form192"));
    ASSERT_NE(view, nullptr);
    view->layout()->activate();
    QLineEdit* name = nullptr;
    int widest = 0;
    for (QLineEdit* e : view->findChildren<QLineEdit*>()) {
        if (e->maxLength() == 40 && !name) name = e;
        if (e->maxLength() < 40) widest = std::max(widest, e->width());
    }
    ASSERT_NE(name, nullptr);
    EXPECT_GT(name->width(), widest);
}

TEST_F(Widths, ADropDownListShowsAboutFifteenRowsAndScrolls) {
    // Every combo of the forms, and a list of some 250 countries in a plain and an editable box.
    for (QDialog* form : forms())
        for (QComboBox* c : form->findChildren<QComboBox*>()) {
            c->ensurePolished();
            // A form may show a short fixed list whole.
            EXPECT_TRUE(c->maxVisibleItems() == ui::kComboVisibleItems ||
                        (c->maxVisibleItems() >= c->count() && c->maxVisibleItems() <= 20))
                << c->objectName().toStdString() << " " << c->maxVisibleItems();
        }
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "fixed list");
        QDialog form;
        auto* country = new QComboBox(&form);
        country->setEditable(editable);
        for (int i = 0; i < 250; ++i)
            country->addItem(QStringLiteral("Ország %1").arg(i));
        country->setCurrentIndex(200);
        form.show();
        QTest::mouseClick(country, Qt::LeftButton);
        QAbstractItemView* list = country->view();
        if (!list->isVisible()) country->showPopup();
        ASSERT_TRUE(list->isVisible());
        const int rowHeight = list->sizeHintForRow(0);
        EXPECT_LE(list->height(), (ui::kComboVisibleItems + 1) * rowHeight + 8);
        EXPECT_GE(list->height(), (ui::kComboVisibleItems - 1) * rowHeight);
        country->hidePopup();
    }
}

} // namespace
