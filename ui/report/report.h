// A report form: its design and the texts and pictures the opening form puts into its named labels
// before a preview. The design never changes; the texts last until they are set again or
// restoreTexts() brings the design texts back.
#pragma once

#include "report_def.h"

#include <QImage>
#include <QString>

#include <map>
#include <string>
#include <string_view>

namespace ui::report {

class Report {
public:
    explicit Report(ReportDef def);

    const ReportDef& def() const { return def_; }
    const std::string& name() const { return def_.name; }

    // The text of a named label: what was set, else its design text ("" for an unknown name).
    QString text(std::string_view labelName) const;
    void setText(std::string_view labelName, const QString& text);
    // The title and subtitle labels of the page header.
    QString title() const { return text(def_.titleName); }
    QString subtitle() const { return text(def_.subtitleName); }
    void setTitle(const QString& text) { setText(def_.titleName, text); }
    void setSubtitle(const QString& text) { setText(def_.subtitleName, text); }
    // A picture for a named label of Picture format.
    QImage picture(std::string_view labelName) const;
    void setPicture(std::string_view labelName, const QImage& image);

    // Every label back to its design text, pictures cleared.
    void restoreTexts();

    // What the labels hold now, to put back later (preview() does so around a print).
    struct Texts {
        std::map<std::string, QString, std::less<>> texts;
        std::map<std::string, QImage, std::less<>> pictures;
    };
    Texts saveTexts() const { return {texts_, pictures_}; }
    void restoreTexts(const Texts& saved);

private:
    QString designText(std::string_view labelName) const;

    ReportDef def_;
    std::map<std::string, QString, std::less<>> texts_;
    std::map<std::string, QImage, std::less<>> pictures_;
};

} // namespace ui::report
