#pragma once
// How the labels of a QR code row share the row and wrap: no word is ever cut. A code breaks
// only after one of its hyphens, every other text only at its blanks.
//
//   const QStringList words = qr_labels::words(code, qr_labels::Kind::Code);
//   const QList<int> widths = qr_labels::shares(free, {longest_code_word, longest_date_word});
//   const QStringList lines = qr_labels::wrap(code, qr_labels::Kind::Code, metrics, widths[0], 5);
#include <QFontMetrics>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::gui::qr_labels {

enum class Kind { Code, Text };

// The pieces no line break may fall into; a code's pieces keep their hyphen at the end.
QStringList words(const QString& text, Kind kind);
// The width of the widest piece.
int longest_word(const QString& text, Kind kind, const QFontMetrics& metrics);

// Widths for labels that share `free` pixels: equal shares, except that a label whose longest
// word does not fit its share gets that word's width and the others share the rest. When even
// the longest words do not fit together, each gets its part of `free` in proportion to them.
QList<int> shares(int free, const QList<int>& longest_words);

// The lines of `text` in a label `width` pixels wide, filled word by word. Beyond `max_lines`
// the last line shown ends in "…"; so does a word wider than the label, on a line of its own.
QStringList wrap(const QString& text, Kind kind, const QFontMetrics& metrics, int width, int max_lines);

}  // namespace velmora::gui::qr_labels
