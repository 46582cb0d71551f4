// The reference data a new data folder is filled with: data/irsz.csv, data/orsz.csv and
// data/nevn.csv (UTF-8, ';'-separated, header line first), compiled into the program at build time
// (cmake/EmbedCsv.cmake writes their source).
#pragma once

namespace store::shipped {
extern const char* const irszCsv; // IRSZ;TELEP;TELK
extern const char* const orszCsv; // MEGNEV;KOD;JEL
extern const char* const nevnCsv; // DAT;NEV;LEIR
} // namespace store::shipped
