// The prefill call of the warehouse issue form ("Form49"): another register (the repair log) fills the
// form with one element, its stock, the next item number, the reason, the "Egyéb - A/B" texts and a held
// document counter, and then shows it. The form keeps what was filled at that next show (only the
// search panel, "Bizonylat szám" and the element count are reset), and stores the held counter.
//
// The call works on the form by its widgets' object names and two properties, so that a register may
// link it without the element register's forms (it lives in the families target).
#pragma once

#include <QString>

#include <optional>

namespace dbase {
class Table;
}
namespace ui {
class FormHost;
}

namespace elements {

// What the issue form shows after a prefill.
struct IssuePrefill {
    QString name;                  // Edit6: MEGNEV
    QString type;                  // Edit9: ELEMTIP
    QString manufacturer;          // Edit7: GYARTO
    QString year;                  // Edit8: GYARTEV as text
    QString stock;                 // Edit12: AKTK as a number in text
    long long itemNumber = 1;      // Edit10: RTTSZ + 1
    QString reason;                // ComboBox1's text
    QString otherA;                // Edit15
    QString otherB;                // Edit16
    long long documentCounter = 1; // held until the save ("HERTTSZ")
    int documentYear = 0;          // the year of the day the number was proposed
};

// The issue reason a repair offers.
inline constexpr char kBuildInReason[] = "Beépítés sz. gépbe";

// Property names on the issue form: the held document counter and the mark that the next show keeps the
// prefilled inputs.
inline constexpr char kIssueDocumentCounterProperty[] = "IssueDocumentCounter";
inline constexpr char kIssuePrefilledProperty[] = "issuePrefilled";

// The prefill of a repair's issue offer: the element is the current record of `element`, the counter
// the next number of "HERTTSZ" in `config` (1 when the entry is missing), the year that of `today`.
// "Egyéb - A" is the trimmed device serial followed by ". s.sz. hardver eszköz", "Egyéb - B"
// "Jav./Karb. dátuma: " followed by the repair date. nullopt when the element table has no current
// record or the configuration lookup failed ("Hiba történt !!!" / "Config állomány:" has been shown).
std::optional<IssuePrefill> repairIssuePrefill(dbase::Table& element, dbase::Table& config,
                                               const QString& deviceSerial, const QString& repairDate,
                                               int year);

// Fills the host's issue form with `prefill`, the quantity and remarks cleared, and marks it so that
// its next show keeps these inputs. False (nothing done) when the host has no issue form.
bool prefillIssueForm(ui::FormHost& host, const IssuePrefill& prefill);

} // namespace elements
