/*
 * Passes the one form host to the create function of each statistics group in turn, then adds the
 * repeated-values and data-file forms itself; every form made here ends up in that host, and the
 * two added directly carry their names from form_names.h.
 */
#include "statistics/forms.h"

#include "statistics/category_members.h"
#include "statistics/data_file_info_form.h"
#include "statistics/distribution_members.h"
#include "statistics/form_names.h"
#include "statistics/repair_distribution_members.h"
#include "statistics/repeated_values_form.h"
#include "statistics/share_forms.h"
#include "statistics/stock_chart_members.h"
#include "statistics/summary_members.h"

#include "ui/form_host.h"

namespace statistics {

void createForms(ui::FormHost& host) {
    createShareForms(host);
    createDistributionForms(host);
    createSummaryForms(host);
    createRepairDistributionForms(host);
    createStockChartForms(host);
    createCategoryForms(host);
    host.createLater<TForm199>(QString::fromLatin1(names::RepeatedValues));
    host.createLater<TForm200>(QString::fromLatin1(names::DataFiles));
}

} // namespace statistics
