#include "gui/detail/qr_card_labels.h"

#include <algorithm>
#include <numeric>

namespace velmora::gui::qr_labels {
namespace {

struct Word {
    QString text;
    bool after_blank = false;  // a blank goes back in when it shares a line with the word before
};

QList<Word> split(const QString& text, Kind kind) {
    QList<Word> found;
    QString current;
    bool blank = false;
    auto close = [&](bool next_after_blank) {
        if (!current.isEmpty()) found.append({current, blank && !found.isEmpty()});
        current.clear();
        blank = next_after_blank;
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            close(true);
            continue;
        }
        current += c;
        if (kind == Kind::Code && c == QLatin1Char('-')) close(false);
    }
    close(false);
    return found;
}

}  // namespace

QStringList words(const QString& text, Kind kind) {
    QStringList list;
    for (const Word& word : split(text, kind)) list << word.text;
    return list;
}

int longest_word(const QString& text, Kind kind, const QFontMetrics& metrics) {
    int longest = 0;
    for (const Word& word : split(text, kind)) longest = std::max(longest, metrics.horizontalAdvance(word.text));
    return longest;
}

QList<int> shares(int free, const QList<int>& longest_words) {
    const int count = static_cast<int>(longest_words.size());
    QList<int> widths(count, 0);
    if (count == 0) return widths;
    free = std::max(0, free);
    const long long needed = std::accumulate(longest_words.begin(), longest_words.end(), 0LL);
    if (needed > free) {
        long long given = 0;
        for (int i = 0; i < count; ++i) {
            const long long next = needed == 0 ? 0 : (given + longest_words[i]) * free / needed;
            widths[i] = static_cast<int>(next - (needed == 0 ? 0 : given * free / needed));
            given += longest_words[i];
        }
        return widths;
    }
    // Labels whose word is wider than the share take that width, until every other label's
    // word fits the share of what is left.
    QList<bool> fixed(count, false);
    int rest = free;
    int open = count;
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        for (int i = 0; i < count; ++i) {
            if (!fixed[i] && static_cast<long long>(longest_words[i]) * open > rest) {
                fixed[i] = true;
                widths[i] = longest_words[i];
                rest -= longest_words[i];
                --open;
                changed = true;
            }
        }
    }
    // The rest in equal parts; the remainder pixels spread so the labels fill `free` exactly.
    for (int i = 0, k = 0; i < count; ++i) {
        if (fixed[i]) continue;
        widths[i] = rest * (k + 1) / open - rest * k / open;
        ++k;
    }
    return widths;
}

QStringList wrap(const QString& text, Kind kind, const QFontMetrics& metrics, int width, int max_lines) {
    QStringList lines;
    QString line;
    for (const Word& word : split(text, kind)) {
        const QString longer = line + (word.after_blank ? QStringLiteral(" ") : QString()) + word.text;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
            line = line.isEmpty() ? word.text : longer;
        } else {
            lines << line;
            line = word.text;
        }
    }
    if (!line.isEmpty()) lines << line;
    if (max_lines > 0 && lines.size() > max_lines) {
        lines.resize(max_lines);
        lines.back() += QStringLiteral("…");
    }
    // Only where even the longest words do not fit together is a word cut, and then visibly.
    for (QString& shown : lines) {
        if (metrics.horizontalAdvance(shown) > width) shown = metrics.elidedText(shown, Qt::ElideRight, width);
    }
    return lines;
}

}  // namespace velmora::gui::qr_labels
