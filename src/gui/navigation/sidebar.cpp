#include "gui/navigation/sidebar.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/text/print_line.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

namespace {

constexpr int kPadding = 8;
constexpr int kEntryHeight = 72;
constexpr int kIconCellHeight = 56;
constexpr int kCaptionHeight = 14;
// Small enough that the whole icon square lies inside the round button (28 * sqrt 2 < 45 - 2 * 2).
constexpr int kIconSize = 28;

// Paints the shadow strips; a child raised above the entries so it lies over them.
class SidebarShadow : public QWidget {
public:
    explicit SidebarShadow(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const double strip = double(Sidebar::kShadowWidth) / Sidebar::kShadowLayers;
        for (int i = 0; i < Sidebar::kShadowLayers; ++i) {
            const double alpha =
                Sidebar::kMaxShadowOpacity * (1.0 - double(i) / Sidebar::kShadowLayers);
            const double x = width() - Sidebar::kShadowWidth + i * strip;
            painter.fillRect(QRectF(x, 0, strip, height()), QColor::fromRgbF(0, 0, 0, alpha));
        }
    }
};

}  // namespace

Sidebar::Sidebar(SharedScreenManager& /*screen_manager*/, QWidget* parent) : QWidget(parent) {
    setObjectName("sidebar");
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // The padding applies to the icon cells; the captions span the full width of the bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kPadding, 0, kPadding);
    layout->setSpacing(kPadding);

    add_icon_label_pair(QStringLiteral("home"), QStringLiteral("Übersicht"),
                        QStringLiteral("main_screen"));
    add_icon_label_pair(QStringLiteral("chart-bar"), QStringLiteral("Statistik"),
                        QStringLiteral("statistik_screen"));
    layout->addStretch(1);

    shadow_ = new SidebarShadow(this);
    shadow_->setGeometry(rect());
    shadow_->raise();
}

void Sidebar::add_icon_label_pair(const QString& icon, const QString& caption,
                                  const QString& screen) {
    auto* entry = new QWidget(this);
    entry->setObjectName(QStringLiteral("entry_") + icon);
    entry->setFixedHeight(kEntryHeight);
    auto* entry_layout = new QVBoxLayout(entry);
    entry_layout->setContentsMargins(0, 0, 0, 0);
    entry_layout->setSpacing(0);

    auto* icon_cell = new QWidget(entry);
    icon_cell->setFixedHeight(kIconCellHeight);
    auto* icon_layout = new QVBoxLayout(icon_cell);
    icon_layout->setContentsMargins(kPadding, 0, kPadding, 0);
    const int button_size = qRound(0.8 * kIconCellHeight);
    auto* button = new QToolButton(icon_cell);
    button->setObjectName(QStringLiteral("button_") + icon);
    button->setAccessibleName(caption);
    button->setFixedSize(button_size, button_size);
    button->setIcon(QIcon(QStringLiteral("res/icons/") + icon + QStringLiteral(".svg")));
    button->setIconSize(QSize(kIconSize, kIconSize));
    // The focus ring is white on the teal bar.
    button->setStyleSheet(QStringLiteral("QToolButton { background-color: grey; border: 2px solid transparent;"
                                         " border-radius: %1px; }"
                                         "QToolButton:hover { background-color: #9e9e9e; }"
                                         "QToolButton:focus { border: 2px solid white; }")
                              .arg(button_size / 2));
    icon_layout->addWidget(button, 0, Qt::AlignCenter);
    connect(button, &QToolButton::pressed, this, [this, screen] { change_screen(screen); });

    auto* label = new QLabel(caption, entry);
    label->setObjectName(QStringLiteral("caption_") + icon);
    label->setFixedSize(kWidth, kCaptionHeight);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));

    entry_layout->addWidget(icon_cell);
    entry_layout->addWidget(label, 0, Qt::AlignHCenter);
    static_cast<QVBoxLayout*>(layout())->addWidget(entry);
}

QToolButton* Sidebar::button(const QString& caption) const {
    for (auto* b : findChildren<QToolButton*>()) {
        if (b->accessibleName() == caption) return b;
    }
    return nullptr;
}

void Sidebar::change_screen(const QString& screen_name) {
    auto& sm = shared_sm();
    if (sm.has_screen(screen_name)) {
        sm.set_current(screen_name);
    } else {
        print_line("Screen " + ss(screen_name) + " nicht gefunden.");
    }
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x00, 0x96, 0x88));
}

void Sidebar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    shadow_->setGeometry(rect());
    shadow_->raise();
}

}  // namespace velmora::gui
