/*
 * Paints the rows of the QR code list and turns clicks on their tick boxes into model changes.
 * Painting and mouse handling both take the tick box from layout(), so the box drawn is also the
 * one that reacts. Texts come from the model's roles, and each symbol is encoded at its first
 * paint and then served from the cache. No tick is stored here: a click goes to the model's
 * setData(), and paint() reads the state back through Qt::CheckStateRole.
 */
#include "gui/detail/qr_card.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <stdexcept>

#include "core/certificate/qr_symbol.h"
#include "gui/widgets/material_tick_box.h"
#include "gui/detail/qr_card_labels.h"
#include "gui/detail/qr_code_list_model.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {
namespace {

// Light modules inside the box on every side; the light row around it adds to them.
constexpr int kQuietZone = 2;
// Enough for the codes of many persons; a long session must not keep every symbol it drew.
constexpr int kCacheLimit = 4096;

// Relies on the order label_texts() builds: entry 0 is the code, which may break after hyphens,
// the others break only at blanks.
qr_labels::Kind label_kind(int label) { return label == 0 ? qr_labels::Kind::Code : qr_labels::Kind::Text; }

}  // namespace

// In a 120 pixel row starting at 0,0 the tick box lies at x 10, y 45 and the symbol at x 75, y 10.
// Labels start at x 210, or at 75 without a code, since the symbol's place is then given up.
QRCard::Parts QRCard::layout(const QRect& row, bool has_code, const QList<int>& longest_words) {
    Parts parts;
    const QRect inner = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    int x = inner.left();
    parts.tick = QRect(x, inner.center().y() - kTickSize / 2 + 1, kTickSize, kTickSize);
    x += kTickSize + kSpacing;
    if (has_code) {
        parts.symbol = QRect(x, inner.center().y() - kSymbolSize / 2 + 1, kSymbolSize, kSymbolSize);
        x += kSymbolSize + kSpacing;
    }
    const int labels = static_cast<int>(longest_words.size());
    // QRect::right() is the last pixel inside, hence the + 1. An 800 pixel row with a code and
    // three labels leaves 790 - 210 - 2 * 35 = 510 pixels to share.
    const QList<int> widths = qr_labels::shares(inner.right() + 1 - x - (labels - 1) * kSpacing, longest_words);
    for (int i = 0; i < labels; ++i) {
        parts.labels.append(QRect(x, inner.top(), widths[i], inner.height()));
        x += widths[i] + kSpacing;
    }
    return parts;
}

QStringList QRCard::label_texts(const QModelIndex& index) {
    return QStringList{index.data(QrCodeListModel::CodeRole).toString()} +
           index.data(QrCodeListModel::ShownFieldsRole).toStringList();
}

QRCard::Parts QRCard::layout(const QRect& row, const QModelIndex& index, const QFont& font) {
    const QFontMetrics metrics(font);
    const QStringList texts = label_texts(index);
    QList<int> longest;
    for (int i = 0; i < texts.size(); ++i) longest << qr_labels::longest_word(texts[i], label_kind(i), metrics);
    return layout(row, !texts.front().isEmpty(), longest);
}

QPixmap QRCard::symbol(const QString& code, qreal device_ratio) const {
    // The ratio is part of the key because the same code needs a different pixel size on another
    // display.
    const QString key = code + QLatin1Char('@') + QString::number(device_ratio);
    if (auto found = cache_.constFind(key); found != cache_.constEnd()) return *found;

    qr_symbol::Symbol encoded;
    try {
        encoded = qr_symbol::encode(ss(code), qr_symbol::Level::L);
    } catch (const std::length_error&) {
        // Too long for any symbol version (a hand-edited file): the row shows no symbol.
        cache_.insert(key, QPixmap());
        // The null pixmap is cached too, so later paints do not repeat the failing encoding.
        return {};
    }
    const int box = qMax(1, qRound(kSymbolSize * device_ratio));
    // Rounding down keeps modules whole: 25 modules plus two margins of 2 in a 100 pixel box give
    // 100 / 29 = 3 pixels each.
    const int module = qMax(1, box / (encoded.size + 2 * kQuietZone));
    const auto grey = qr_symbol::render(encoded, module, kQuietZone);

    QImage image(box, box, QImage::Format_Grayscale8);
    image.fill(255);
    const int offset = (box - grey.width) / 2;
    for (int y = 0; y < grey.width && offset + y < box; ++y) {
        uchar* line = image.scanLine(offset + y);
        const std::uint8_t* source = grey.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(grey.width);
        for (int x = 0; x < grey.width && offset + x < box; ++x) line[offset + x] = source[x];
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // At ratio 1.5 the image is 150 pixels wide; with the ratio set, it is still drawn 100 logical
    // pixels wide.
    pixmap.setDevicePixelRatio(device_ratio);
    if (cache_.size() >= kCacheLimit) cache_.clear();
    cache_.insert(key, pixmap);
    return pixmap;
}

void QRCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->fillRect(option.rect, QColor::fromRgbF(0.95f, 0.95f, 0.95f, 1.0f));

    const QStringList texts = label_texts(index);
    const QString& code = texts.front();
    const Parts parts = layout(option.rect, index, option.font);

    paint_material_tick_box(painter, parts.tick, index.data(Qt::CheckStateRole).toInt() == Qt::Checked,
                            (option.state & QStyle::State_HasFocus) != 0);

    if (!code.isEmpty()) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = symbol(code, ratio);
        if (!pixmap.isNull()) painter->drawPixmap(parts.symbol.topLeft(), pixmap);
    }

    painter->setFont(option.font);
    painter->setPen(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.87f));
    const QFontMetrics metrics(option.font);
    for (int i = 0; i < parts.labels.size(); ++i) {
        const QRect& label = parts.labels[i];
        // The last line needs no leading below it, so one leading is added first: height 100,
        // leading 2 and line spacing 17 give 102 / 17 = 6 lines, not 5. The minimum of 1 matters
        // because wrap() takes 0 as no limit.
        const int max_lines = qMax(1, (label.height() + metrics.leading()) / metrics.lineSpacing());
        const QStringList lines = qr_labels::wrap(texts[i], label_kind(i), metrics, label.width(), max_lines);
        // Centred as a block; what cannot fit (a hand-edited row of many fields) is cut at the
        // label's edges rather than drawn over its neighbours.
        painter->save();
        painter->setClipRect(label);
        const int height = static_cast<int>(lines.size()) * metrics.lineSpacing() - metrics.leading();
        // drawText() takes the baseline at this point, not the top of the line, hence the ascent.
        int y = label.top() + (label.height() - height) / 2 + metrics.ascent();
        for (const QString& line : lines) {
            painter->drawText(QPointF(label.left(), y), line);
            y += metrics.lineSpacing();
        }
        painter->restore();
    }
    painter->restore();
}

QSize QRCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

bool QRCard::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                         const QModelIndex& index) {
    // Other events, such as the Space key, stay with the base class, which toggles the item
    // because the model flags it as user checkable.
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QString code = index.data(QrCodeListModel::CodeRole).toString();
    // No label widths are passed, as the tick box's place does not depend on them.
    const Parts parts = layout(option.rect, !code.isEmpty());
    if (mouse->button() != Qt::LeftButton || !parts.tick.contains(mouse->position().toPoint())) return false;
    if (event->type() == QEvent::MouseButtonDblClick) return true;  // the first click already ticked
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace velmora::gui
