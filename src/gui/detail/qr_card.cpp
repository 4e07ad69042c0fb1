#include "gui/detail/qr_card.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextOption>

#include <stdexcept>

#include "core/certificate/qr_symbol.h"
#include "gui/detail/qr_code_list_model.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {
namespace {

constexpr int kQuietZone = 4;
// Enough for the codes of many persons; a long session must not keep every symbol it drew.
constexpr int kCacheLimit = 4096;

}  // namespace

QRCard::Parts QRCard::layout(const QRect& row, bool has_code, int field_count) {
    Parts parts;
    const QRect inner = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    int x = inner.left();
    parts.tick = QRect(x, inner.center().y() - kTickSize / 2 + 1, kTickSize, kTickSize);
    x += kTickSize + kSpacing;
    if (has_code) {
        parts.symbol = QRect(x, inner.center().y() - kSymbolSize / 2 + 1, kSymbolSize, kSymbolSize);
        x += kSymbolSize + kSpacing;
    }
    const int labels = 1 + field_count;
    const int free = qMax(0, inner.right() + 1 - x - (labels - 1) * kSpacing);
    for (int i = 0; i < labels; ++i) {
        // Spread the remainder so the labels fill the row exactly.
        const int left = x + i * kSpacing + free * i / labels;
        const int right = x + i * kSpacing + free * (i + 1) / labels;
        parts.labels.append(QRect(left, inner.top(), right - left, inner.height()));
    }
    return parts;
}

QPixmap QRCard::symbol(const QString& code, qreal device_ratio) const {
    const QString key = code + QLatin1Char('@') + QString::number(device_ratio);
    if (auto found = cache_.constFind(key); found != cache_.constEnd()) return *found;

    qr_symbol::Symbol encoded;
    try {
        encoded = qr_symbol::encode(ss(code), qr_symbol::Level::L);
    } catch (const std::length_error&) {
        // Too long for any symbol version (a hand-edited file): the row shows no symbol.
        cache_.insert(key, QPixmap());
        return {};
    }
    const int box = qMax(1, qRound(kSymbolSize * device_ratio));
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
    pixmap.setDevicePixelRatio(device_ratio);
    if (cache_.size() >= kCacheLimit) cache_.clear();
    cache_.insert(key, pixmap);
    return pixmap;
}

void QRCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->fillRect(option.rect, QColor::fromRgbF(0.95f, 0.95f, 0.95f, 1.0f));

    const QString code = index.data(QrCodeListModel::CodeRole).toString();
    const QStringList fields = index.data(QrCodeListModel::ShownFieldsRole).toStringList();
    const Parts parts = layout(option.rect, !code.isEmpty(), static_cast<int>(fields.size()));

    QStyleOptionButton tick;
    tick.rect = parts.tick;
    tick.state = QStyle::State_Enabled;
    tick.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    if (option.state & QStyle::State_HasFocus) tick.state |= QStyle::State_HasFocus;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &tick, painter, widget);

    if (!code.isEmpty()) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = symbol(code, ratio);
        if (!pixmap.isNull()) painter->drawPixmap(parts.symbol.topLeft(), pixmap);
    }

    painter->setFont(option.font);
    painter->setPen(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.87f));
    QTextOption text_option(Qt::AlignLeft | Qt::AlignVCenter);
    text_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (int i = 0; i < parts.labels.size(); ++i) {
        const QString text = i == 0 ? code : fields.value(i - 1);
        painter->drawText(QRectF(parts.labels[i]), text, text_option);
    }
    painter->restore();
}

QSize QRCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

bool QRCard::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                         const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QString code = index.data(QrCodeListModel::CodeRole).toString();
    const Parts parts = layout(option.rect, !code.isEmpty(), 0);
    if (mouse->button() != Qt::LeftButton || !parts.tick.contains(mouse->position().toPoint())) return false;
    if (event->type() == QEvent::MouseButtonDblClick) return true;  // the first click already ticked
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace velmora::gui
