// A second process that appends one row to a QR codes file under the file lock, as another
// user's instance of the program does.
//
//   qr_appender <file> <field>...
#include <cstdio>
#include <exception>

#include "core/records/qr_codes_file.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qr_appender <file> <field>...\n");
        return 2;
    }
    try {
        velmora::csv::Row row(argv + 2, argv + argc);
        velmora::qr_codes::append(argv[1], row);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qr_appender: %s\n", e.what());
        return 1;
    }
    return 0;
}
