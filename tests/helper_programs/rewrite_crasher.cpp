// A process that dies in the middle of rewriting a shared file, as a crash or power loss would.
//
//   rewrite_crasher persons FILE STEP    one edit of the persons file, killed at STEP
//   rewrite_crasher codes FILE STEP      one refresh rewrite of the QR codes file, killed at STEP
//   rewrite_crasher persons FILE loop    edits the persons file until it is killed from outside
//
// STEP is journal, emptied, written, on-disk or completed (journal marked, not yet removed). The edit toggles the Hausnummer of the record
// "edit-me" between "1" and "2"; the refresh sets the code "code-0" used.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "core/storage/file_lock.h"
#include "core/records/person_records.h"
#include "core/records/qr_codes_file.h"

namespace {

using velmora::file_lock::testing::RewriteStep;

RewriteStep stop_at = RewriteStep::JournalOnDisk;

void die_at(RewriteStep step) {
    if (step == stop_at) ::raise(SIGKILL);
}

bool parse_step(const std::string& text, RewriteStep& step) {
    if (text == "journal") step = RewriteStep::JournalOnDisk;
    else if (text == "emptied") step = RewriteStep::Emptied;
    else if (text == "written") step = RewriteStep::Written;
    else if (text == "on-disk") step = RewriteStep::OnDisk;
    else if (text == "completed") step = RewriteStep::Completed;
    else return false;
    return true;
}

void edit(const std::string& file, int n) {
    velmora::person_records::update_fields(file, "edit-me", {{"Hausnummer", n % 2 == 0 ? "2" : "1"}});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rewrite_crasher persons|codes FILE STEP|loop\n");
        return 64;
    }
    const std::string kind = argv[1];
    const std::string file = argv[2];
    const std::string how = argv[3];
    try {
        if (how == "loop") {
            for (int n = 0;; ++n) edit(file, n);
        }
        if (!parse_step(how, stop_at)) {
            std::fprintf(stderr, "rewrite_crasher: unknown step %s\n", how.c_str());
            return 64;
        }
        velmora::file_lock::testing::set_rewrite_hook(&die_at);
        if (kind == "persons") {
            edit(file, 0);
        } else {
            velmora::qr_codes::rewrite_states(file, {{"code-0", {"2024-06-01T08:00:00.000Z", "verwendet"}}});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rewrite_crasher: %s\n", e.what());
        return 1;
    }
    return 3;  // the step was never reached
}
