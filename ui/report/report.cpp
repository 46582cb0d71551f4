/*
 * Keeps what has been set on a report's labels apart from its design, in two maps keyed by label
 * name. A text lookup tries the map first and falls back to the design, so clearing the map is
 * enough to bring the design texts back.
 */
#include "report.h"

namespace ui::report {

Report::Report(ReportDef def) : def_(std::move(def)) {}

namespace {

const Item* findNamed(const Band& band, std::string_view name) {
    for (const Item& item : band.items)
        if (item.kind == ItemKind::Label && !item.name.empty() && item.name == name) return &item;
    return nullptr;
}

} // namespace

QString Report::designText(std::string_view labelName) const {
    // The title and subtitle are matched by name first because a page header built from defaults
    // is not stored in the design's bands. After that, the first band in the order below that
    // holds the label wins.
    if (labelName == def_.titleName) return def_.title;
    if (labelName == def_.subtitleName) return def_.subtitle;
    std::vector<const Band*> bands{&def_.pageHeader, &def_.columnHeader, &def_.detail, &def_.summary};
    for (const Group& g : def_.groups) {
        bands.push_back(&g.header);
        bands.push_back(&g.footer);
    }
    for (const SubDetail& s : def_.subDetails) {
        bands.push_back(&s.header);
        bands.push_back(&s.band);
        bands.push_back(&s.footer);
    }
    for (const Band* band : bands)
        if (const Item* item = findNamed(*band, labelName)) return item->text;
    return QString();
}

QString Report::text(std::string_view labelName) const {
    // An empty string that was set still counts as set and hides the design text.
    auto it = texts_.find(labelName);
    return it != texts_.end() ? it->second : designText(labelName);
}

void Report::setText(std::string_view labelName, const QString& text) {
    texts_.insert_or_assign(std::string(labelName), text);
}

QImage Report::picture(std::string_view labelName) const {
    auto it = pictures_.find(labelName);
    return it != pictures_.end() ? it->second : QImage();
}

void Report::setPicture(std::string_view labelName, const QImage& image) {
    pictures_.insert_or_assign(std::string(labelName), image);
}

void Report::restoreTexts() {
    texts_.clear();
    pictures_.clear();
}

void Report::restoreTexts(const Texts& saved) {
    texts_ = saved.texts;
    pictures_ = saved.pictures;
}

} // namespace ui::report
