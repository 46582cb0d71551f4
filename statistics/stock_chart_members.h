// The members of the stock chart family: receipts, issues, both, stock.
#pragma once

#include "statistics/stock_chart_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace statistics {

const std::vector<StockChartDef>& stockChartMembers();
void createStockChartForms(ui::FormHost& host);

} // namespace statistics
