#pragma once
// The files of a working folder as tests write them: config.ini text and the header rows of
// the person records and QR codes files.
//
//   write_file(dir / "config.ini", config_ini({.url = server.url(), .more = "[USER]\n"}));
//   write_file(dir / "personen.csv", kPersonsHeaderLine + row);
#include <string>

#include "core/text/csv.h"

namespace velmora::testing {

inline const csv::Row kPersonsHeader = {"UUID",    "Anrede",     "Vorname", "Nachname",
                                        "Strasse", "Hausnummer", "Ort",     "Postleitzahl"};
inline const csv::Row kQrCodesHeader = {"UUID", "Besitzer", "Erstellt", "UseDate", "Status"};
// The same, as the file's first line with its CR LF.
inline const std::string kPersonsHeaderLine = "UUID;Anrede;Vorname;Nachname;Strasse;Hausnummer;Ort;Postleitzahl\r\n";
inline const std::string kQrCodesHeaderLine = "UUID;Besitzer;Erstellt;UseDate;Status\r\n";

struct ConfigText {
    std::string url = "http://127.0.0.1:9";
    std::string http = {};
    std::string https = {};
    std::string path_database = "personen.csv";
    std::string path_qrcodes = "qrcodes.csv";
    // Further sections as they stand in the file, e.g. "[USER]\nremember = False\n".
    std::string more = {};
};

// [API], [PROXY] and [DATABASE] with these values, a blank line after each, then `more`.
std::string config_ini(const ConfigText& values);

}  // namespace velmora::testing
