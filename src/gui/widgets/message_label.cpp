#include "gui/widgets/message_label.h"

#include <QPainter>
#include <QTextLayout>

namespace velmora::gui {
namespace {

constexpr QChar kNoBreak(0x2060);     // word joiner
constexpr QChar kMayBreak(0x200B);    // zero-width space
constexpr int kWidestLine = 80;  // characters: the most a free-standing label asks for

bool is_path(const QString& word) { return word.contains(QLatin1Char('/')); }

// A path with a mark between every two characters: none may break, or only after a "/".
QString marked_path(const QString& path, bool fits) {
    QString marked;
    marked.reserve(path.size() * 2);
    for (qsizetype i = 0; i < path.size(); ++i) {
        marked += path[i];
        if (i + 1 == path.size()) break;
        marked += !fits && path[i] == QLatin1Char('/') ? kMayBreak : kNoBreak;
    }
    return marked;
}

// The message as laid out: paths marked for `width`, line ends as Qt's line separator.
QString shown_text(const QString& text, const QFontMetricsF& metrics, int width) {
    QString shown;
    shown.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            shown += text[i] == QLatin1Char('\n') ? QChar(QChar::LineSeparator) : text[i];
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString word = text.mid(i, end - i);
        shown += is_path(word) ? marked_path(word, metrics.horizontalAdvance(word) <= width) : word;
        i = end;
    }
    return shown;
}

QString without_marks(QString line) {
    line.remove(kNoBreak);
    line.remove(kMayBreak);
    line.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return line;
}

}  // namespace

MessageLabel::MessageLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

qreal MessageLabel::lay_out(QTextLayout& layout, int width) const {
    width = qMax(1, width);
    layout.setText(shown_text(text(), QFontMetricsF(font()), width));
    layout.setFont(font());
    QTextOption option(alignment());
    // Anywhere only where one unit is wider than the whole line (a very long folder name).
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setLeadingIncluded(true);  // the line spacing of a plain label
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QStringList MessageLabel::lines(int width) const {
    QTextLayout layout;
    lay_out(layout, width);
    const QString shown = layout.text();
    QStringList result;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        result << without_marks(shown.mid(line.textStart(), line.textLength())).trimmed();
    }
    return result;
}

int MessageLabel::horizontal_margins() const {
    const QMargins m = contentsMargins();
    return m.left() + m.right() + 2 * margin();
}

int MessageLabel::vertical_margins() const {
    const QMargins m = contentsMargins();
    return m.top() + m.bottom() + 2 * margin();
}

int MessageLabel::heightForWidth(int width) const {
    QTextLayout layout;
    return qCeil(lay_out(layout, width - horizontal_margins())) + vertical_margins();
}

QSize MessageLabel::sizeHint() const {
    // As wide as the text on one line, up to a limit; a layout then asks heightForWidth.
    QString one_line = text();
    one_line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int width = qMin(fontMetrics().horizontalAdvance(one_line) + 1, kWidestLine * fontMetrics().averageCharWidth()) +
                      horizontal_margins();
    return {width, heightForWidth(width)};
}

// The height at the preferred width; at any other width a layout asks heightForWidth.
QSize MessageLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 8, sizeHint().height()};
}

void MessageLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    QTextLayout layout;
    lay_out(layout, area.width());
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, area.topLeft());
}

}  // namespace velmora::gui
