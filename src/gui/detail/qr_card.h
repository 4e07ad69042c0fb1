#pragma once
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

namespace velmora::gui {

// Paints one row of the QR code list on light grey: the tick box, the code's QR symbol, the
// code, then each further field except the owner, side by side. Symbols are made once per code
// and kept; modules are whole device pixels, so the symbol stays sharp.
class QRCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 120;
    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 35;
    static constexpr int kTickSize = 30;
    static constexpr int kSymbolSize = 100;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    struct Parts {
        QRect tick;
        QRect symbol;              // empty without a code
        QList<QRect> labels;       // code label first
    };
    // Where the parts of a row with a code (or none) lie; one label per entry of
    // `longest_words` (the width of the label's widest word), the code label first.
    static Parts layout(const QRect& row, bool has_code, const QList<int>& longest_words = {});
    // The layout of the row `index` for its texts in `font`.
    static Parts layout(const QRect& row, const QModelIndex& index, const QFont& font);
    // The texts of the row's labels, the code first.
    static QStringList label_texts(const QModelIndex& index);

    // The symbol of `code` for a 100 x 100 box at `device_ratio`, as many whole device pixels
    // per module as leave a light margin of two modules inside the box; cached.
    QPixmap symbol(const QString& code, qreal device_ratio) const;
    int cached_symbols() const { return static_cast<int>(cache_.size()); }

private:
    mutable QHash<QString, QPixmap> cache_;
};

}  // namespace velmora::gui
