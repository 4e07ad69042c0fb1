// The record list's mouse handling and the double-click hand-over to the detail screen.
#include <optional>

#include <QMouseEvent>

#include "core/storage/heap_trim.h"
#include "core/config/module_config.h"
#include "core/text/print_line.h"
#include "core/text/text_form.h"
#include "gui/overview/card.h"
#include "gui/overview/record_list_model.h"
#include "gui/overview/row_menu.h"
#include "gui/overview/rv.h"
#include "gui/widgets/busy_cursor.h"
#include "gui/widgets/file_operation.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

namespace {
// The class name is passed in as text because a void pointer carries no type.
std::string object_form(const char* class_name, const void* object) {
    return ss(QString::asprintf("<%s object at %p>", class_name, object));
}
}  // namespace

// Qt delivers a double click as press, release, double-click, release: the double-click event
// stands for the second press. Whether two presses make a double click is our own rule, not
// the desktop's.
void RV::mousePressEvent(QMouseEvent* event) { handle_press(event); }

void RV::mouseDoubleClickEvent(QMouseEvent* event) { handle_press(event); }

void RV::handle_press(QMouseEvent* event) {
    // Asked for every press, also one beside the rows, so the double-click rule sees the whole
    // sequence. It gets the position in the window, while the row lookup below needs the one in
    // the viewport.
    const bool is_double_tap = double_tap_.press(event->timestamp(), event->scenePosition(),
                                                 static_cast<int>(event->button()), window()->size());
    on_touch_down(event->position().toPoint(), event->button(), is_double_tap);
    // QListView's own press handling is not called; the selection changes only through the model.
    event->accept();
}

void RV::on_touch_down(const QPoint& pos, Qt::MouseButton button, bool is_double_tap) {
    const QModelIndex index = indexAt(pos);
    // A press below the last row leaves the selection as it is.
    if (!index.isValid()) return;
    // Rows count only what is shown: if a search leaves records 3 and 7, row 1 stands for record
    // 7.
    const std::size_t record = model_->record_at(index.row());

    if (is_double_tap) {
        print_line("Doppelklick erkannt, öffne DatensatzScreen.");
        // There is no return after this, so a left double click also selects the row.
        open_record(ss(Card::get_selected_data_uuid(index)));
    }
    if (button == Qt::RightButton) {
        print_line("Rechtsklick erkannt, öffne Menü.");
        print_line("self.rv ist " + object_form("RV", this));
        print_line("self.rv.menu ist " + object_form("RowMenu", menu_));
        menu_caller_ = record;
        // The right button does not move the selection, and menu_callback acts on the selected
        // record, not on the row under the pointer.
        open_menu_at(index, pos);
    } else if (button == Qt::LeftButton) {
        model_->set_selected(record);
    }
}

void RV::open_menu_at(const QModelIndex& index, const QPoint& pos) {
    const QRect row = visualRect(index);
    // The card's corner at the row's bottom, next to the press; its shadow margin lies around it.
    menu_->popup(viewport()->mapToGlobal(QPoint(pos.x(), row.bottom())) -
                 QPoint(RowMenu::kShadowMargins.left(), RowMenu::kShadowMargins.top()));
}

RecordMapping RV::look_up_record(const std::string& uuid) const {
    const std::string path = maingpt::read_config(kConfigFile).first;
    // One block, streamed: a line per row read up to the record, and the file may hold
    // 100,000. The rows are seen once the file's lock is released.
    std::optional<PrintedBlock> printed;
    return person_records::find_record_forms(path, uuid, [&printed](std::string_view form) {
        if (!printed) printed.emplace();
        std::string& line = printed->line();
        line += "Current Row: ";
        line += form;
        printed->end_line();
    });
}

void RV::open_record(const std::string& uuid) {
    RecordMapping record;
    const bool found = run_file_operation(
        [&] {
            BusyCursor busy;
            record = look_up_record(uuid);
            trim_heap();  // the file's text
        },
        {[this, uuid] { show_retry_dialog([this, uuid] { open_record(uuid); }); },
         report_failure(this, kOverviewDialogs, QStringLiteral("Der Datensatz konnte nicht geöffnet werden."))});
    if (!found) return;

    auto& sm = shared_sm();
    Screen* details = sm.get_screen(QStringLiteral("datensatz_screen"));
    if (details == nullptr || !details->take_record(record)) {
        print_line("Screen datensatz_screen nicht gefunden.");
        return;
    }
    print_line("Datensatz: " + mapping_form(record));
    print_line("Aktueller Bildschirm vor dem Wechsel: " + ss(sm.current()));
    sm.set_current(QStringLiteral("datensatz_screen"));
    print_line("Aktueller Bildschirm nach dem Wechsel: " + ss(sm.current()));
}

}  // namespace velmora::gui
