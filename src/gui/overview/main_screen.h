#pragma once
#include <functional>

#include "gui/navigation/resizable_screen.h"

class QBoxLayout;
class QToolButton;
class QWidget;

namespace velmora::gui {

class RV;
class Sidebar;

// The overview screen "main_screen": the sidebar at the left, beside it the search bar (one
// field per column and the add button) above the record list. Every entry reloads the person
// records file; the first entry in the process starts the refresh loop on its own thread.
class MainScreen : public ResizableScreen {
    Q_OBJECT
public:
    // `refresh_thread` is what the refresh thread runs (the refresh loop in the application).
    explicit MainScreen(std::function<void()> refresh_thread, QWidget* parent = nullptr);

    void on_enter() override;
    void start_update_thread();
    void lade_datenbank_daten();
    void open_popup();

    RV* rv() const { return rv_; }
    Sidebar* sidebar() const { return sidebar_; }
    QWidget* search_bar() const { return search_bar_; }
    QToolButton* add_button() const { return add_button_; }

    // One per process: true once the refresh thread has been started.
    static bool update_thread_started;

    // The search bar's height: 110 where the kernel is Darwin, else 60.
    static int search_bar_height();

private:
    std::function<void()> refresh_thread_;
    Sidebar* sidebar_;
    QBoxLayout* full_layout_;
    QBoxLayout* main_layout_;
    RV* rv_;
    QWidget* search_bar_;
    QToolButton* add_button_;
};

}  // namespace velmora::gui
