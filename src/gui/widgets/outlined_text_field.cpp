/*
 * Draws a line edit with a rounded frame whose hint moves up into a notch in the top edge when the
 * field has focus or text. label_floats decides this for both the placeholder colour and the
 * painting, so the hint appears in one place at a time. Focus and text changes go through
 * update_placeholder, which also requests the repaint.
 */
#include "gui/widgets/outlined_text_field.h"

#include <limits>

#include <QPainter>
#include <QPainterPath>

#include "gui/widgets/theme.h"

namespace velmora::gui {
namespace {
constexpr int kLabelBand = 7;     // room above the frame for the upper half of the label
constexpr int kSidePadding = 12;  // text and label start this far inside the frame
constexpr int kLabelPixelSize = 11;
}  // namespace

OutlinedTextField::OutlinedTextField(const QString& hint, QWidget* parent)
    : QLineEdit(parent), hint_(hint) {
    setPlaceholderText(hint);
    // QLineEdit cuts text at 32767 characters by default; cells of the files may be longer.
    setMaxLength(std::numeric_limits<int>::max());
    setFrame(false);
    // Makes Qt repaint when the mouse enters or leaves, which the hover colour of the frame
    // depends on.
    setAttribute(Qt::WA_Hover);
    // QLineEdit adds 2 px of its own at each side, hence the subtraction. The top margin moves the
    // text down so that it is centred in the frame and not in the whole widget.
    setTextMargins(kSidePadding - 2, kLabelBand, kSidePadding - 2, 0);
    // Also covers text set by code, which can make the label float without any focus change.
    connect(this, &QLineEdit::textChanged, this, [this] { update_placeholder(); });
}

QSize OutlinedTextField::sizeHint() const {
    QSize size = QLineEdit::sizeHint();
    size.setHeight(qMax(size.height(), kHeight));
    return size;
}

QSize OutlinedTextField::minimumSizeHint() const {
    QSize size = QLineEdit::minimumSizeHint();
    size.setHeight(qMax(size.height(), kHeight));
    return size;
}

bool OutlinedTextField::label_floats() const { return hasFocus() || !text().isEmpty(); }

// While the label floats over an empty field, the placeholder would show the hint twice.
void OutlinedTextField::update_placeholder() {
    QPalette pal = palette();
    const QColor wanted = label_floats() ? QColor(Qt::transparent) : QColor("#757575");
    // The palette is set only on a real change, as setPalette sends change events. The repaint
    // below is still needed each time, because the frame and label can change too.
    if (pal.color(QPalette::PlaceholderText) != wanted) {
        pal.setColor(QPalette::PlaceholderText, wanted);
        setPalette(pal);
    }
    update();
}

void OutlinedTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update_placeholder();
}

void OutlinedTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update_placeholder();
}

void OutlinedTextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

void OutlinedTextField::paintEvent(QPaintEvent* event) {
    const bool focused = hasFocus();
    const bool floats = label_floats();
    const QRectF frame = QRectF(rect()).adjusted(1, kLabelBand, -1, -1);
    {
        // This painter has its own block because it must end before QLineEdit::paintEvent opens
        // another on the same widget. The background goes first so that the text lands on top of
        // it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(frame, 4, 4);
    }

    QLineEdit::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor frame_colour("#9e9e9e");
    // Disabled wins over focus, and focus over hover.
    if (!isEnabled()) frame_colour = QColor("#e0e0e0");
    else if (focused) frame_colour = QColor(kPrimaryColour);
    else if (underMouse()) frame_colour = QColor("#212121");
    const qreal pen_width = focused ? 2.0 : 1.0;

    QFont label_font = font();
    label_font.setPixelSize(kLabelPixelSize);
    const QFontMetrics metrics(label_font);
    // The limit keeps the notch clear of the right corner: in a field 200 px wide the label gets
    // at most 164 px, so the notch runs from 9 to 181.
    const int max_label_width = qMax(0, width() - 3 * kSidePadding);
    const QString label = metrics.elidedText(hint_, Qt::ElideRight, max_label_width);
    const qreal gap_left = frame.left() + kSidePadding - 4;
    // The notch leaves 4 px free on either side of the label.
    const qreal gap_right = gap_left + metrics.horizontalAdvance(label) + 8;

    // The frame, with a notch in its top edge for the label while it floats.
    const QRectF line = frame.adjusted(pen_width / 2, pen_width / 2, -pen_width / 2, -pen_width / 2);
    const qreal r = 4;
    QPainterPath path;
    // The outline runs counterclockwise from the notch's left end round to its right end and is
    // left open, so the gap stays undrawn. Without a label it starts at the top right corner,
    // where the last arc ends and closes it.
    if (floats) {
        path.moveTo(gap_left, line.top());
        path.lineTo(line.left() + r, line.top());
    } else {
        path.moveTo(line.right() - r, line.top());
        path.lineTo(line.left() + r, line.top());
    }
    // Qt counts angles counterclockwise from three o'clock, so this arc goes from the top to the
    // left side. Each following arc starts 90 degrees further on, where the line before it ended.
    path.arcTo(QRectF(line.left(), line.top(), 2 * r, 2 * r), 90, 90);
    path.lineTo(line.left(), line.bottom() - r);
    path.arcTo(QRectF(line.left(), line.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
    path.lineTo(line.right() - r, line.bottom());
    path.arcTo(QRectF(line.right() - 2 * r, line.bottom() - 2 * r, 2 * r, 2 * r), 270, 90);
    path.lineTo(line.right(), line.top() + r);
    path.arcTo(QRectF(line.right() - 2 * r, line.top(), 2 * r, 2 * r), 0, 90);
    if (floats) path.lineTo(gap_right, line.top());
    painter.setPen(QPen(frame_colour, pen_width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    if (floats) {
        painter.setFont(label_font);
        QColor label_colour = focused ? QColor(kPrimaryColour) : QColor("#616161");
        if (!isEnabled()) label_colour = QColor("#9e9e9e");
        painter.setPen(label_colour);
        // Centres the label on the frame's top edge; a label 14 px high reaches 7 px above it,
        // which is just what kLabelBand reserves.
        const QRectF label_rect(gap_left + 4, frame.top() - metrics.height() / 2.0,
                                gap_right - gap_left - 8, metrics.height());
        painter.drawText(label_rect, Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

}  // namespace velmora::gui
