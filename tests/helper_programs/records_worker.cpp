// One of several processes working on the same person records file at once.
//
//   records_worker append  FILE WORKER COUNT         appends COUNT records app-WORKER-I
//   records_worker rewrite FILE WORKER COUNT OWNED   edits its records edit-WORKER-K (K < OWNED)
//                                                    COUNT times; edit I sets Hausnummer to I
//   records_worker set     FILE UUID NAME VALUE...   sets fields of one record, as a colleague's
//                                                    program does
#include <cstdio>
#include <exception>
#include <string>

#include "core/records/person_records.h"

namespace pr = velmora::person_records;

namespace {

int run(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: records_worker append|rewrite FILE WORKER COUNT [OWNED] | set FILE UUID NAME VALUE...\n");
        return 64;
    }
    const std::string mode = argv[1];
    const std::string file = argv[2];
    if (mode == "set") {
        velmora::RecordMapping changes;
        for (int i = 4; i + 1 < argc; i += 2) changes.emplace_back(argv[i], argv[i + 1]);
        pr::update_fields(file, argv[3], changes);
        return 0;
    }
    const std::string worker = argv[3];
    const int count = std::stoi(argv[4]);

    if (mode == "append") {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            // Fields that need quoting, so a torn or merged write would show up when parsing.
            pr::append(file, {"app-" + worker + "-" + n, "Herr", "W" + worker, "Nr;" + n, "\"Weg\" " + n, n,
                              "Zeile\r\nzwei", "12345"});
        }
        return 0;
    }
    if (mode == "rewrite" && argc >= 6) {
        const int owned = std::stoi(argv[5]);
        for (int i = 0; i < count; ++i) {
            const std::string uuid = "edit-" + worker + "-" + std::to_string(i % owned);
            const std::string n = std::to_string(i);
            if (i % 2 == 0) {
                pr::update_fields(file, uuid, {{"Hausnummer", n}, {"Vorname", "E" + worker}});
            } else {
                pr::replace_record(file, {uuid, "Frau", "E" + worker, "Öztürk", "Ring; \"Nord\"", n, "Wendmar",
                                          "12345"});
            }
        }
        return 0;
    }
    std::fprintf(stderr, "records_worker: unknown mode %s\n", mode.c_str());
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "records_worker: %s\n", e.what());
        return 1;
    }
}
