// TForm199: the values stored more than once in nine reference tables, each with its number of
// records, the number of such values per table and their total; gathered once per showing.
#pragma once

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QPushButton;

namespace dbase {
class Query;
class Table;
} // namespace dbase

namespace ui {
class DbGrid;
}

namespace statistics {

class TForm199 : public QDialog {
    Q_OBJECT
public:
    explicit TForm199(QWidget* parent = nullptr);
    ~TForm199() override;

    void FormShow();
    void BitBtn2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    static constexpr int kBlocks = 9;
    QLabel* Label21 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    std::array<QLabel*, kBlocks> counts_{};
    std::array<ui::DbGrid*, kBlocks> grids_{};
    std::array<std::unique_ptr<dbase::Query>, kBlocks> queries_;
    std::array<std::unique_ptr<dbase::Table>, kBlocks> empty_;
};

} // namespace statistics
