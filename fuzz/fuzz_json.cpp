// The server's answers: parsed with the nesting bound, printed, and read by the QR state rule.
// Properties: an answer is refused exactly when it is no JSON or nests deeper than the bound;
// what is accepted prints without running out of stack; the state rule answers or refuses with
// AnswerError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text/json_answer.h"
#include "core/server/qr_exchanges.h"
#include "core/text/text_form.h"
#include "fuzz_check.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const bool too_deep = json_answer::nesting_depth(body) > json_answer::kMaxJsonDepth;

    const nlohmann::ordered_json ordered = json_answer::parse_ordered(body);
    if (too_deep) FUZZ_CHECK(ordered.is_discarded());
    if (!ordered.is_discarded()) json_form(ordered);

    const nlohmann::json answer = json_answer::parse(body);
    FUZZ_CHECK(answer.is_discarded() == ordered.is_discarded());
    if (!answer.is_discarded()) {
        json_form(answer);
        try {
            qr::used_state(answer);
        } catch (const qr::AnswerError&) {
        }
    }
    return 0;
}
