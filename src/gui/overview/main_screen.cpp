#include "gui/overview/main_screen.h"

#include <system_error>
#include <thread>
#include <utility>

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/text/print_line.h"
#include "gui/overview/add_entry_popup.h"
#include "gui/overview/rv.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/widgets/snackbar.h"
#include "gui/navigation/sidebar.h"

namespace velmora::gui {

bool MainScreen::update_thread_started = false;

int MainScreen::search_bar_height() {
    return QSysInfo::kernelType() == QStringLiteral("darwin") ? 110 : 60;
}

MainScreen::MainScreen(std::function<void()> refresh_thread, QWidget* parent)
    : ResizableScreen(parent), refresh_thread_(std::move(refresh_thread)) {
    set_name(QStringLiteral("main_screen"));
    setObjectName("main_screen");

    sidebar_ = new Sidebar(shared_sm(), this);
    full_layout_ = new QHBoxLayout(this);
    full_layout_->setContentsMargins(0, 0, 0, 0);
    full_layout_->setSpacing(0);
    full_layout_->addWidget(sidebar_);

    main_layout_ = new QVBoxLayout;
    main_layout_->setContentsMargins(20, 20, 20, 20);
    main_layout_->setSpacing(0);

    rv_ = new RV(this);

    search_bar_ = new QWidget(this);
    search_bar_->setObjectName("search_bar");
    search_bar_->setFixedHeight(search_bar_height());
    auto* search_layout = new QHBoxLayout(search_bar_);
    search_layout->setContentsMargins(0, 10, 0, 10);
    search_layout->setSpacing(10);
    for (const auto& [column, field] : rv_->search_inputs()) search_layout->addWidget(field, 1);

    auto* button_box = new QWidget(search_bar_);
    button_box->setFixedSize(48, 48);
    auto* box_layout = new QHBoxLayout(button_box);
    box_layout->setContentsMargins(0, 0, 0, 0);
    add_button_ = new QToolButton(button_box);
    add_button_->setObjectName("add_button");
    add_button_->setIcon(QIcon(QStringLiteral("res/icons/plus-circle-outline.svg")));
    add_button_->setIconSize(QSize(44, 44));
    add_button_->setAutoRaise(true);
    add_button_->setToolTip(QStringLiteral("Neuen Datensatz hinzufügen"));
    box_layout->addWidget(add_button_, 0, Qt::AlignCenter);
    search_layout->addWidget(button_box, 0, Qt::AlignVCenter);
    connect(add_button_, &QToolButton::pressed, this, &MainScreen::open_popup);

    main_layout_->addWidget(search_bar_);
    main_layout_->addWidget(rv_, 1);
    full_layout_->addLayout(main_layout_, 1);
    // The add form's card (about 610 px high) fits into the window with its margins.
    set_minimum_floor(QSize(0, 660));
}

void MainScreen::on_enter() {
    ResizableScreen::on_enter();
    print_line("Entering MainScreen");
    start_update_thread();
    lade_datenbank_daten();
}

void MainScreen::start_update_thread() {
    if (update_thread_started) {
        print_line("Update-Thread läuft bereits, kein Neustart erforderlich.");
        return;
    }
    print_line("Starte Thread...");
    try {
        // Detached: the process may end while the loop sleeps or waits for the server.
        std::thread(refresh_thread_ ? refresh_thread_ : [] {}).detach();
    } catch (const std::system_error& error) {
        print_line(std::string("Thread konnte nicht gestartet werden: ") + error.what());
        show_snackbar(window(), QStringLiteral(
                                    "Die Hintergrundaktualisierung konnte nicht gestartet werden."));
        return;
    }
    update_thread_started = true;
    // A thread whose construction succeeded is running.
    print_line("True");
    print_line("Thread gestartet.");
}

void MainScreen::lade_datenbank_daten() { rv_->load_csv_data(); }

// open() returns at once and the form lives on after this call, so it is created on the heap and
// no pointer to it is kept here.
void MainScreen::open_popup() {
    auto* popup = new AddEntryPopup(rv_);
    popup->open();
}

}  // namespace velmora::gui
