// The data module: one table component per table of the data folder, open for the whole run.
// Forms work directly on its members (DataModule2().tbl_Hardver); a data source is the table it
// feeds (dsr_Hardver == &tbl_Hardver).
#pragma once

#include "own_tables.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace store {

// Component and data source of every table, in catalogue order.
#define KELVARO_DATA_MODULE_TABLES(X)                                                                        \
    X(tbl_Config, dsr_Config)                                                                                \
    X(tbl_Hardver, dsr_Hardver)                                                                              \
    X(tbl_Hardver_tet, dsr_Hardver_tet)                                                                      \
    X(tbl_Hardver_fh, dsr_Hardver_fh)                                                                        \
    X(tbl_Hardver_tet_tmp, dsr_Hardver_tet_tmp)                                                              \
    X(tbl_Hardver_fh_tmp, dsr_Hardver_fh_tmp)                                                                \
    X(tbl_Hardver_elem, dsr_Hardver_elem)                                                                    \
    X(tbl_Hardver_elem_tet, dsr_Hardver_elem_tet)                                                            \
    X(tbl_Hardver_elem_tet_tmp, dsr_Hardver_elem_tet_tmp)                                                    \
    X(tbl_Rakt_mozg, dsr_Rakt_mozg)                                                                          \
    X(tbl_Szla, dsr_Szla)                                                                                    \
    X(tbl_Szla_Tet, dsr_Szla_Tet)                                                                            \
    X(tbl_Szla_Tet_tmp, dsr_Szla_Tet_tmp)                                                                    \
    X(tbl_Szoftver, dsr_Szoftver)                                                                            \
    X(tbl_Szoftver_szg, dsr_Szoftver_szg)                                                                    \
    X(tbl_Szoftver_elem, dsr_Szoftver_elem)                                                                  \
    X(tbl_Szoftver_szg_tmp, dsr_Szoftver_szg_tmp)                                                            \
    X(tbl_Szoftver_elem_tmp, dsr_Szoftver_elem_tmp)                                                          \
    X(tbl_Szoftver_tmp, dsr_Szoftver_tmp)                                                                    \
    X(tbl_Jav_karb, dsr_Jav_karb)                                                                            \
    X(tbl_Jav_karb_muv, dsr_Jav_karb_muv)                                                                    \
    X(tbl_Jav_karb_muv_tmp, dsr_Jav_karb_muv_tmp)                                                            \
    X(tbl_T_Eszktip, dsr_T_Eszktip)                                                                          \
    X(tbl_T_Heszkjtip, dsr_T_Heszkjtip)                                                                      \
    X(tbl_T_Elemtip, dsr_T_Elemtip)                                                                          \
    X(tbl_T_Heljtip, dsr_T_Heljtip)                                                                          \
    X(tbl_T_Szoftv_tip, dsr_T_Szoftv_tip)                                                                    \
    X(tbl_T_Szoftv_kiadas, dsr_T_Szoftv_kiadas)                                                              \
    X(tbl_T_Szoftv_lictip, dsr_T_Szoftv_lictip)                                                              \
    X(tbl_T_Szoftv_lkonstr, dsr_T_Szoftv_lkonstr)                                                            \
    X(tbl_T_Szoftv_megys, dsr_T_Szoftv_megys)                                                                \
    X(tbl_T_Jav_muv, dsr_T_Jav_muv)                                                                          \
    X(tbl_T_Ctip, dsr_T_Ctip)                                                                                \
    X(tbl_T_Gyarto, dsr_T_Gyarto)                                                                            \
    X(tbl_T_Szall, dsr_T_Szall)                                                                              \
    X(tbl_T_Felhaszn, dsr_T_Felhaszn)                                                                        \
    X(tbl_T_Gyarto_tmp, dsr_T_Gyarto_tmp)                                                                    \
    X(tbl_Cimtar, dsr_Cimtar)                                                                                \
    X(tbl_Cimtar_tmp, dsr_Cimtar_tmp)                                                                        \
    X(tbl_Irsz, dsr_Irsz)                                                                                    \
    X(tbl_Orsz, dsr_Orsz)                                                                                    \
    X(tbl_HInaplo, dsr_HInaplo)                                                                              \
    X(tbl_Nevnap, dsr_Nevnap)                                                                                \
    X(tbl_M_Naplo, dsr_M_Naplo)                                                                              \
    X(tbl_tmp, dsr_Tmp)                                                                                      \
    X(tbl_Stat_tmp, dsr_Stat_tmp)

class TDataModule2 {
public:
    // Binds the data folder and creates every table component. With `open`, opens them all (see
    // openAll); otherwise the caller wires the table events first and then calls openAll().
    // Becomes the current instance (DataModule2()).
    explicit TDataModule2(const std::filesystem::path& folder, bool open = true);
    ~TDataModule2();
    TDataModule2(const TDataModule2&) = delete;
    TDataModule2& operator=(const TDataModule2&) = delete;

    // Opens every table in catalogue order, shared, with its default index, and links each detail
    // to its master; every table ends on its first record. The staging and scratch tables are this
    // copy's own files, made at the first call (OwnTables). Raises dbase::Error (a missing or
    // unreadable file); the tables opened so far stay open. A table a cut save or operation refuses
    // by name (SaveCutError of any kind: another account's cut pack that left it half replaced, a
    // cut pack whose staged files cannot be reached, an earlier build's, ...) stays closed, its
    // refusal kept (dbase::Table::refusal), and the others open.
    void openAll();

    dbase::Database& database() { return *db_; }

    // A table by component or data source name ("tbl_Hardver", "dsr_Hardver"); nullptr when unknown.
    dbase::Table* table(std::string_view name);
    // Every table component in catalogue order.
    const std::vector<dbase::Table*>& tables() const { return tables_; }

private:
    std::unique_ptr<dbase::Database> db_; // declared first: the tables refer to it
    std::unique_ptr<OwnTables> own_;      // before the tables: they are opened from its files, which
                                          // go once the tables are closed

public:
#define KELVARO_DECLARE_TABLE(tbl, dsr)                                                                      \
    dbase::Table tbl;                                                                                        \
    dbase::Table* const dsr = &tbl;
    KELVARO_DATA_MODULE_TABLES(KELVARO_DECLARE_TABLE)
#undef KELVARO_DECLARE_TABLE

private:
    std::vector<dbase::Table*> tables_;
};

// The current data module. Only valid while one exists (asserted).
TDataModule2& DataModule2();
// nullptr when none exists.
TDataModule2* currentDataModule();

} // namespace store
