// The reader of the rewrite journal. Properties: it accepts exactly what the writer writes
// (pending or marked completed) and nothing else, so no input reads as a journal unless writing
// its content gives that input byte for byte; what the writer writes for any content reads back
// as that content, while every shorter prefix and every changed byte is refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/storage/rewrite_journal.h"
#include "fuzz_check.h"

using namespace velmora;
namespace journal = rewrite_journal;

namespace {

// Changed bytes tried per input; each costs a checksum over the content.
constexpr std::size_t kFlips = 64;

void check_written_form(const std::string& written, std::string_view content, bool completed, std::uint8_t salt) {
    FUZZ_CHECK(journal::could_be_cut_journal(written));
    for (std::size_t n = 0; n < written.size(); ++n) {
        const std::string_view prefix(written.data(), n);
        FUZZ_CHECK(!journal::content_of(prefix));
        FUZZ_CHECK(!journal::is_completed(prefix));
        FUZZ_CHECK(journal::could_be_cut_journal(prefix));
    }
    const std::size_t step = written.size() / kFlips + 1;
    for (std::size_t at = salt % step; at < written.size(); at += step) {
        for (const std::uint8_t change : {std::uint8_t(0x01), std::uint8_t(0x20), std::uint8_t(salt | 1)}) {
            std::string changed = written;
            changed[at] = static_cast<char>(changed[at] ^ change);
            // The one byte of the mark turns one form into the other, and nothing else is read.
            const auto read = journal::content_of(changed);
            FUZZ_CHECK(!read || (completed && changed == journal::header_for(content) + std::string(content)));
            FUZZ_CHECK(!journal::is_completed(changed) ||
                       (!completed && changed == journal::completed_header_for(content) + std::string(content)));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input as a journal found on disk.
    if (const auto content = journal::content_of(input)) {
        FUZZ_CHECK(journal::header_for(*content) + std::string(*content) == input);
        FUZZ_CHECK(!journal::is_completed(input));
        FUZZ_CHECK(journal::could_be_cut_journal(input));
    }
    if (journal::is_completed(input)) {
        const std::string_view content = input.substr(input.find('\n') + 1);
        FUZZ_CHECK(journal::completed_header_for(content) + std::string(content) == input);
        FUZZ_CHECK(journal::could_be_cut_journal(input));
    }

    // The input as the content of a rewrite: prefixes cost a pass each, so only short ones.
    if (size > 4096) return 0;
    const std::uint8_t salt = size > 0 ? data[0] : 0;
    const std::string pending = journal::header_for(input) + std::string(input);
    const auto read = journal::content_of(pending);
    FUZZ_CHECK(read && *read == input);
    FUZZ_CHECK(!journal::is_completed(pending));
    check_written_form(pending, input, false, salt);

    const std::string completed = journal::completed_header_for(input) + std::string(input);
    FUZZ_CHECK(journal::is_completed(completed));
    FUZZ_CHECK(!journal::content_of(completed));
    check_written_form(completed, input, true, salt);
    return 0;
}
